// SPDX-License-Identifier: GPL-3.0-or-later
// The whole game assembled: every screen's entry script and every clip's
// frame actions, from the shell, the recipe book, the lessons and the
// cooking games. The window and the driver both start the game this way.
#pragma once

#include "shell/game.h"
#include "shell/grownups.h"

namespace app {

// The grown-ups' corner exports and prints through `desk`, which outlives
// the game; without one it says that this build cannot yet.
void install_scripts(shell::Game& game);
void install_scripts(shell::Game& game, shell::GrownUpsDesk& desk);

}  // namespace app
