// The game category menu (menu/3), the recipe category menu (menu/4) and the
// three game lists (game/1 to game/3). Each screen binds exactly its row of
// links; only the back controls to the title screen and the snack controls
// stop every sound, so the title music plays on over everything else.
#pragma once

#include <span>

namespace shell {

class Game;

struct MenuLink {
  const char* scene;  // the screen the control stands on
  int screen;
  const char* control;
  const char* target_scene;
  int target;
  bool stops_every_sound;
};

std::span<const MenuLink> menu_links();

void install_menus(Game& game);

}  // namespace shell
