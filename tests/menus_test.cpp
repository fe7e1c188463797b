// SPDX-License-Identifier: GPL-3.0-or-later
// The category menus and game lists: every control's target, and whether it
// stops every sound on the way, as one table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/menus.h"
#include "shell/scene_table.h"
#include "tests/play.h"

namespace {

// Every control of the menus and game lists, where it goes and whether it
// stops every sound first, as the game's design gives them.
constexpr bool kStop = true, kGoOn = false;
// A row reads: scene and screen the control stands on, its name, the scene and screen it opens,
// and whether sound stops. Both tables' tests below read these rows, so a link added to the game
// needs its row here too.
const shell::MenuLink kLinks[] = {
    {"menu", 3, "tepung2", "game", 1, kGoOn},   {"menu", 3, "beras2", "game", 2, kGoOn},
    {"menu", 3, "umbi2", "game", 3, kGoOn},     {"menu", 3, "backk", "menu", 1, kStop},
    {"menu", 4, "tepung1", "resep", 1, kGoOn},  {"menu", 4, "beras1", "resep", 2, kGoOn},
    {"menu", 4, "umbi1", "resep", 3, kGoOn},    {"menu", 4, "back", "menu", 1, kStop},
    {"game", 1, "lumpia2", "lumpia", 1, kStop}, {"game", 1, "bolu2", "bolu", 1, kStop},
    {"game", 1, "cucur2", "cucur", 1, kStop},   {"game", 1, "cenil2", "cenil", 1, kStop},
    {"game", 1, "klepon2", "klepon", 1, kStop}, {"game", 1, "onde2", "onde", 1, kStop},
    {"game", 1, "backs", "menu", 3, kGoOn},     {"game", 2, "semar2", "semar", 1, kStop},
    {"game", 2, "lupis2", "lupis", 1, kStop},   {"game", 2, "backss", "menu", 3, kGoOn},
    {"game", 3, "getuk2", "getuk", 1, kStop},   {"game", 3, "kroket2", "kroket", 1, kStop},
    {"game", 3, "backsss", "menu", 3, kGoOn},
};

// Each link gets a session of its own, so neither the screen nor the sounds left by one click
// reach the next.
TEST(Menus, EveryControlGoesWhereItShouldStoppingSoundOnlyWhereItShould) {
  for (const shell::MenuLink& link : kLinks) {
    std::string from = std::string(link.scene) + "/" + std::to_string(link.screen);
    std::string to = std::string(link.target_scene) + "/" + std::to_string(link.target);
    SCOPED_TRACE(from + " " + link.control + " -> " + to);
    play::Session game;
    game.ask("goto " + from);  // the title music started at 0 and plays on
    // Moves the title music off 0, so that music playing on (500) can be told from music started
    // anew (0).
    game.ask("wait 500");
    EXPECT_EQ(game.ask(std::string("click ") + link.control), "");
    // The screen's text ends in its number across all scenes, as in "menu/3 3"; the scene table
    // must know the target, since the lookup is dereferenced unchecked.
    EXPECT_EQ(game.screen(), to + " " + std::to_string(*play::library().scenes.global_number(link.target_scene, link.target)));
    // After a stop the target may start a sound of its own, as a lesson's intro does, so only the
    // old position must be gone; without one the whole list must match.
    if (link.stops_every_sound)
      EXPECT_EQ(game.sounds().find("opening~:500"), std::string::npos) << "the title music was cut";
    else
      EXPECT_EQ(game.sounds(), "sounds opening~:500") << "the title music plays on";
  }
}

// The game binds exactly those links on those screens, no more.
TEST(Menus, TheGameBindsTheDesignsLinksAndNoOthers) {
  // One link as text, such as "menu/3 backk -> menu/1 stop"; the ending makes links that differ
  // only in their sound rule unequal.
  auto key = [](const shell::MenuLink& l) {
    return l.scene + "/" + std::to_string(l.screen) + " " + l.control + " -> " + l.target_scene + "/" +
           std::to_string(l.target) + (l.stops_every_sound ? " stop" : "");
  };
  // Sets make the order of the links irrelevant, and a link listed twice counts once.
  std::set<std::string> want, bound;
  for (const shell::MenuLink& l : kLinks) want.insert(key(l));
  for (const shell::MenuLink& l : shell::menu_links(play::library())) bound.insert(key(l));
  EXPECT_EQ(bound, want);
}

TEST(Menus, GameListsBackAndTheMenusBackLeaveOneTitleMusicStartedAnew) {
  play::Session game;
  // The waits add up to 700 + 300 = 1000 only if no click on the way cuts or restarts the music.
  for (const char* step : {"click pilihgame", "wait 700", "click tepung2", "wait 300", "click backs"}) game.ask(step);
  EXPECT_EQ(game.screen(), "menu/3 3");
  EXPECT_EQ(game.sounds(), "sounds opening~:1000") << "a game list's back goes on without a break";
  game.ask("click backk");
  EXPECT_EQ(game.screen(), "menu/1 1");
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
}

TEST(Menus, RecipeMenusRiceAndTubersOpenTheirOwnLists) {
  play::Session game;
  game.ask("click resep1");
  game.ask("click beras1");
  EXPECT_EQ(game.screen(), "resep/2 6");
  game.ask("click back");
  game.ask("click umbi1");
  EXPECT_EQ(game.screen(), "resep/3 7");
  // The first back leaves the list for the recipe menu, the second leaves that menu for the main
  // one.
  game.ask("click back");
  game.ask("click back");
  EXPECT_EQ(game.screen(), "menu/1 1");
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
}

}  // namespace
