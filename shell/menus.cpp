// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menus.h"

#include <map>

#include "shell/game.h"

namespace shell {

namespace {

// Links the menu and game list screens by their controls. menu_links joins the fixed table with
// one link for each snack. install_menus groups them by global screen number, declares the
// controls each screen needs and sets an entry script that binds their clicks.
constexpr bool kStop = true, kGoOn = false;

const MenuLink kShellLinks[] = {
    // game category menu
    {"menu", 3, "tepung2", "game", 1, kGoOn},
    {"menu", 3, "beras2", "game", 2, kGoOn},
    {"menu", 3, "umbi2", "game", 3, kGoOn},
    {"menu", 3, "backk", "menu", 1, kStop},
    // recipe category menu
    {"menu", 4, "tepung1", "resep", 1, kGoOn},
    {"menu", 4, "beras1", "resep", 2, kGoOn},
    {"menu", 4, "umbi1", "resep", 3, kGoOn},
    {"menu", 4, "back", "menu", 1, kStop},
    // the game lists' back controls
    {"game", 1, "backs", "menu", 3, kGoOn},
    {"game", 2, "backss", "menu", 3, kGoOn},
    {"game", 3, "backsss", "menu", 3, kGoOn},
};

}  // namespace

std::vector<MenuLink> menu_links(const Library& library) {
  std::vector<MenuLink> links(std::begin(kShellLinks), std::end(kShellLinks));
  for (const Snack& s : library.snacks)
    links.push_back({"game", s.game_list(), game_list_control(s.name), s.name, 1, kStop});
  return links;
}

void install_menus(Game& game) {
  Stage& stage = game.stage();
  std::map<int, std::vector<MenuLink>> by_screen;
  // A link must name a screen the scenes know, as its number is used unchecked.
  for (MenuLink& l : menu_links(stage.library()))
    by_screen[*stage.scenes().global_number(l.scene, l.screen)].push_back(std::move(l));
  for (auto& [global, links] : by_screen) {
    // The needs are gathered before the links move into the script. The script owns its links
    // because it runs after this function's map is gone.
    std::vector<Stage::Need> needs;
    for (const MenuLink& l : links) needs.push_back({l.control, Kind::Control});
    stage.declare_needs(global, needs);
    stage.set_entry_script(global, [&game, links = std::move(links)] {
      for (const MenuLink& l : links)
        game.stage().bind(l.control, Event::Click,
                          game.stopping_sound_first_if(l.stops_every_sound,
                                                       game.go_to_scene_screen(l.target_scene, l.target)));
    });
  }
}

}  // namespace shell
