// SPDX-License-Identifier: GPL-3.0-or-later
// The cenil and klepon kitchens: what each step waits for and what it does
// not, distractors, knobs clicked again, klepon's arrow that stands from the
// start, and how both games end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/play.h"

namespace {

using play::count;

using play::frame_of;
using play::open_step;
using play::text_of;
using play::where;


// One drag of the tool: pressed where it stands, moved to a fixed point of the stage and let go
// there. The kneading test counts each call as one stroke.
void stroke(play::Session& game, const std::string& tool) {
  game.ask("press " + tool);
  game.ask("move 700 420");
  game.ask("release");
}


// ---- what each step waits for -----------------------------------------------------------

struct WatchedStep {
  const char* scene;
  int step;
  std::vector<std::string> required;  // every one of these, in any order, completes the step
  std::vector<std::string> optional;  // these score but the step does not wait for them
  // The arrow to the next step, which must stay hidden until the required controls are all used.
  const char* arrow;
};

// Cenil's step 5 stands here twice with its two controls swapped, so that lighting the stove first
// and placing the pot first are both played.
const WatchedStep kWatched[] = {
    {"masak cenil", 2, {"airr", "tepungkanji"}, {}, "p2"},
    {"masak cenil", 4, {"pewarnahijau", "pewarnamermud"}, {}, "p3"},
    {"masak cenil", 5, {"ons", "panci"}, {}, "p3s"},
    {"masak cenil", 5, {"panci", "ons"}, {}, "p3s"},
    {"masak cenil", 6, {"cn1", "cn2", "cn3", "cn4", "cn5", "cn6"}, {"ons"}, "p5"},
    {"masak cenil", 7, {"cl6", "cl5", "cl4", "cl3", "cl2", "cl1"}, {"onstt"}, "p6"},
    {"masak klepon", 2, {"tepungketan", "airr", "garam", "pewarnahijau", "pastapandan"}, {"gulamerah", "parutan"},
     "p2"},
    {"masak klepon", 4, {"ons", "panci"}, {}, "p3"},
    {"masak klepon", 5, {"kl1", "kl2", "kl3", "kl4", "kl5"}, {}, "p5"},
    {"masak klepon", 6, {"kpe", "kpd", "kpc", "kpb", "kpa"}, {"onst"}, "p6"},
};

// Each row is played once per required control with that one left out, then once in full. Klepon's
// step 2 needs five controls, so it takes five sessions of four required clicks and a sixth with
// all five.
TEST(CenilKlepon, EachStepWaitsForEveryRequiredControlAndForNothingElse) {
  for (const WatchedStep& w : kWatched) {
    SCOPED_TRACE(std::string(w.scene) + "/" + std::to_string(w.step));
    // Leaving out any one required control, even with every optional one
    // used, the arrow stays hidden.
    for (std::size_t left_out = 0; left_out < w.required.size(); ++left_out) {
      SCOPED_TRACE("without " + w.required[left_out]);
      // A fresh session for each omission, or the clicks of the round before would already have
      // supplied the missing control.
      play::Session game;
      open_step(game, w.scene, w.step);
      EXPECT_FALSE(game.visible(w.arrow)) << "hidden by the entry";
      // The optional ones are used here and skipped in the full round, which shows both that they
      // cannot stand in for a required control and that they are not needed.
      for (const std::string& o : w.optional) game.ask("click " + o);
      for (std::size_t i = 0; i < w.required.size(); ++i) {
        if (i == left_out) continue;
        EXPECT_EQ(game.ask("click " + w.required[i]), "");
      }
      // The full round needs a single frame to show the arrow, so an arrow still hidden after five
      // is not merely late.
      game.ask("frames 5");
      EXPECT_FALSE(game.visible(w.arrow));
    }
    // All the required ones and none of the optional: the arrow shows on the
    // next tick, not at the last click.
    play::Session game;
    open_step(game, w.scene, w.step);
    for (const std::string& r : w.required) EXPECT_EQ(game.ask("click " + r), "");
    // The watcher looks on the tick, not in the click, so the arrow is still hidden at this point.
    EXPECT_FALSE(game.visible(w.arrow));
    game.ask("frames 1");
    EXPECT_TRUE(game.visible(w.arrow));
    for (const std::string& r : w.required) {
      // Among the required controls only the stove knob's name begins with "on"; a new ingredient
      // whose name began that way would be taken for a knob here.
      bool knob = r.rfind("on", 0) == 0;  // a knob stays to be clicked again
      EXPECT_EQ(game.visible(r), knob) << r;
    }
  }
}

// ---- distractors ------------------------------------------------------------------------------

struct Distractor {
  const char* scene;
  int step;
  const char* item;
  // Each of these must score 10, as the sum in the test below relies on it.
  std::vector<std::string> completing;  // the clicks that complete the step
  bool hidden_when_complete;            // the step's take or watcher hides it
};

// Cenil's pot leaves with the bowl, while klepon's two distractors stay on view after their step
// is complete and go on costing points.
const Distractor kDistractors[] = {
    {"masak cenil", 1, "panci", {"baskom"}, true},
    {"masak klepon", 2, "gulamerah", {"tepungketan", "airr", "garam", "pewarnahijau", "pastapandan"}, false},
    {"masak klepon", 2, "parutan", {"tepungketan", "airr", "garam", "pewarnahijau", "pastapandan"}, false},
};

// Plays four wrong taps, completes the step, then taps the distractor once more to see whether it
// still costs.
TEST(CenilKlepon, DistractorsCostFiveOnEveryTapUntilTheyGo) {
  for (const Distractor& d : kDistractors) {
    SCOPED_TRACE(std::string(d.scene) + "/" + std::to_string(d.step) + " " + d.item);
    // Drops the six characters of "masak " from the scene's name, so "masak cenil" gives
    // "scoreboxcenil".
    std::string box = std::string("scorebox") + (std::string(d.scene).substr(6));
    play::Session game;
    open_step(game, d.scene, d.step);
    game.ask("click " + std::string(d.item));
    EXPECT_EQ(text_of(game, box), "-5") << "below zero, with its sign";
    for (int i = 0; i < 3; ++i) game.ask("click " + std::string(d.item));
    EXPECT_EQ(text_of(game, box), "-20");
    EXPECT_EQ(count(game.sounds(), "salah:"), 4) << game.sounds();
    EXPECT_TRUE(game.visible(d.item)) << "a wrong tap leaves it where it is";
    for (const std::string& c : d.completing) game.ask("click " + c);
    // Klepon's step is completed by a watcher, which needs a tick before the distractors are
    // checked.
    game.ask("frames 1");
    EXPECT_EQ(game.visible(d.item), !d.hidden_when_complete);
    // Ten for each completing click less the four wrong taps: 10 - 20 = -10 for cenil's bowl, 50 -
    // 20 = 30 for klepon's five ingredients.
    int taken = 10 * int(d.completing.size()) - 20;
    EXPECT_EQ(text_of(game, box), std::to_string(taken));
    game.ask("click " + std::string(d.item));
    // Klepon's 30 falls to 25, while cenil's -10 stays, as its pot is gone.
    EXPECT_EQ(text_of(game, box), std::to_string(d.hidden_when_complete ? taken : taken - 5))
        << "a hidden distractor takes no tap";
  }
}

// This step shows its arrow from the click itself, unlike the watched steps, so no frame is asked
// for between the click and the checks.
TEST(CenilKlepon, CenilsBowlShowsTheArrowAtOnceAndThePotGoesWithIt) {
  play::Session game;
  open_step(game, "masak cenil", 1);
  EXPECT_TRUE(game.visible("panci"));
  game.ask("click baskom");
  EXPECT_TRUE(game.visible("p1")) << "no tick needed: the take shows it";
  EXPECT_FALSE(game.visible("panci"));
  EXPECT_TRUE(game.visible("baskom1"));
  game.ask("click p1");
  EXPECT_EQ(where(game), "masak cenil/2");
}

// ---- knobs ------------------------------------------------------------------------------------

struct KnobCase {
  const char* scene;
  int step;
  const char* knob;
  const char* flame;
  // True when the knob lights the flame, false when it puts it out.
  bool flame_shown_after;
  // The frame the knob rests on once turned; klepon's last knob ends on frame 1, so it must enter
  // on another.
  int frame_after;
  int points_each;  // 0: a silent knob
};

// Both games' last steps turn the flame off, and the other rows turn it on.
const KnobCase kKnobs[] = {
    {"masak cenil", 5, "ons", "api1", true, 2, 10},
    {"masak cenil", 6, "ons", "api1", true, 2, 10},
    {"masak cenil", 7, "onstt", "api2", false, 2, 5},
    {"masak klepon", 4, "ons", "api1", true, 2, 10},
    {"masak klepon", 6, "onst", "apis", false, 1, 0},
};

// The flame and the knob are read before and after three clicks, while the points and sounds must
// count every click.
TEST(CenilKlepon, KnobsScoreAgainOnEveryClickAndTurnOnlyOnce) {
  for (const KnobCase& k : kKnobs) {
    SCOPED_TRACE(std::string(k.scene) + "/" + std::to_string(k.step) + " " + k.knob);
    std::string box = std::string("scorebox") + (std::string(k.scene).substr(6));
    play::Session game;
    open_step(game, k.scene, k.step);
    game.ask("frames 2");
    // Without these two checks a knob that did nothing would pass wherever the entry already
    // showed the final state.
    EXPECT_NE(game.visible(k.flame), k.flame_shown_after) << "the flame stands the other way on entry";
    EXPECT_NE(frame_of(game, k.knob), k.frame_after) << "and so does the knob";
    for (int i = 0; i < 3; ++i) game.ask("click " + std::string(k.knob));
    game.ask("frames 2");
    EXPECT_EQ(game.visible(k.flame), k.flame_shown_after);
    EXPECT_EQ(frame_of(game, k.knob), k.frame_after);
    EXPECT_TRUE(game.visible(k.knob)) << "a knob stays to be clicked again";
    if (k.points_each == 0) {
      // A silent knob leaves the score at its starting 0 and plays neither the right nor the wrong
      // sound.
      EXPECT_EQ(text_of(game, box), "0");
      EXPECT_EQ(count(game.sounds(), "benar:") + count(game.sounds(), "salah:"), 0) << "turned in silence";
    } else {
      // Three clicks at 10 give 30, and at 5 give 15.
      EXPECT_EQ(text_of(game, box), std::to_string(3 * k.points_each));
      EXPECT_EQ(count(game.sounds(), "benar:"), 3) << game.sounds();
    }
  }
}

// ---- klepon's first step and the stirring of both ---------------------------------------------

TEST(CenilKlepon, KleponsFirstArrowStandsFromTheStartAndTheBowlIsABonus) {
  // Plays the step with and without the bowl, since the arrow must lead on either way.
  for (bool bowl : {false, true}) {
    SCOPED_TRACE(bowl ? "with the bowl" : "without the bowl");
    play::Session game;
    open_step(game, "masak klepon", 1);
    EXPECT_TRUE(game.visible("p1"));
    EXPECT_FALSE(game.visible("baskom1"));
    if (bowl) game.ask("click baskom");
    game.ask("click p1");
    EXPECT_EQ(where(game), "masak klepon/2");
    // Read on step 2, so this also shows that the score is carried over from one step to the next.
    EXPECT_EQ(text_of(game, "scoreboxklepon"), bowl ? "10" : "0");
  }
}

struct Stirring {
  const char* scene;
  int step;
  const char* box;
};

// The dough starts on frame 1 and moves one frame for each of the first five strokes, ending on 6.
// Strokes beyond that change only the score.
TEST(CenilKlepon, FiveStrokesKneadTheDoughAndMoreOnlyScore) {
  for (Stirring s : {Stirring{"masak cenil", 3, "scoreboxcenil"}, Stirring{"masak klepon", 3, "scoreboxklepon"}}) {
    SCOPED_TRACE(s.scene);
    play::Session game;
    open_step(game, s.scene, s.step);
    EXPECT_TRUE(game.visible("panahmuter"));
    for (int i = 1; i <= 4; ++i) {
      stroke(game, "b1");
      // Strokes 1 to 4 give frames 2 to 5.
      EXPECT_EQ(frame_of(game, "adonan1"), i + 1);
      // The turning hint goes at the first stroke and must not come back.
      EXPECT_FALSE(game.visible("panahmuter"));
      EXPECT_FALSE(game.visible("p4"));
    }
    game.ask("click b1");  // a tap is a stroke too
    EXPECT_EQ(frame_of(game, "adonan1"), 6);
    EXPECT_TRUE(game.visible("p4"));
    // Two strokes beyond the five: the frame holds at 6 while they still score.
    stroke(game, "b1");
    stroke(game, "b1");
    EXPECT_EQ(frame_of(game, "adonan1"), 6);
    // Five strokes and two extra make seven, at 5 points each.
    EXPECT_EQ(text_of(game, s.box), "35");
    EXPECT_EQ(count(game.sounds(), "benar:"), 7);
  }
}

// ---- how the games end ----------------------------------------------------------------------

struct LastStep {
  const char* scene;
  int step;
  std::vector<std::string> completing;
  const char* won;
  // The screen reached when the clock runs out; in both games it comes straight after the winning
  // one.
  const char* timed_out;
};

// The completing clicks leave out the knob, which the last step does not wait for.
const LastStep kLast[] = {
    {"masak cenil", 7, {"cl1", "cl2", "cl3", "cl4", "cl5", "cl6"}, "masak cenil/8", "masak cenil/9"},
    {"masak klepon", 6, {"kpa", "kpb", "kpc", "kpd", "kpe"}, "masak klepon/7", "masak klepon/8"},
};

// Leaving by the finish arrow must end the countdown, or it would later pull the player from the
// winning screen to the timed out one.
TEST(CenilKlepon, TheFinishArrowStopsTheClockButNoSound) {
  for (const LastStep& l : kLast) {
    SCOPED_TRACE(l.scene);
    play::Session game;
    open_step(game, l.scene, l.step);
    for (const std::string& c : l.completing) game.ask("click " + c);
    // The watcher shows the arrow on a tick, so without this frame the click below would find it
    // hidden.
    game.ask("frames 1");
    game.ask("click p6");
    EXPECT_EQ(where(game), l.won);
    EXPECT_EQ(count(game.sounds(), "benar:"), int(l.completing.size())) << "the last benar plays on";
    EXPECT_NE(game.sounds().find("winning:0"), std::string::npos);
    EXPECT_NE(game.sounds().find("opening~"), std::string::npos) << "the title tune the driver jumped in with";
    // Twice the wait that runs the clock out in the next test, so a countdown still going would
    // have shown itself.
    game.ask("wait 200000");
    EXPECT_EQ(where(game), l.won) << "no countdown left to run out";
  }
}

// The counterpart of the test above: completing the step does not stop the clock, only pressing
// the arrow does.
TEST(CenilKlepon, WaitingWithTheFinishArrowShownStillRunsOutOfTime) {
  for (const LastStep& l : kLast) {
    SCOPED_TRACE(l.scene);
    play::Session game;
    open_step(game, l.scene, l.step);
    for (const std::string& c : l.completing) game.ask("click " + c);
    game.ask("frames 1");
    // Makes sure the step was complete before the wait, so that the time runs out with the arrow
    // on view.
    ASSERT_TRUE(game.visible("p6"));
    game.ask("wait 100000");
    EXPECT_EQ(where(game), l.timed_out);
    EXPECT_NE(game.sounds().find("timeout:"), std::string::npos);
    game.ask("click ulang1");
    EXPECT_EQ(where(game), std::string(l.scene) + "/1");
    // The bare word is the answer when no sound is left to list after it.
    EXPECT_EQ(game.sounds(), "sounds") << "retry stops every sound";
  }
}

}  // namespace

namespace {

// ---- the back control ------------------------------------------------------------------------

struct Watcher {
  const char* scene;
  int step;
  // The name the stage knows the watcher by. Cenil's do not follow the order of the steps: ce5
  // belongs to step 5, ce3 to step 6 and ce4 to step 7.
  const char* id;
};

TEST(CenilKlepon, TheBackControlStopsTheRunningWatcherAndTheClockButNoSound) {
  // Steps 1 and 3 of both games are absent, as their arrows come from a click or a stroke or stand
  // from the start.
  const Watcher watchers[] = {
      {"masak cenil", 2, "ce1"}, {"masak cenil", 4, "ce2"}, {"masak cenil", 5, "ce5"},  {"masak cenil", 6, "ce3"},
      {"masak cenil", 7, "ce4"}, {"masak klepon", 2, "k1"}, {"masak klepon", 4, "k2"}, {"masak klepon", 5, "k3"},
      {"masak klepon", 6, "k4"},
  };
  for (const Watcher& w : watchers) {
    SCOPED_TRACE(std::string(w.scene) + "/" + std::to_string(w.step));
    play::Session game;
    open_step(game, w.scene, w.step);
    // Checked before leaving, or a watcher that never started would pass as one that was stopped.
    ASSERT_TRUE(game.stage().watcher_running(w.id));
    game.ask("click backgb");
    EXPECT_EQ(where(game), "game/1");
    EXPECT_FALSE(game.stage().watcher_running(w.id));
    EXPECT_NE(game.sounds().find("opening~"), std::string::npos) << "sounds are left playing";
    // Long enough for the clock to have run out, which would have moved the player away from the
    // menu.
    game.ask("wait 200000");
    EXPECT_EQ(where(game), "game/1") << "no countdown left to run out";
  }
}

}  // namespace
