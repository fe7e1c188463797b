// SPDX-License-Identifier: GPL-3.0-or-later
// What was missed: a quiz's timed-out screen shows every ingredient of its
// key, the found ones (with a tick) in the left panel and the missed ones
// (faded) in the right, each in the check marks' order; a kitchen's
// timed-out screen shows the step the game had reached, and reads it aloud.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cooking/cooking.h"
#include "shell/game.h"
#include "tests/play.h"

namespace {

using play::Session;
using play::where;

class QuizMissed : public ::testing::TestWithParam<std::string> {};

TEST_P(QuizMissed, TheTimedOutScreenShowsWhatWasFoundAndWhatWasMissed) {
  const shell::Snack& snack = *play::library().snack(GetParam());
  const auto& correct = snack.quiz.correct;
  // Found: every third ingredient, from the second on; and one wrong tap.
  auto taken = [](std::size_t i) { return i % 3 == 1; };
  Session game;
  game.ask("goto " + snack.name + "/3");
  for (std::size_t i = 0; i < correct.size(); ++i)
    if (taken(i)) game.ask("click " + correct[i]);
  game.ask("click " + snack.quiz.distractors.front());
  game.ask("wait 50000");
  ASSERT_EQ(where(game), snack.name + "/5");
  EXPECT_TRUE(game.visible("ulang1"));
  EXPECT_TRUE(game.visible("menu1"));

  shell::Stage& s = game.stage();
  std::vector<const shell::Element*> found, missed;
  for (std::size_t i = 0; i < correct.size(); ++i) {
    const shell::Element* card = s.find_quiet("temu_" + correct[i]);
    ASSERT_NE(card, nullptr) << correct[i];
    EXPECT_TRUE(card->visible());
    EXPECT_EQ(card->frame(), taken(i) ? 1 : 2) << correct[i] << ": found shows frame 1, missed 2";
    (taken(i) ? found : missed).push_back(card);
  }
  // Left of the clock the found ones, right of it the missed ones, each in
  // the check marks' order (rows top down, left to right), none over another.
  auto in_order = [&](const std::vector<const shell::Element*>& cards, bool left) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
      shell::Rect b = s.box(*cards[i]);
      EXPECT_TRUE(left ? b.r <= 520 : b.l >= 760) << cards[i]->name();
      EXPECT_TRUE(b.l >= 0 && b.r <= 1280 && b.t >= 100 && b.b <= 446) << cards[i]->name() << " off its panel";
      if (i == 0) continue;
      const shell::Element& a = *cards[i - 1];
      EXPECT_TRUE(cards[i]->y() > a.y() || (cards[i]->y() == a.y() && b.l >= s.box(a).r))
          << cards[i]->name() << " before " << a.name();
    }
  };
  in_order(found, true);
  in_order(missed, false);
  // The first place of each panel is taken: the cards are packed from it.
  if (!found.empty() && !missed.empty()) {
    EXPECT_EQ(missed[0]->y(), found[0]->y());
    EXPECT_EQ(missed[0]->x() - found[0]->x(), 760);
  }
}

TEST_P(QuizMissed, WithNothingFoundEveryCardIsMissed) {
  const shell::Snack& snack = *play::library().snack(GetParam());
  Session game;
  game.ask("goto " + snack.name + "/3");
  game.ask("wait 50000");
  ASSERT_EQ(where(game), snack.name + "/5");
  for (const std::string& item : snack.quiz.correct) {
    EXPECT_EQ(play::frame_of(game, "temu_" + item), 2) << item;
    EXPECT_GE(game.stage().box(*game.stage().find_quiet("temu_" + item)).l, 760) << item;
  }
  // and a retried quiz that runs out again with all but one found
  game.ask("click ulang1");
  for (std::size_t i = 0; i + 1 < snack.quiz.correct.size(); ++i) game.ask("click " + snack.quiz.correct[i]);
  game.ask("wait 50000");
  ASSERT_EQ(where(game), snack.name + "/5");
  for (std::size_t i = 0; i < snack.quiz.correct.size(); ++i)
    EXPECT_EQ(play::frame_of(game, "temu_" + snack.quiz.correct[i]), i + 1 < snack.quiz.correct.size() ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(EverySnack, QuizMissed, ::testing::ValuesIn(play::snack_names()));

class KitchenReached : public ::testing::TestWithParam<std::string> {};

TEST_P(KitchenReached, TheTimedOutScreenShowsTheStepReachedAndReadsIt) {
  for (const cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    if (g.name != GetParam()) continue;
    const std::string scene = cooking::scene_of(g);
    const int steps = cooking::step_count(g);
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE(scene + "/" + std::to_string(step));
      Session game;
      play::open_step(game, scene, step);
      game.ask("wait 100000");
      ASSERT_EQ(where(game), scene + "/" + std::to_string(steps + 2));
      EXPECT_TRUE(game.visible("langkah"));
      EXPECT_EQ(play::frame_of(game, "langkah"), step);
      game.ask("click dengar_langkah");
      EXPECT_NE(game.sounds().find(shell::Game::read_aloud_sound(scene, step, 1) + ":0"), std::string::npos)
          << game.sounds();
      EXPECT_NE(game.sounds().find("timeout:"), std::string::npos) << "the time-up sound plays as ever";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKitchen, KitchenReached, ::testing::ValuesIn(play::snack_names()));

}  // namespace
