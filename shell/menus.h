// SPDX-License-Identifier: GPL-3.0-or-later
// The game category menu (menu/3), the recipe category menu (menu/4) and the
// three game lists (game/1 to game/3). Each screen binds exactly its row of
// links; only the back controls to the title screen and the snack controls
// stop every sound, so the title music plays on over everything else. A
// game list's snack controls come from the snacks: <snack>2 on the list of
// its category opens its lesson.
#pragma once

#include <string>
#include <vector>

namespace shell {

class Game;
struct Library;

struct MenuLink {
  std::string scene;  // the screen the control stands on
  int screen = 0;
  std::string control;
  std::string target_scene;
  int target = 0;
  bool stops_every_sound = false;
};

// The shell's own links, then every snack's on its game list.
std::vector<MenuLink> menu_links(const Library& library);

// A game list's control for a snack: "lumpia2".
inline std::string game_list_control(const std::string& snack) { return snack + "2"; }

void install_menus(Game& game);

}  // namespace shell
