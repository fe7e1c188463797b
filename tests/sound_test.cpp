// SPDX-License-Identifier: GPL-3.0-or-later
// Loops, one-shots and stopping every sound, on the headless platform's
// virtual clock, where sounds last as long as the real assets.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "tests/play.h"

namespace {

using platform::HeadlessPlatform;

// The references below are bound from game in declaration order, so game must stay the first
// member. Virtual time moves only when a test advances it, which makes every position exact to the
// millisecond.
struct SoundTest : ::testing::Test {
  play::Session game;  // starts on the title screen, whose music loops
  shell::SoundService& sounds = game.driver.game().sounds();
  HeadlessPlatform& headless = game.driver.platform();
  const long long opening = HeadlessPlatform::sound_length("opening");
};

TEST_F(SoundTest, LoopRestartsFromItsBeginningWhenItEnds) {
  ASSERT_GT(opening, 1000);
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
  headless.advance(opening - 1);
  EXPECT_EQ(game.sounds(), "sounds opening~:" + std::to_string(opening - 1));
  // The position alone can't tell a restart from a rewind, so the playback's id is kept to compare
  // after the loop's end.
  int first = headless.sounding().at(0).id;
  headless.advance(1);
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
  EXPECT_NE(headless.sounding().at(0).id, first) << "a new playback from the start";
  // One advance may cross several ends: three whole rounds pass and the 250 ms left over count
  // into the fourth.
  headless.advance(3 * opening + 250);
  EXPECT_EQ(game.sounds(), "sounds opening~:250");
}

TEST_F(SoundTest, LoopPlaysWhatItsFieldHoldsWhenItRestarts) {
  shell::Loop& title = game.driver.game().state().mySound1a;
  // Changes only what the field holds; the new name is heard once the running playback reaches its
  // end.
  title.create("winning");  // a script replaced the object meanwhile
  headless.advance(opening);
  EXPECT_EQ(game.sounds(), "sounds winning~:0");
}

TEST_F(SoundTest, StopEverySoundEndsLoopsAndOneShotsForGood) {
  sounds.play({"benar"});
  headless.advance(100);
  sounds.play({"timeout"});
  EXPECT_EQ(game.sounds(), "sounds opening~:100 benar:100 timeout:0");
  sounds.stop_every_sound();
  EXPECT_EQ(game.sounds(), "sounds");
  // Ten lengths of the loop, ample time for a pending restart to show itself.
  headless.advance(10 * opening);
  EXPECT_EQ(game.sounds(), "sounds") << "a stopped loop never starts again";
}

TEST_F(SoundTest, QuickOneShotsOverlapAndEachEndsOnItsOwn) {
  const long long benar = HeadlessPlatform::sound_length("benar");
  sounds.play({"benar"});
  headless.advance(40);
  sounds.play({"benar"});
  EXPECT_EQ(game.sounds(), "sounds opening~:40 benar:40 benar:0");
  // The first has now played 40 + (benar - 40), its full length, and is gone; the second, started
  // 40 ms later, still has 40 ms left.
  headless.advance(benar - 40);
  EXPECT_EQ(game.sounds(), "sounds opening~:" + std::to_string(benar) + " benar:" + std::to_string(benar - 40));
  headless.advance(40);
  EXPECT_EQ(game.sounds(), "sounds opening~:" + std::to_string(benar + 40));
}

TEST_F(SoundTest, EmptySoundObjectPlaysNothing) {
  // An empty sound yields 0 in place of a playback id, and the title loop goes on undisturbed.
  EXPECT_EQ(sounds.play({}), 0);
  game.driver.game().state().quiz[0].timeout = {};
  EXPECT_EQ(sounds.play(game.driver.game().state().quiz[0].timeout), 0);
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
}

}  // namespace
