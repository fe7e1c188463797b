// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen, its exit dialog and the about screen, played headless.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/headless.h"
#include "tests/play.h"

namespace {

constexpr std::array<const char*, 4> kDialog{"bayangan", "kotak", "ya", "tidak"};

// The test framework builds a new fixture object for each test, so each one begins with its own
// session on the title and nothing carries over.
struct TitleTest : ::testing::Test {
  play::Session game;
  // Checks the dialog's elements one by one, so a dialog that is only half shown or half hidden
  // fails and names the element.
  void expect_dialog(bool open) {
    for (const char* name : kDialog) EXPECT_EQ(game.visible(name), open) << name;
  }
};

TEST_F(TitleTest, StartsClosedWithTheTitleMusic) {
  EXPECT_EQ(game.screen(), "menu/1 1");
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
  expect_dialog(false);
}

TEST_F(TitleTest, DialogOpensAndClosesWhileTheMusicPlaysOn) {
  game.ask("wait 1000");
  game.ask("click btn_keluar");
  expect_dialog(true);
  game.ask("wait 1000");
  game.ask("click tidak");
  expect_dialog(false);
  // Two waits of 1000 add up to 2000: the clicks take no time, and neither opening nor closing the
  // dialog restarts the music.
  EXPECT_EQ(game.sounds(), "sounds opening~:2000");
  game.ask("click btn_keluar");
  expect_dialog(true);
}

TEST_F(TitleTest, OpenDialogsShadeTakesEveryPressMeantForTheTitle) {
  for (const char* control : {"resep1", "pilihgame", "bt_tentang", "btn_keluar"}) {
    SCOPED_TRACE(control);
    game.ask("click btn_keluar");
    EXPECT_EQ(game.ask(std::string("click ") + control), "");
    EXPECT_EQ(game.screen(), "menu/1 1");
    expect_dialog(true);
    // Closes the dialog again so that the next control also starts from the bare title, where
    // btn_keluar can be pressed.
    game.ask("click tidak");
  }
}

TEST_F(TitleTest, TitleControlsGoOnWithTheMusic) {
  struct Case {
    const char* control;
    const char* screen;
  };
  for (Case c : {Case{"resep1", "menu/4 4"}, Case{"pilihgame", "menu/3 3"}, Case{"bt_tentang", "menu/2 2"}}) {
    SCOPED_TRACE(c.control);
    // A successful click leaves the title, so each control needs a session of its own rather than
    // the fixture's.
    play::Session fresh;
    // The wait makes the position tell: music restarted by the change of screen would read 0, not
    // 400.
    fresh.ask("wait 400");
    fresh.ask(std::string("click ") + c.control);
    EXPECT_EQ(fresh.screen(), c.screen);
    EXPECT_EQ(fresh.sounds(), "sounds opening~:400");
  }
}

TEST_F(TitleTest, AboutAndBackLeaveOneTitleMusicFromItsBeginning) {
  game.ask("wait 3000");
  game.ask("click bt_tentang");
  game.ask("wait 2000");
  EXPECT_EQ(game.sounds(), "sounds opening~:5000");
  game.ask("click back");
  EXPECT_EQ(game.screen(), "menu/1 1");
  // Going back starts the music over instead of keeping position 5000, and the single entry shows
  // that no second copy plays beside it.
  EXPECT_EQ(game.sounds(), "sounds opening~:0");
  expect_dialog(false);
  // The music loops on as before: one copy, restarted when it ends.
  long long opening = platform::HeadlessPlatform::sound_length("opening");
  // Waiting 100 past the sound's full length must bring the position round to 100.
  game.ask("wait " + std::to_string(opening + 100));
  EXPECT_EQ(game.sounds(), "sounds opening~:100");
}

TEST_F(TitleTest, YesEndsTheGameWithExitCodeZero) {
  game.ask("click btn_keluar");
  EXPECT_EQ(game.ask("click ya"), "exit 0");
  EXPECT_EQ(game.driver.exit_code(), 0);
  EXPECT_TRUE(game.driver.game().ended());
}

TEST_F(TitleTest, HiddenYesCannotBeClicked) {
  EXPECT_EQ(game.ask("click ya"), "");
  // No exit code at all, as opposed to the code 0 that a real press gives.
  EXPECT_EQ(game.driver.exit_code(), std::nullopt);
  EXPECT_EQ(game.screen(), "menu/1 1");
}

}  // namespace
