// SPDX-License-Identifier: GPL-3.0-or-later
// The onde cooking game: what each step's watcher waits for, stove knobs that
// score on every tap, the clock that stops as the last onde turns golden,
// and a timed-out screen whose controls leave the sounds playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/play.h"

namespace {

using play::text_of;
using play::where;

// Checks the onde cooking screens by sending a play::Session text commands and comparing what it
// reports about arrows, flames, score, clock and sounds. Tables cover the ordinary steps, while
// longer tests follow the last step's clock and the way out of a timed-out game. Taps change the
// score and hide taken items immediately, whereas a watcher reveals its arrow on a later tick, so
// the order of clicks, checks and frames matters. A fresh session for each case keeps the entry
// score and the clock independent of the cases before it.
int score(play::Session& game) { return std::stoi(text_of(game, "scoreboxonde")); }

void start_on(play::Session& game, int step) { play::open_step(game, "masak onde", step); }

// Checks that each click gets an empty reply, so a misspelt name fails at the tap and not later as
// a puzzling arrow or clock result.
void tap_all(play::Session& game, const std::vector<std::string>& taps) {
  for (const std::string& t : taps) EXPECT_EQ(game.ask("click " + t), "") << t;
}

// One row: a step, the taps in order, and whether its arrow must then be visible. The rows that
// stop one item short guard against a watcher that is satisfied too early.
struct WatchCase {
  int step;
  std::vector<std::string> taps;
  const char* arrow;
  bool shown;
};

TEST(CookingOnde, EachStepsArrowWaitsForAllItsItemsAndNoMore) {
  // Step 4 has no row because its knob shows p4 in the tap itself, which would break the check
  // below that the arrow is still hidden right after the taps.
  const WatchCase cases[] = {
      {1, {"panci"}, "p1", false},
      {1, {"ons"}, "p1", false},
      {1, {"ons", "panci"}, "p1", true},
      {2, {"kacangijo"}, "p2", false},
      {2, {"pandan"}, "p2", false},
      {2, {"pandan", "kacangijo"}, "p2", true},
      {3, {"gulapasir", "garam"}, "p3", false},
      {3, {"vanili", "garam"}, "p3", false},
      {3, {"vanili", "garam", "gulapasir"}, "p3", true},
      {5, {"wajan"}, "p5", false},
      {5, {"minyak"}, "p5", false},
      {5, {"minyak", "wajan"}, "p5", true},
      {6, {"od1", "od2", "od3", "od4"}, "p6", false},
      {6, {"od5", "od4", "od3", "od2", "od1"}, "p6", true},
      {7, {"odda", "oddb", "oddc", "odde"}, "p7", false},
      {7, {"odda", "oddb", "oddc", "oddd", "odde"}, "p7", true},
  };
  for (const WatchCase& c : cases) {
    std::string what = "step " + std::to_string(c.step) + ":";
    for (const auto& t : c.taps) what += " " + t;
    SCOPED_TRACE(what);
    play::Session game;
    start_on(game, c.step);
    EXPECT_FALSE(game.visible(c.arrow)) << "hidden by the entry";
    tap_all(game, c.taps);
    EXPECT_FALSE(game.visible(c.arrow)) << "the watcher shows it on the next tick, not before";
    game.ask("frames 2");
    EXPECT_EQ(game.visible(c.arrow), c.shown);
  }
}

TEST(CookingOnde, EveryTakeAndPieceScoresTenOnceAndHidesItsControl) {
  const std::pair<int, std::vector<std::string>> steps[] = {
      {1, {"panci"}}, {2, {"kacangijo", "pandan"}}, {3, {"gulapasir", "garam", "vanili"}},
      {5, {"wajan", "minyak"}}, {6, {"od1", "od2", "od3", "od4", "od5"}},
      {7, {"odda", "oddb", "oddc", "oddd", "odde"}}};
  for (const auto& [step, controls] : steps) {
    SCOPED_TRACE(step);
    play::Session game;
    start_on(game, step);
    // Read on entry so that the check measures the gain alone. Step 3, for example, sends six
    // clicks to three controls and must end 30 higher.
    int before = score(game);
    for (const std::string& c : controls) {
      game.ask("click " + c);
      EXPECT_FALSE(game.visible(c)) << c << " is taken";
      game.ask("click " + c);  // gone: a second tap reaches nothing
    }
    EXPECT_EQ(score(game), before + 10 * int(controls.size()));
  }
}

// flame_after doubles as the entry check: before the first tap the flame must be in the opposite
// state, unlit for ons and burning for ong.
struct KnobCase {
  int step;
  const char* knob;
  const char* flame;
  bool flame_after;
  const char* arrow;
  bool arrow_at_once;  // the turn itself shows the step's arrow
};

TEST(CookingOnde, StoveKnobsScoreTenOnEveryTap) {
  const KnobCase cases[] = {
      {1, "ons", "api1", true, "p1", false},
      {4, "ong", "api3", false, "p4", true},
  };
  for (const KnobCase& k : cases) {
    for (int taps : {1, 3}) {
      SCOPED_TRACE(std::string(k.knob) + " x" + std::to_string(taps));
      play::Session game;
      start_on(game, k.step);
      int before = score(game);
      EXPECT_NE(game.visible(k.flame), k.flame_after) << "as the screen is entered";
      for (int i = 0; i < taps; ++i) game.ask(std::string("click ") + k.knob);
      EXPECT_EQ(score(game), before + 10 * taps);
      EXPECT_EQ(game.visible(k.flame), k.flame_after);
      EXPECT_NE(game.ask(std::string("get ") + k.knob).find(" frame=2 "), std::string::npos);
      // Looked at before any frame passes, which separates p4, shown by the turn, from p1, which
      // waits for a watcher and also for the pot.
      EXPECT_EQ(game.visible(k.arrow), k.arrow_at_once);
      std::string sounds = game.sounds();
      int benar = 0;
      // Counts the entries by searching again from one character past the last match. Three taps
      // with no time between them must leave three entries, not one that was restarted.
      for (auto p = sounds.find("benar:"); p != std::string::npos; p = sounds.find("benar:", p + 1)) ++benar;
      EXPECT_EQ(benar, taps) << sounds;
    }
  }
}

// The clock stops as the last onde turns golden, before the finish arrow is
// tapped; until then it runs, and can still run out.
TEST(CookingOnde, TheLastOndeStopsTheClockAndNothingBefore) {
  const std::vector<std::string> four = {"odda", "oddb", "oddc", "oddd"};
  {
    SCOPED_TRACE("four of five fried");
    play::Session game;
    start_on(game, 7);
    tap_all(game, four);
    // Gives the watcher a tick to look at the four pieces; without it, a clock that wrongly
    // stopped at four might not have stopped yet when the time is read.
    game.ask("frames 1");
    std::string t = text_of(game, "timerboxonde");
    game.ask("wait 3000");
    // Three seconds of waiting must take exactly 3 off the shown time, so the clock is still
    // counting at its normal pace.
    EXPECT_EQ(std::stoi(text_of(game, "timerboxonde")), std::stoi(t) - 3);
    game.ask("wait 100000");
    EXPECT_EQ(where(game), "masak onde/9");
  }
  {
    SCOPED_TRACE("all five fried");
    play::Session game;
    start_on(game, 7);
    // Moves the clock off its starting value first, so the later comparison shows a clock that was
    // halted partway and not one that was never started or was reset to full.
    game.ask("wait 4000");
    tap_all(game, four);
    game.ask("click odde");
    game.ask("frames 1");
    ASSERT_TRUE(game.visible("p7"));
    std::string t = text_of(game, "timerboxonde");
    // Longer than a whole game's 100 seconds. Both the screen and the shown time must hold still,
    // since a frozen display alone would not prove that the game cannot time out.
    game.ask("wait 200000");
    EXPECT_EQ(where(game), "masak onde/7") << "the game can no longer be lost";
    EXPECT_EQ(text_of(game, "timerboxonde"), t);
    game.ask("click p7");
    EXPECT_EQ(where(game), "masak onde/8");
    std::string sounds = game.sounds();
    // No time passes between the tap on p7 and this reading, so the winning sound must stand at
    // its very start.
    EXPECT_NE(sounds.find("winning:0"), std::string::npos) << sounds;
    EXPECT_NE(sounds.find("opening~"), std::string::npos) << "the finish arrow stops no sound: " << sounds;
  }
}

// Retry and menu of the timed-out screen go on without silencing the
// timeout sound; the retried game is a new one.
TEST(CookingOnde, TimedOutControlsLeaveTheTimeoutSoundPlaying) {
  for (const char* control : {"ulang1", "menu1"}) {
    SCOPED_TRACE(control);
    play::Session game;
    start_on(game, 1);
    // Leaves the old game with 10 points and a lit flame, two things the retry has to clear: api1
    // must be out again, and one tap on panci must give 10, not 20.
    game.ask("click ons");
    game.ask("wait 100000");
    ASSERT_EQ(where(game), "masak onde/9");
    game.ask("wait 300");
    game.ask(std::string("click ") + control);
    // The sound had played for 300 ms when the control was tapped. Finding it at 300 afterwards
    // shows that the tap neither stopped it nor started it over.
    EXPECT_NE(game.sounds().find("timeout:300"), std::string::npos) << game.sounds();
    if (std::string(control) == "menu1") {
      EXPECT_EQ(where(game), "game/1");
      // The menu leads out of the cooking game, so the checks of a restarted game below apply to
      // ulang1 alone.
      continue;
    }
    EXPECT_EQ(where(game), "masak onde/1");
    EXPECT_EQ(text_of(game, "timerboxonde"), "100");
    EXPECT_TRUE(game.visible("panci")) << "the pot is back on the shelf";
    EXPECT_FALSE(game.visible("api1"));
    game.ask("click panci");
    EXPECT_EQ(text_of(game, "scoreboxonde"), "10") << "the new game counts from 0";
  }
}

}  // namespace
