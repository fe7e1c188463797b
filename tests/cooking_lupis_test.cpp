// SPDX-License-Identifier: GPL-3.0-or-later
// Lupis's kitchen: its distractors, which cost 5 on every tap until their step
// puts them away; its stirring; and its three quiet steps at the stove, whose
// swaps and knobs give no points and make no sound, the last of which waits for
// the stove to be off as well as for the five pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/element.h"
#include "shell/snacks.h"
#include "tests/play.h"

namespace {

using play::count;

const char* const kLupis = "lupis";
const auto npos = std::string::npos;

// Plays the quiz to its won screen and presses masak, then jumps to a step.
void cook_at(play::Session& game, int step) {
  ASSERT_TRUE(play::cook(game, kLupis));
  if (step > 1) game.ask("goto masak lupis/" + std::to_string(step));
}

std::string score(play::Session& game) { return play::text_of(game, "scoreboxlupis"); }

void clicks(play::Session& game, const std::vector<std::string>& names) {
  for (const std::string& n : names) game.ask("click " + n);
}

// Each distractor: tapped twice it costs 10 and stays; the step's completion
// puts it away (at once for a take, on the next tick for the watcher), and a
// tap after that costs nothing.
TEST(LupisKitchen, DistractorsCostFiveOnEveryTapUntilTheirStepHidesThem) {
  struct Case {
    int step;
    const char* distractor;
    std::vector<std::string> completion;
    bool hidden_by_the_watcher;
  };
  std::vector<Case> cases = {{1, "pancis", {"baskom"}, false}};
  for (const char* d : {"garam", "daunpisang", "parutan", "pandan", "gulamerah", "santanb"})
    cases.push_back({2, d, {"tepungketan", "airr"}, true});
  for (const char* d : {"garamb", "daunpisangb", "parutanb", "pandanb", "gulamerahb"})
    cases.push_back({3, d, {"airkapur"}, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distractor);
    play::Session game;
    cook_at(game, c.step);
    clicks(game, {c.distractor, c.distractor});
    EXPECT_EQ(score(game), "-10");
    EXPECT_EQ(count(game.sounds(), "salah:"), 2) << game.sounds();
    EXPECT_TRUE(game.visible(c.distractor));
    clicks(game, c.completion);
    EXPECT_EQ(score(game), std::to_string(10 * int(c.completion.size()) - 10));
    EXPECT_EQ(game.visible(c.distractor), c.hidden_by_the_watcher) << "before the next tick";
    game.ask("frames 1");
    EXPECT_FALSE(game.visible(c.distractor));
    std::string before = score(game);
    game.ask(std::string("click ") + c.distractor);
    EXPECT_EQ(score(game), before) << "a put-away distractor cannot be tapped";
  }
}

TEST(LupisKitchen, SixWrongTapsBeforeTheFlourAndWaterTakeTheScoreFromTenToMinusTwenty) {
  play::Session game;
  cook_at(game, 1);
  clicks(game, {"baskom", "p1", "garam", "daunpisang", "parutan", "pandan", "gulamerah", "santanb"});
  EXPECT_EQ(score(game), "-20");
  EXPECT_FALSE(game.visible("p2"));
}

TEST(LupisKitchen, StirringShowsP4AtTheFifthStrokeAndLaterStrokesStillScore) {
  play::Session game;
  cook_at(game, 4);
  for (int i = 1; i <= 7; ++i) {
    game.ask("press b1");
    game.ask("move 200 600");  // dropped far from the bowl, still a stroke
    game.ask("release");
    EXPECT_EQ(game.visible("p4"), i >= 5) << "stroke " << i;
  }
  EXPECT_EQ(score(game), "35");
  EXPECT_NE(game.ask("get adonan1").find(" frame=6 "), npos);
}

// The pot, the pieces and the stove of steps 5 to 7: no points, no sound,
// however often tapped.
TEST(LupisKitchen, TheStoveStepsAreQuiet) {
  struct Case {
    int step;
    std::vector<std::string> taps;
    const char* arrow;
  };
  const Case cases[] = {
      {5, {"ons", "ons", "panci", "ons"}, "p5"},
      {6, {"l1", "l2", "l3", "l4", "l5"}, "p6"},
      {7, {"ont", "ls1", "ls2", "ont", "ls3", "ls4", "ls5", "ont"}, "p7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    play::Session game;
    cook_at(game, c.step);
    std::string sounds = game.sounds(), before = score(game);
    clicks(game, c.taps);
    EXPECT_EQ(game.sounds(), sounds);
    EXPECT_EQ(score(game), before);
    game.ask("frames 1");
    EXPECT_TRUE(game.visible(c.arrow));
  }
}

// The last step needs the five pieces boiled and the flame out, in any order;
// the pot step needs the pot on the stove and the flame lit.
TEST(LupisKitchen, StoveWatchersWaitForEverythingTheyName) {
  struct Case {
    const char* what;
    int step;
    std::vector<std::string> taps;  // the last tap completes the step
    const char* arrow;
  };
  const Case cases[] = {
      {"pieces, then the stove off", 7, {"ls1", "ls2", "ls3", "ls4", "ls5", "ont"}, "p7"},
      {"the stove off, then the pieces", 7, {"ont", "ls5", "ls4", "ls3", "ls2", "ls1"}, "p7"},
      {"the stove off in between", 7, {"ls1", "ls2", "ont", "ls3", "ls4", "ls5"}, "p7"},
      {"the pot, then the flame", 5, {"panci", "ons"}, "p5"},
      {"the flame, then the pot", 5, {"ons", "panci"}, "p5"},
      {"the five pieces wrapped", 6, {"l3", "l1", "l5", "l2", "l4"}, "p6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play::Session game;
    cook_at(game, c.step);
    for (size_t i = 0; i + 1 < c.taps.size(); ++i) game.ask("click " + c.taps[i]);
    game.ask("frames 5");
    EXPECT_FALSE(game.visible(c.arrow)) << "one short";
    game.ask("click " + c.taps.back());
    game.ask("frames 1");
    EXPECT_TRUE(game.visible(c.arrow));
  }
}

TEST(LupisKitchen, FivePiecesWithTheStoveStillOnNeverFinish) {
  play::Session game;
  cook_at(game, 7);
  clicks(game, {"ls1", "ls2", "ls3", "ls4", "ls5"});
  game.ask("wait 20000");
  EXPECT_FALSE(game.visible("p7"));
  EXPECT_TRUE(game.visible("api2"));
  for (const char* boiled : {"lsa", "lsb", "lsc", "lsd", "lse"}) EXPECT_TRUE(game.visible(boiled)) << boiled;
}

// Every control a child must tap on a lupis step is big enough and is what a
// tap on its middle finds.
TEST(LupisKitchen, EveryControlIsBigAndUncoveredAtItsStepsStart) {
  for (int step = 1; step <= 7; ++step) {
    SCOPED_TRACE(step);
    play::Session game;
    cook_at(game, step);
    play::expect_controls_big_and_uncovered(game);
  }
}

}  // namespace
