// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen (menu/1) with its exit dialog, and the about screen (menu/2).
#pragma once

namespace shell {

class Game;

void install_title_screens(Game& game);

}  // namespace shell
