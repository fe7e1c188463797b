// The category menus and game lists: every control's target, and whether it
// stops every sound on the way, as one table.
#include <gtest/gtest.h>

#include <string>

#include "shell/menus.h"
#include "shell/scene_table.h"
#include "tests/play.h"

namespace {

TEST(Menus, EveryControlGoesWhereItShouldStoppingSoundOnlyWhereItShould) {
  int links = 0;
  for (const shell::MenuLink& link : shell::menu_links()) {
    ++links;
    std::string from = std::string(link.scene) + "/" + std::to_string(link.screen);
    std::string to = std::string(link.target_scene) + "/" + std::to_string(link.target);
    SCOPED_TRACE(from + " " + link.control + " -> " + to);
    // A new session for each link, so the title music stands at exactly 500 when the control is
    // clicked, whatever earlier links did.
    play::Session game;
    game.ask("goto " + from);  // the title music started at 0 and plays on
    game.ask("wait 500");
    // An empty answer means the click was accepted.
    EXPECT_EQ(game.ask(std::string("click ") + link.control), "");
    EXPECT_EQ(game.screen(), to + " " + std::to_string(*shell::global_number(link.target_scene, link.target)));
    // A link that stops the sound may lead to a screen that starts its own, so only the old
    // position is ruled out. The other links must leave the list exactly as it was.
    if (link.stops_every_sound)
      EXPECT_EQ(game.sounds().find("opening~:500"), std::string::npos) << "the title music was cut";
    else
      EXPECT_EQ(game.sounds(), "sounds opening~:500") << "the title music plays on";
  }
  // Without the count, a row dropped from the table would simply go untested.
  EXPECT_EQ(links, 21);
}

TEST(Menus, GameListsBackAndTheMenusBackLeaveOneTitleMusicStartedAnew) {
  play::Session game;
  // 700 and 300 ms add up to the 1000 expected below, so a restart at either click would show a
  // smaller number.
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
  // Both lists and the recipe menu itself call their way back `back`, so the same click leads to a
  // different place depending on the screen.
  game.ask("click back");
  game.ask("click umbi1");
  EXPECT_EQ(game.screen(), "resep/3 7");
  game.ask("click back");
  game.ask("click back");
  EXPECT_EQ(game.screen(), "menu/1 1");
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
}

}  // namespace
