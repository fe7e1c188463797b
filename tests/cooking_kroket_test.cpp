// SPDX-License-Identifier: GPL-3.0-or-later
// The kroket cooking game: what each step's watcher waits for (the last
// step needs the five kroket fried and the fire off, in any order), stove
// knobs that score on every tap, and a timed-out screen whose controls leave
// the sounds playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/play.h"

namespace {

using play::text_of;
using play::where;

// Drives the kroket cooking screens through a play::Session, sending text commands such as click,
// frames and wait, then reading back visibility, score, sounds and the current screen. Cases open
// their own session directly on the step under test, so nothing taken or scored in one reaches the
// next. Taps act at once, but an arrow that depends on a watcher needs frames to pass before it is
// looked at. Scores are parsed to numbers so that a gain can be measured from the value found on
// entry.
int score(play::Session& game) { return std::stoi(text_of(game, "scoreboxkroket")); }

void start_on(play::Session& game, int step) { play::open_step(game, "masak kroket", step); }

// One row: the taps are sent in the order given, and shown is whether the arrow must be visible
// once they are done. Rows with shown false leave something out, which proves the watcher waits
// for it.
struct WatchCase {
  int step;
  std::vector<std::string> taps;
  const char* arrow;
  bool shown;
};

TEST(CookingKroket, EachStepsArrowWaitsForAllItNeedsAndNoMore) {
  const std::vector<std::string> five = {"krk1", "krk2", "krk3", "krk4", "krk5"};
  // Takes v by value, so five stays unchanged for the other rows. With before true the knob leads
  // (ogh, krk1 to krk5); with false it comes last, which covers both orders of finishing step 7.
  auto with = [](std::vector<std::string> v, std::vector<std::string> more, bool before) {
    v.insert(before ? v.begin() : v.end(), more.begin(), more.end());
    return v;
  };
  const WatchCase cases[] = {
      {1, {"wajan"}, "p1", false},
      {1, {"ont"}, "p1", false},
      {1, {"ont", "wajan"}, "p1", true},
      {2, {"margarin"}, "p2", true},
      {3, {"bawangputih"}, "p3", false},
      {3, {"bawangmerah"}, "p3", false},
      {3, {"bawangmerah", "bawangputih"}, "p3", true},
      {4, {"ayam"}, "p4", false},
      {4, {"susu"}, "p4", false},
      {4, {"susu", "ayam"}, "p4", true},
      {5, {"ots"}, "p5", true},
      {6, {"kro1", "kro2", "kro3", "kro5"}, "p6", false},
      {6, {"kro5", "kro4", "kro3", "kro2", "kro1"}, "p6", true},
      {7, five, "p7", false},  // the fire still burns
      {7, {"ogh"}, "p7", false},
      {7, {"ogh", "krk1", "krk2", "krk3", "krk4"}, "p7", false},
      {7, with(five, {"ogh"}, true), "p7", true},
      {7, with(five, {"ogh"}, false), "p7", true},
  };
  for (const WatchCase& c : cases) {
    std::string what = "step " + std::to_string(c.step) + ":";
    for (const auto& t : c.taps) what += " " + t;
    SCOPED_TRACE(what);
    play::Session game;
    start_on(game, c.step);
    EXPECT_FALSE(game.visible(c.arrow)) << "hidden by the entry";
    // A non-empty reply fails the case, so a tap answered with an error cannot pass for a watcher
    // that is still waiting.
    for (const std::string& t : c.taps) EXPECT_EQ(game.ask("click " + t), "") << t;
    game.ask("frames 2");
    EXPECT_EQ(game.visible(c.arrow), c.shown);
  }
}

TEST(CookingKroket, EveryTakeAndPieceScoresTenOnceAndHidesItsControl) {
  const std::pair<int, std::vector<std::string>> steps[] = {
      {1, {"wajan"}}, {2, {"margarin"}}, {3, {"bawangputih", "bawangmerah"}}, {4, {"ayam", "susu"}},
      {6, {"kro1", "kro2", "kro3", "kro4", "kro5"}}, {7, {"krk1", "krk2", "krk3", "krk4", "krk5"}}};
  for (const auto& [step, controls] : steps) {
    SCOPED_TRACE(step);
    play::Session game;
    start_on(game, step);
    int before = score(game);
    for (const std::string& c : controls) {
      game.ask("click " + c);
      EXPECT_FALSE(game.visible(c)) << c << " is taken";
      // The second tap's reply is ignored on purpose; the score below shows whether it counted.
      // Step 3 sends four clicks for two controls and must gain 20, not 40.
      game.ask("click " + c);
    }
    EXPECT_EQ(score(game), before + 10 * int(controls.size()));
  }
}

// flame_after is the flame's state once the knob is turned. The state on entry must be its
// opposite, so one field serves both checks.
struct KnobCase {
  int step;
  const char* knob;
  const char* flame;
  bool flame_after;
  const char* arrow;
  bool arrow_at_once;  // the turn itself shows the step's arrow
};

TEST(CookingKroket, StoveKnobsScoreTenOnEveryTap) {
  const KnobCase cases[] = {
      {1, "ont", "api1", true, "p1", false},
      {5, "ots", "api2", false, "p5", true},
      {7, "ogh", "api3", false, "p7", false},
  };
  for (const KnobCase& k : cases) {
    // Four taps would bring a toggling knob back to where it began, so the unchanged flame shows
    // that later taps score without turning it back.
    for (int taps : {1, 4}) {
      SCOPED_TRACE(std::string(k.knob) + " x" + std::to_string(taps));
      play::Session game;
      start_on(game, k.step);
      int before = score(game);
      EXPECT_NE(game.visible(k.flame), k.flame_after) << "as the screen is entered";
      for (int i = 0; i < taps; ++i) game.ask(std::string("click ") + k.knob);
      EXPECT_EQ(score(game), before + 10 * taps);
      EXPECT_EQ(game.visible(k.flame), k.flame_after);
      // The space after the 2 keeps a frame such as 20 from matching.
      EXPECT_NE(game.ask(std::string("get ") + k.knob).find(" frame=2 "), std::string::npos);
      // No frames have passed since the taps, so an arrow seen here came from the tap itself and
      // not from a watcher's later tick.
      EXPECT_EQ(game.visible(k.arrow), k.arrow_at_once);
    }
  }
}

// Unlike onde, the clock runs on while the finish arrow is shown.
TEST(CookingKroket, TheClockRunsOnUntilTheFinishArrowIsTapped) {
  play::Session game;
  start_on(game, 7);
  for (const char* t : {"ogh", "krk1", "krk2", "krk3", "krk4", "krk5"}) game.ask(std::string("click ") + t);
  game.ask("frames 1");
  ASSERT_TRUE(game.visible("p7"));
  game.ask("wait 100000");
  EXPECT_EQ(where(game), "masak kroket/9");
  EXPECT_NE(game.sounds().find("timeout:"), std::string::npos);

  play::Session won;
  start_on(won, 7);
  for (const char* t : {"krk1", "krk2", "krk3", "krk4", "krk5", "ogh"}) won.ask(std::string("click ") + t);
  won.ask("frames 1");
  won.ask("wait 5000");
  won.ask("click p7");
  EXPECT_EQ(where(won), "masak kroket/8");
  // Twice the 100 seconds a new game starts with, so a clock still running would have moved the
  // game to screen 9.
  won.ask("wait 200000");
  EXPECT_EQ(where(won), "masak kroket/8") << "the finish arrow stopped the clock";
}

TEST(CookingKroket, TimedOutControlsLeaveTheTimeoutSoundPlaying) {
  for (const char* control : {"ulang1", "menu1"}) {
    SCOPED_TRACE(control);
    play::Session game;
    start_on(game, 3);
    // Puts 10 points on the old game, so that a score carried into the retried one would read 20
    // at the end instead of 10.
    game.ask("click bawangputih");
    game.ask("wait 100000");
    ASSERT_EQ(where(game), "masak kroket/9");
    game.ask("wait 300");
    game.ask(std::string("click ") + control);
    EXPECT_NE(game.sounds().find("timeout:300"), std::string::npos) << game.sounds();
    if (std::string(control) == "menu1") {
      EXPECT_EQ(where(game), "game/3");
      continue;
    }
    EXPECT_EQ(where(game), "masak kroket/1");
    EXPECT_EQ(text_of(game, "timerboxkroket"), "100");
    EXPECT_TRUE(game.visible("wajan"));
    game.ask("click ont");
    EXPECT_EQ(text_of(game, "scoreboxkroket"), "10") << "the new game counts from 0";
  }
}

}  // namespace
