// SPDX-License-Identifier: GPL-3.0-or-later
// Sound off and on: the title's switch and the game-wide toggle behind the M
// key. Silence changes nothing but what is heard: the same sounds start,
// loop and end, and the game goes the same way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/play.h"

namespace {

struct SoundSwitchTest : ::testing::Test {
  play::Session game;
  bool muted() { return game.driver.platform().muted(); }
  // The switch shows exactly one of its two faces, the one for the sound now.
  void expect_switch_shows(bool off) {
    EXPECT_EQ(game.visible("suara_nyala"), !off);
    EXPECT_EQ(game.visible("suara_mati"), off);
  }
};

TEST_F(SoundSwitchTest, StartsWithTheSoundOn) {
  EXPECT_FALSE(muted());
  expect_switch_shows(false);
}

TEST_F(SoundSwitchTest, EachWayOfSwitchingTurnsTheSoundOffThenOnAgain) {
  struct Way {
    const char* name;
    std::function<void(play::Session&, bool now_muted)> flip;
  };
  const std::vector<Way> ways{
      {"the switch", [](play::Session& s, bool now_muted) {
         EXPECT_EQ(s.ask(now_muted ? "click suara_mati" : "click suara_nyala"), "");
       }},
      // The M key: the window toggles the game's sound; the switch follows
      // on the next frame.
      {"the key", [](play::Session& s, bool) {
         s.driver.game().toggle_sound();
         s.ask("frames 1");
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    play::Session fresh;
    for (bool expect_off : {true, false, true}) {
      way.flip(fresh, !expect_off);
      EXPECT_EQ(fresh.driver.platform().muted(), expect_off);
      EXPECT_EQ(fresh.visible("suara_nyala"), !expect_off);
      EXPECT_EQ(fresh.visible("suara_mati"), expect_off);
      EXPECT_EQ(fresh.screen(), "menu/1 1");
    }
  }
}

TEST_F(SoundSwitchTest, SilentTitleMusicStillPlaysOnAndLoops) {
  game.ask("wait 1000");
  game.ask("click suara_nyala");
  ASSERT_TRUE(muted());
  EXPECT_EQ(game.sounds(), "sounds opening~:1000");
  long long opening = platform::HeadlessPlatform::sound_length("opening");
  game.ask("wait " + std::to_string(opening - 1000 + 120));
  EXPECT_EQ(game.sounds(), "sounds opening~:120");
  game.ask("click suara_mati");
  EXPECT_FALSE(muted());
  EXPECT_EQ(game.sounds(), "sounds opening~:120");
}

TEST_F(SoundSwitchTest, SilenceLastsThroughOtherScreensAndBack) {
  game.ask("click suara_nyala");
  game.ask("click bt_tentang");
  game.ask("wait 500");
  EXPECT_TRUE(muted());
  game.ask("click back");
  EXPECT_EQ(game.screen(), "menu/1 1");
  EXPECT_TRUE(muted());
  expect_switch_shows(true);
}

TEST_F(SoundSwitchTest, OpenExitDialogsShadeTakesTheSwitchsPress) {
  game.ask("click btn_keluar");
  for (const char* face : {"suara_nyala", "suara_mati"}) {
    SCOPED_TRACE(face);
    game.ask(std::string("click ") + face);
    EXPECT_FALSE(muted());
  }
  game.ask("click tidak");
  game.ask("click suara_nyala");
  EXPECT_TRUE(muted());
}

// The same path with the sound on and with it off from the start: every
// answer of the driver, sounds and screens alike, is the same.
TEST_F(SoundSwitchTest, SilentGameGoesTheSameWayAsAHeardOne) {
  const std::vector<std::string> path{
      "wait 700", "sounds", "click pilihgame", "screen", "sounds", "wait 300", "list",
      "click backk", "screen", "sounds", "wait 17000", "sounds", "click bt_tentang", "wait 2000",
      "sounds", "click back", "sounds"};
  play::Session heard, silent;
  silent.driver.game().toggle_sound();
  ASSERT_TRUE(silent.driver.platform().muted());
  for (const std::string& step : path) {
    SCOPED_TRACE(step);
    EXPECT_EQ(heard.ask(step), silent.ask(step));
  }
  EXPECT_TRUE(silent.driver.platform().muted());
  EXPECT_FALSE(heard.driver.platform().muted());
}

}  // namespace
