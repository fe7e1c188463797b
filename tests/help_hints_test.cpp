// SPDX-License-Identifier: GPL-3.0-or-later
// The hint pointer for a child who is stuck, over every quiz and every
// kitchen step: hidden for 8 s, then shown at a control whose tap takes the
// game on (a tap where it stands goes through it), and hidden again by the
// next action; it never scores or sounds.
#include <gtest/gtest.h>

#include <string>

#include "cooking/cooking.h"
#include "tests/play.h"

namespace {

using play::Session;
using play::text_of;
using play::where;

// The stage point the pointer stands on, from the driver's `get`.
std::pair<std::string, std::string> pointer_at(Session& game) {
  std::string g = game.ask("get petunjuk");
  auto x = g.find(" x="), y = g.find(" y="), end = g.find(" box=");
  return {g.substr(x + 3, y - x - 3), g.substr(y + 3, end - y - 3)};
}

class QuizHint : public ::testing::TestWithParam<std::string> {};

TEST_P(QuizHint, PointsAtAnIngredientStillToFindAfterEightSeconds) {
  const shell::Snack& snack = *play::library().snack(GetParam());
  const std::string score = "scorebox" + std::to_string(play::library().snack_index(snack.name) + 1);
  Session game;
  game.ask("goto " + snack.name + "/3");
  game.ask("wait 7900");
  EXPECT_FALSE(game.visible("petunjuk")) << "shown before 8 s";
  const std::string sounds_before = game.sounds();
  game.ask("wait 200");
  ASSERT_TRUE(game.visible("petunjuk"));
  EXPECT_EQ(text_of(game, score), "0") << "the hint scores nothing";
  EXPECT_EQ(play::count(game.sounds(), ":"), play::count(sounds_before, ":")) << "the hint plays no sound";

  // A tap where it points takes an ingredient: +10 and its check mark.
  auto [x, y] = pointer_at(game);
  game.ask("clickat " + x + " " + y);
  EXPECT_EQ(text_of(game, score), "10") << GetParam() << ": the hint pointed at no ingredient";
  EXPECT_TRUE(game.visible("cek1"));
  EXPECT_FALSE(game.visible("petunjuk")) << "the tap did not hide the hint";

  // With one ingredient left, the hint finds that one.
  for (std::size_t i = 0; i + 1 < snack.quiz.correct.size(); ++i)
    if (game.visible(snack.quiz.correct[i])) game.ask("click " + snack.quiz.correct[i]);
  game.ask("wait 8100");
  ASSERT_TRUE(game.visible("petunjuk"));
  std::tie(x, y) = pointer_at(game);
  game.ask("clickat " + x + " " + y);
  game.ask("frames 1");
  EXPECT_EQ(where(game), snack.name + "/4") << "the last hint did not win the quiz";
}

INSTANTIATE_TEST_SUITE_P(EverySnack, QuizHint, ::testing::ValuesIn(play::snack_names()));

TEST(QuizHint, TheTableHasEverySnack) { EXPECT_TRUE(play::names_every_snack(play::snack_names())); }

// Every step of every kitchen, from a fresh game: following the hints alone,
// one tap where each one points, every 8 s, reaches the next screen.
class StepHint : public ::testing::TestWithParam<std::string> {};

TEST_P(StepHint, FollowingTheHintsAloneFinishesEveryStep) {
  for (const cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    if (g.name != GetParam()) continue;
    const std::string scene = cooking::scene_of(g);
    for (int step = 1; step <= cooking::step_count(g); ++step) {
      SCOPED_TRACE(scene + "/" + std::to_string(step));
      Session game;
      play::open_step(game, scene, step);
      const std::string here = where(game);
      int taps = 0;
      while (where(game) == here && taps < 11) {
        game.ask("wait 7900");
        ASSERT_FALSE(game.visible("petunjuk")) << "shown before 8 s, after " << taps << " taps";
        const std::string score = text_of(game, "scorebox" + g.name);
        game.ask("wait 200");
        ASSERT_TRUE(game.visible("petunjuk")) << "no hint after " << taps << " taps";
        EXPECT_EQ(text_of(game, "scorebox" + g.name), score) << "the hint scored";
        auto [x, y] = pointer_at(game);
        game.ask("clickat " + x + " " + y);
        ++taps;
        if (where(game) == here) {
          EXPECT_FALSE(game.visible("petunjuk")) << "a tap left the hint shown";
        }
      }
      // the last step's finish arrow leads to the won screen, the next one
      EXPECT_EQ(where(game), scene + "/" + std::to_string(step + 1)) << "the hints led nowhere in " << taps << " taps";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKitchen, StepHint, ::testing::ValuesIn(play::snack_names()));

}  // namespace
