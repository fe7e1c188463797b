// SPDX-License-Identifier: GPL-3.0-or-later
// A playing clip asks for a redraw only when what it draws changes: frames
// that repeat a drawing (a pose held, a layer that ends where an identical
// one begins) move no revision.
#include <gtest/gtest.h>

#include <string>

#include "shell/stage.h"
#include "tests/fixture.h"

namespace {

struct Case {
  const char* what;
  std::string frames_1_and_2;  // the layers of a two-frame clip
  bool redraws;
};

TEST(Redraw, AClipMovingOnRedrawsOnlyWhenItsDrawingChanges) {
  const Case cases[] = {
      {"one picture over both frames", "      - picture: box\n", false},
      {"the same picture again, a layer of its own",
       "      - {picture: box, frames: 1}\n      - {picture: box, frames: 2}\n", false},
      {"a held pose in a nested clip",
       "      - {symbol: pose, frames: 1}\n      - {symbol: pose, frames: 2}\n", false},
      {"the picture moves", "      - {picture: box, frames: 1}\n      - {picture: box, at: [5, 0], frames: 2}\n",
       true},
      {"another picture", "      - {picture: box, frames: 1}\n      - {picture: sheet, frames: 2}\n", true},
      {"the picture fades", "      - {picture: box, frames: 1}\n      - {picture: box, opacity: 0.5, frames: 2}\n",
       true},
      {"the picture grows", "      - {picture: box, frames: 1}\n      - {picture: box, size: [120, 60], frames: 2}\n",
       true},
      {"one picture more", "      - picture: box\n      - {picture: box, at: [0, 60], frames: 2}\n", true},
      {"one picture fewer", "      - picture: box\n      - {picture: box, at: [0, 60], frames: 1}\n", true},
      {"another label", "      - {label: satu, size: [100, 40], frames: 1}\n      - {label: dua, size: [100, 40], frames: 2}\n",
       true},
      {"the nested clip shows another pose",
       "      - {symbol: pose, frames: 1}\n      - {symbol: other_pose, frames: 2}\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string symbols =
        "  pose:\n    layers:\n      - picture: box\n"
        "  other_pose:\n    layers:\n      - {picture: box, at: [0, 10]}\n"
        "  clip:\n    frames: 2\n    layers:\n" +
        c.frames_1_and_2;
    shell::Library library = fixture::library({{"menu", "  - {name: c, symbol: clip, screens: 1}\n"}}, symbols);
    shell::Stage stage(library);
    stage.start();
    ASSERT_NE(stage.find("c"), nullptr);
    ASSERT_EQ(stage.find("c")->frame(), 1);
    const unsigned long before = stage.revision();
    stage.tick();
    ASSERT_EQ(stage.find("c")->frame(), 2) << "the clip plays";
    EXPECT_EQ(stage.revision() != before, c.redraws);
    // And back round to frame 1: the same answer the other way.
    const unsigned long again = stage.revision();
    stage.tick();
    ASSERT_EQ(stage.find("c")->frame(), 1);
    EXPECT_EQ(stage.revision() != again, c.redraws);
  }
}

// What a frame's own rule changes is a change, however alike the frames draw.
TEST(Redraw, AFrameRuleThatHidesSomethingStillRedraws) {
  shell::Library library = fixture::library(
      {{"menu", "  - {name: c, symbol: clip, screens: 1}\n  - {name: b, symbol: button, at: [300, 0], screens: 1}\n"}},
      "  clip:\n    frames: 2\n    layers:\n      - picture: box\n");
  shell::Stage stage(library);
  stage.set_frame_action("clip", 2, [&](shell::Element&) { stage.hide("b"); });
  stage.start();
  const unsigned long before = stage.revision();
  stage.tick();
  EXPECT_FALSE(stage.is_shown("b"));
  EXPECT_GT(stage.revision(), before);
}

}  // namespace
