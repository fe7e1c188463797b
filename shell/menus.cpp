/*
 * Turns one table of links into the click behaviour of the menu and game list screens.
 * install_menus groups the rows by the screen they stand on, declares that screen's controls as
 * needs and gives it an entry script. Nothing is bound at install time: the bindings are made when
 * the stage enters the screen.
 */
#include "shell/menus.h"

#include <set>
#include <string>

#include "shell/game.h"

namespace shell {

namespace {

constexpr bool kStop = true, kGoOn = false;

constexpr MenuLink kLinks[] = {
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
    // flour game list
    {"game", 1, "lumpia2", "lumpia", 1, kStop},
    {"game", 1, "bolu2", "bolu", 1, kStop},
    {"game", 1, "cucur2", "cucur", 1, kStop},
    {"game", 1, "cenil2", "cenil", 1, kStop},
    {"game", 1, "klepon2", "klepon", 1, kStop},
    {"game", 1, "onde2", "onde", 1, kStop},
    {"game", 1, "backs", "menu", 3, kGoOn},
    // rice game list
    {"game", 2, "semar2", "semar", 1, kStop},
    {"game", 2, "lupis2", "lupis", 1, kStop},
    {"game", 2, "backss", "menu", 3, kGoOn},
    // tubers game list
    {"game", 3, "getuk2", "getuk", 1, kStop},
    {"game", 3, "kroket2", "kroket", 1, kStop},
    {"game", 3, "backsss", "menu", 3, kGoOn},
};

}  // namespace

std::span<const MenuLink> menu_links() { return kLinks; }

void install_menus(Game& game) {
  std::set<int> screens;
  // The result is dereferenced unchecked, so each row's scene and screen must lie in the scene
  // table. The seven rows of game/1 all give 11, which the set keeps once.
  for (const MenuLink& l : kLinks) screens.insert(*global_number(l.scene, l.screen));
  for (int global : screens) {
    std::vector<Stage::Need> needs;
    for (const MenuLink& l : kLinks)
      if (*global_number(l.scene, l.screen) == global) needs.push_back({l.control, Kind::Control});
    game.stage().declare_needs(global, needs);
    // A dropped control loses its bindings, so they are made on each entry; `global` is captured
    // by value because the loop variable is gone by then.
    game.stage().set_entry_script(global, [&game, global] {
      for (const MenuLink& l : kLinks) {
        if (*global_number(l.scene, l.screen) != global) continue;
        game.stage().bind(l.control, Event::Click,
                          game.stopping_sound_first_if(l.stops_every_sound,
                                                       game.go_to_scene_screen(l.target_scene, l.target)));
      }
    });
  }
}

}  // namespace shell
