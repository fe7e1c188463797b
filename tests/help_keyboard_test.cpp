// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard play: on every screen Tab reaches the ways back last; Return on a
// kitchen's back control asks before the game is thrown away (a tap leaves
// at once, as ever); M turns the sound off and on on every screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cooking/cooking.h"
#include "tests/play.h"

namespace {

using play::Session;
using play::where;

// The game's ways back, by their names: the back arrows (back..., bacsem2),
// the won quiz's "learn again" (backbhn), the menus of the result screens and
// the intros' game-list controls.
bool way_back(const std::string& name) {
  return name.starts_with("bac") || name == "menu1" || name == "gl" || name == "gj" || name == "gh";
}

TEST(KeyboardOrder, OnEveryScreenTheWaysBackComeAfterEverythingElse) {
  Session game;
  int screens = 0;
  for (const shell::Scene& scene : play::library().scenes.scenes())
    for (int n = 1; n <= scene.screens; ++n) {
      game.ask("goto " + scene.name + "/" + std::to_string(n));
      if (where(game) != scene.name + "/" + std::to_string(n)) continue;  // an entry that leads on
      ++screens;
      std::vector<shell::Element*> order = game.stage().focus_order();
      bool back_seen = false;
      std::string names;
      for (shell::Element* e : order) names += " " + e->name();
      for (shell::Element* e : order) {
        if (way_back(e->name())) {
          back_seen = true;
        } else {
          EXPECT_FALSE(back_seen) << scene.name << "/" << n << ": " << e->name() << " after a way back:" << names;
        }
      }
      // The first Tab lands on the first of that order.
      game.ask("key Tab");
      if (!order.empty()) {
        EXPECT_EQ(game.stage().focused(), order.front()) << scene.name << "/" << n;
      }
    }
  // Nearly every screen stays put on entry; only a few lead on at once.
  EXPECT_GT(screens, play::library().scenes.screen_count() * 9 / 10);
}

class KitchenKeys : public ::testing::TestWithParam<std::string> {};

TEST_P(KitchenKeys, TabReturnNeverLeavesAndReturnOnTheBackControlAsks) {
  for (const cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    if (g.name != GetParam()) continue;
    const std::string scene = cooking::scene_of(g);
    for (int step = 1; step <= cooking::step_count(g); ++step) {
      SCOPED_TRACE(scene + "/" + std::to_string(step));
      Session game;
      ASSERT_TRUE(play::cook(game, g.name));
      if (step > 1) game.ask("goto " + scene + "/" + std::to_string(step));
      game.ask("key Tab");
      game.ask("key Return");
      EXPECT_TRUE(where(game).starts_with(scene + "/")) << "Tab, Return left the kitchen";
      EXPECT_FALSE(game.visible("keluar_kotak"));

      // Return on the back control (bound from step 1 on) asks, and the
      // question holds the keyboard: Tab goes between its answers only.
      game.ask("goto " + scene + "/1");
      if (step > 1) {
        // the back control continues from step 1 over every step
        for (int s = 2; s <= step; ++s) game.ask("goto " + scene + "/" + std::to_string(s));
      }
      const std::string here = where(game);
      ASSERT_TRUE(game.tab_to("backgb"));
      game.ask("key Return");
      EXPECT_EQ(where(game), here) << "Return on the back control left without asking";
      EXPECT_TRUE(game.visible("keluar_kotak"));
      std::vector<std::string> order;
      for (shell::Element* e : game.stage().focus_order()) order.push_back(e->name());
      EXPECT_EQ(order, (std::vector<std::string>{"keluar_ya", "keluar_tidak"}));
      ASSERT_TRUE(game.tab_to("keluar_tidak"));
      game.ask("key Return");
      EXPECT_EQ(where(game), here);
      EXPECT_FALSE(game.visible("keluar_kotak")) << "Tidak did not close the question";
      ASSERT_TRUE(game.tab_to("backgb"));
      game.ask("key Return");
      ASSERT_TRUE(game.tab_to("keluar_ya"));
      game.ask("key Return");
      EXPECT_EQ(where(game), "game/" + std::to_string(play::library().snack(g.name)->game_list()))
          << "Ya did not leave as the back control does";
    }
  }
}

TEST_P(KitchenKeys, ATapOnTheBackControlLeavesAtOnce) {
  Session game;
  ASSERT_TRUE(play::cook(game, GetParam()));
  game.ask("click backgb");
  EXPECT_EQ(where(game), "game/" + std::to_string(play::library().snack(GetParam())->game_list()));
}

INSTANTIATE_TEST_SUITE_P(EveryKitchen, KitchenKeys, ::testing::ValuesIn(play::snack_names()));

// The driver's `key m` is the window's M: on any screen, and the title's
// speaker shows it when the child gets back there.
TEST(MKey, TurnsTheSoundOffAndOnOnEveryKindOfScreen) {
  for (const char* screen : {"menu/1", "lumpia/1", "lumpia/3", "masak lumpia/1", "resep/1"}) {
    SCOPED_TRACE(screen);
    Session game;
    game.ask(std::string("goto ") + screen);
    game.ask("key m");
    EXPECT_TRUE(game.driver.game().sound_muted());
    game.ask("goto menu/1");
    EXPECT_TRUE(game.visible("suara_mati"));
    EXPECT_FALSE(game.visible("suara_nyala"));
    game.ask("key m");
    EXPECT_FALSE(game.driver.game().sound_muted());
    EXPECT_TRUE(game.visible("suara_nyala"));
  }
}

}  // namespace
