// SPDX-License-Identifier: GPL-3.0-or-later
// Semar mendem's kitchen, the longest: its three stove knobs that score on
// every tap, the two watchers that wait for both their items, the stirring that
// reveals p8, and the two animated steps whose arrows come at their ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/element.h"
#include "shell/snacks.h"
#include "tests/play.h"

namespace {

using play::count;
using play::frame_of;

const char* const kSemar = "semar";
const auto npos = std::string::npos;

// Plays the quiz to its won screen and presses masak, then jumps to a step.
void cook_at(play::Session& game, int step) {
  ASSERT_TRUE(play::cook(game, kSemar));
  if (step > 1) game.ask("goto masak semar/" + std::to_string(step));
}

std::string score(play::Session& game) { return play::text_of(game, "scoreboxsemar"); }


void stroke(play::Session& game) {
  game.ask("press b1");
  game.ask("move 600 500");
  game.ask("release");
}

TEST(SemarKitchen, KnobsStayTappableAndScoreOnEveryTap) {
  struct Case {
    int step;
    const char* knob;
    const char* flame;
    bool burning_after;
    int taps;
    const char* arrow;
    bool arrow_after;  // the turn on its own completes the step
  };
  const Case cases[] = {
      {2, "ont", "api1", true, 3, "p2", false},   // the oil is still wanted
      {4, "onts", "api2", false, 2, "p4", true},  // shows p4 on every tap
      {11, "ond", "api3", false, 3, "p11", false},  // takes no part in the step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.knob);
    play::Session game;
    cook_at(game, c.step);
    EXPECT_NE(game.visible(c.flame), c.burning_after) << "the flame before the first turn";
    for (int i = 0; i < c.taps; ++i) game.ask(std::string("click ") + c.knob);
    EXPECT_EQ(score(game), std::to_string(10 * c.taps));
    EXPECT_EQ(count(game.sounds(), "benar:"), c.taps) << game.sounds();
    EXPECT_EQ(frame_of(game, c.knob), 2);
    EXPECT_EQ(game.visible(c.flame), c.burning_after);
    game.ask("frames 3");
    EXPECT_EQ(game.visible(c.arrow), c.arrow_after);
  }
}

TEST(SemarKitchen, GatheringStepsWaitForBothTheirItemsInEitherOrder) {
  struct Case {
    int step;
    const char* first;
    const char* second;
    const char* arrow;
  };
  const Case cases[] = {
      {2, "minyak", "ont", "p2"},
      {2, "ont", "minyak", "p2"},
      {6, "airr", "tepungketan", "p6"},
      {6, "tepungketan", "airr", "p6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    play::Session game;
    cook_at(game, c.step);
    game.ask(std::string("click ") + c.first);
    game.ask("frames 5");
    EXPECT_FALSE(game.visible(c.arrow)) << "one of two is not enough";
    game.ask(std::string("click ") + c.second);
    EXPECT_FALSE(game.visible(c.arrow)) << "the watcher looks on the next tick";
    game.ask("frames 1");
    EXPECT_TRUE(game.visible(c.arrow));
    EXPECT_EQ(score(game), "20");
  }
}

TEST(SemarKitchen, FiveStrokesRevealItsOwnArrowAndLaterStrokesStillScore) {
  play::Session game;
  cook_at(game, 8);
  for (int i = 0; i < 4; ++i) stroke(game);
  EXPECT_EQ(frame_of(game, "adonan1"), 5);
  EXPECT_FALSE(game.visible("p8"));
  stroke(game);
  EXPECT_EQ(frame_of(game, "adonan1"), 6);
  EXPECT_TRUE(game.visible("p8")) << "the dough's last frame shows this step's arrow, p8";
  stroke(game);
  stroke(game);
  EXPECT_EQ(frame_of(game, "adonan1"), 6);
  EXPECT_EQ(score(game), "35");
  game.ask("click p8");
  EXPECT_EQ(game.screen(), "masak semar/9 111");
}

TEST(SemarKitchen, SteamingShowsItsArrowOnlyWhenTheRollLandsOnThePlate) {
  play::Session game;
  cook_at(game, 10);
  game.ask("click semars");
  EXPECT_EQ(score(game), "10");
  EXPECT_FALSE(game.visible("semars"));
  EXPECT_FALSE(game.visible("p10")) << "not at the tap";
  game.ask("frames 24");  // frame 26
  EXPECT_FALSE(game.visible("p10"));
  game.ask("frames 1");
  EXPECT_TRUE(game.visible("p10"));
  EXPECT_NE(game.ask("get semars1").find(" frame=27 playing=0 "), npos);
}

TEST(SemarKitchen, EveryTapOnTheDishRestartsItAndScoresAgain) {
  play::Session game;
  cook_at(game, 11);
  game.ask("click lumpiafix");
  game.ask("frames 10");
  game.ask("click lumpiafix");
  EXPECT_NE(game.ask("get lumpiafix").find(" frame=2 playing=1 "), npos);
  EXPECT_EQ(score(game), "20");
  game.ask("frames 17");
  EXPECT_FALSE(game.visible("p11"));
  game.ask("frames 1");
  EXPECT_TRUE(game.visible("p11"));
  game.ask("click lumpiafix");
  EXPECT_EQ(score(game), "30");
  game.ask("frames 5");
  EXPECT_TRUE(game.visible("p11")) << "a shown finish arrow stays shown";
  EXPECT_TRUE(game.visible("api3")) << "the stove is still on: it takes no part";
  game.ask("click p11");
  EXPECT_EQ(game.screen(), "masak semar/12 114");
}

// The roll is still on its way to the plate when the time runs out: the game
// ends on the timed-out screen and no arrow ever follows.
TEST(SemarKitchen, TimeRunningOutDuringTheSteamingEndsTheGame) {
  play::Session game;
  cook_at(game, 10);
  game.ask("wait 99400");  // 600 ms left; the steaming takes over a second
  game.ask("click semars");
  game.ask("wait 600");
  EXPECT_EQ(game.screen(), "masak semar/13 115");
  EXPECT_NE(game.sounds().find("timeout:0"), npos) << game.sounds();
  game.ask("wait 3000");
  EXPECT_EQ(game.screen(), "masak semar/13 115");
  EXPECT_EQ(game.ask("get p10"), "error: no element p10");
}

// Semar has no distractors: no tap on any step screen ever costs points.
TEST(SemarKitchen, NoControlCostsAPoint) {
  play::Session game;
  cook_at(game, 1);
  for (int step = 1; step <= 11; ++step) {
    SCOPED_TRACE(step);
    game.ask("goto masak semar/" + std::to_string(step));
    std::vector<std::string> shown;  // names first: a click changes what is shown
    for (const shell::Element* e : game.stage().elements())
      if (e->kind() == shell::Kind::Control && e->visible() && e->name() != "backgb") shown.push_back(e->name());
    for (const std::string& name : shown) game.ask("click " + name);
    EXPECT_EQ(count(game.sounds(), "salah:"), 0) << game.sounds();
  }
}

// Every control a child must tap on a semar step is big enough and is what a
// tap on its middle finds.
TEST(SemarKitchen, EveryControlIsBigAndUncoveredAtItsStepsStart) {
  for (int step = 1; step <= 11; ++step) {
    SCOPED_TRACE(step);
    play::Session game;
    cook_at(game, step);
    play::expect_controls_big_and_uncovered(game);
  }
}

}  // namespace
