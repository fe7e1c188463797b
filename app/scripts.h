// SPDX-License-Identifier: GPL-3.0-or-later
// The whole game assembled: every screen's entry script and every clip's
// frame actions, from the shell, the recipe book, the lessons and the
// cooking games. The window and the driver both start the game this way.
#pragma once

#include "shell/game.h"

namespace app {

void install_scripts(shell::Game& game);

}  // namespace app
