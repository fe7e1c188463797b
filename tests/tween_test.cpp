// SPDX-License-Identifier: GPL-3.0-or-later
// Keyed layers: the loader turns a layer's keys into one placement per frame,
// with the values of that frame filled in between the keys, and fails with
// the file and line of a bad key; a turned picture's hit box is the upright
// box around it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/stage.h"
#include "tests/fixture.h"

namespace {

// The placements a symbol's layers became, in order.
const std::vector<shell::Placement>& placements(const shell::Library& lib, const char* symbol) {
  // A missing symbol is recorded as a failure but does not stop the test, so a list must still be
  // returned. The reference points into the library, which the caller has to keep alive while
  // using it.
  const shell::Symbol* s = lib.symbol(symbol);
  EXPECT_NE(s, nullptr) << symbol;
  // Static because a reference to it is returned; a local list would be gone by the time the
  // caller reads it.
  static const std::vector<shell::Placement> none;
  return s ? s->placements : none;
}

// The placement of a keyed layer on one frame: exactly one of them covers it.
const shell::Placement& on_frame(const std::vector<shell::Placement>& ps, int frame) {
  // The search goes on after a match instead of returning at once, so that two placements covering
  // the same frame are noticed.
  const shell::Placement* found = nullptr;
  for (const shell::Placement& p : ps) {
    if (!p.covers(frame)) continue;
    EXPECT_EQ(found, nullptr) << "two placements on frame " << frame;
    found = &p;
  }
  EXPECT_NE(found, nullptr) << "no placement on frame " << frame;
  static const shell::Placement none;
  return found ? *found : none;
}

TEST(Tween, KeysBecomeOnePlacementPerFrameFilledInBetween) {
  // The keys at 4 and 8 lie inside the span 2 to 10, which leaves frames on both sides where no
  // key has been reached yet or none is left.
  shell::Library lib = fixture::library({}, R"(
  mover:
    frames: 10
    layers:
      - picture: box
        frames: [2, 10]
        keys:
          - {frame: 4, at: [0, 0], opacity: 0}
          - {frame: 8, at: [40, 20], opacity: 1}
)");
  const auto& ps = placements(lib, "mover");
  ASSERT_EQ(ps.size(), 9u);  // frames 2 to 10
  for (int f = 2; f <= 10; ++f) {
    // Indexing by f - 2 also checks that the placements are stored in frame order, starting with
    // the span's first frame.
    const shell::Placement& p = ps[size_t(f - 2)];
    EXPECT_EQ(p.first, f);
    // First and last are the same frame, so a stretch with unchanging values, such as frames 2 to
    // 4, is not merged into one placement.
    EXPECT_EQ(p.last, f);
    EXPECT_EQ(p.ref, "box");
    EXPECT_EQ(p.w, 100);  // no scale: the picture's own size
    EXPECT_EQ(p.h, 50);
    EXPECT_EQ(p.rotation, 0);
  }
  // Before the first key: the first key's values.
  for (int f : {2, 3, 4}) {
    EXPECT_EQ(on_frame(ps, f).x, 0) << f;
    EXPECT_EQ(on_frame(ps, f).opacity, 0) << f;
  }
  // Between the keys, linearly.
  EXPECT_DOUBLE_EQ(on_frame(ps, 5).x, 10);
  // Frame 5 is one of the four steps from key 4 to key 8, a quarter of the way: x is 40 / 4 = 10,
  // y is 20 / 4 = 5 and opacity is 0.25.
  EXPECT_DOUBLE_EQ(on_frame(ps, 5).y, 5);
  EXPECT_DOUBLE_EQ(on_frame(ps, 5).opacity, 0.25);
  EXPECT_DOUBLE_EQ(on_frame(ps, 6).x, 20);
  EXPECT_DOUBLE_EQ(on_frame(ps, 6).y, 10);
  EXPECT_DOUBLE_EQ(on_frame(ps, 6).opacity, 0.5);
  EXPECT_DOUBLE_EQ(on_frame(ps, 7).x, 30);
  // After the last key: the last key's values.
  for (int f : {8, 9, 10}) {
    EXPECT_EQ(on_frame(ps, f).x, 40) << f;
    EXPECT_EQ(on_frame(ps, f).y, 20) << f;
    EXPECT_EQ(on_frame(ps, f).opacity, 1) << f;
  }
  // Frame 1 belongs to the symbol but not to the layer's span. It is asked of the placement
  // directly, since on_frame would report a frame without a placement as a failure.
  EXPECT_FALSE(on_frame(ps, 2).covers(1));
}

TEST(Tween, LeftOutValuesComeFromTheKeyBeforeAndTheFirstFromTheLayer) {
  // Each key here leaves something out, so a value has to be carried over: from the layer for the
  // first key, from the key before for the others.
  shell::Library lib = fixture::library({}, R"(
  mover:
    frames: 5
    layers:
      - picture: box
        at: [10, 20]
        opacity: 0.5
        keys:
          - {frame: 1, rotate: 90}
          - {frame: 3, at: [30, 20]}
          - {frame: 5, opacity: 1, rotate: 0}
)");
  const auto& ps = placements(lib, "mover");
  ASSERT_EQ(ps.size(), 5u);
  // Frame 1: the layer's at and opacity, the key's rotation.
  EXPECT_EQ(on_frame(ps, 1).x, 10);
  EXPECT_EQ(on_frame(ps, 1).y, 20);
  EXPECT_EQ(on_frame(ps, 1).opacity, 0.5);
  EXPECT_EQ(on_frame(ps, 1).rotation, 90);
  // Frame 3 keeps the rotation and opacity of frame 1 and moves.
  EXPECT_DOUBLE_EQ(on_frame(ps, 2).x, 20);
  // Frame 2 lies between two keys that both stand at 90, the second by carrying it over, so the
  // rotation holds while x goes halfway from 10 to 30.
  EXPECT_EQ(on_frame(ps, 2).rotation, 90);
  EXPECT_EQ(on_frame(ps, 3).x, 30);
  EXPECT_EQ(on_frame(ps, 3).opacity, 0.5);
  EXPECT_EQ(on_frame(ps, 3).rotation, 90);
  // Frame 5 keeps the place of frame 3; opacity and rotation tween from it.
  EXPECT_DOUBLE_EQ(on_frame(ps, 4).opacity, 0.75);
  // Halfway from 90 at frame 3 to 0 at frame 5. The written 0 counts as a value of its own and is
  // not taken for one left out.
  EXPECT_DOUBLE_EQ(on_frame(ps, 4).rotation, 45);
  EXPECT_EQ(on_frame(ps, 4).x, 30);
  EXPECT_EQ(on_frame(ps, 5).x, 30);
  EXPECT_EQ(on_frame(ps, 5).y, 20);
  EXPECT_EQ(on_frame(ps, 5).opacity, 1);
  EXPECT_EQ(on_frame(ps, 5).rotation, 0);
  // A raster width of 0 goes with a picture whose size stays the same over its frames, even though
  // it moves, turns and fades.
  for (const shell::Placement& p : ps) EXPECT_EQ(p.raster_w, 0);  // one size throughout
}

TEST(Tween, ScaleKeepsThePicturesCentreAndSharesOneRasterSize) {
  // Three layers cover the cases of scaling: one that grows and shrinks, one with a size of its
  // own, and one whose scale is constant.
  shell::Library lib = fixture::library({}, R"(
  grow:
    frames: 4
    layers:
      - picture: box
        at: [100, 100]
        keys:
          - {frame: 1}
          - {frame: 3, scale: 2}
          - {frame: 4, scale: 0.5}
  sized:
    frames: 2
    layers:
      - picture: box
        size: [20, 10]
        keys:
          - {frame: 1}
          - {frame: 2, scale: 0.5}
  still:
    frames: 2
    layers:
      - picture: box
        keys:
          - {frame: 1, scale: 3}
)");
  const auto& ps = placements(lib, "grow");
  ASSERT_EQ(ps.size(), 4u);
  // Frame 2 is halfway between scales 1 and 2, hence 1.5. Keys 3 and 4 are neighbours, so the
  // scale drops from 2 to 0.5 with no frame in between.
  const double sizes[] = {1, 1.5, 2, 0.5};
  for (int f = 1; f <= 4; ++f) {
    const shell::Placement& p = on_frame(ps, f);
    double s = sizes[f - 1];
    EXPECT_DOUBLE_EQ(p.w, 100 * s) << f;
    EXPECT_DOUBLE_EQ(p.h, 50 * s) << f;
    // The unscaled picture is 100 x 50 with its corner at (100, 100), which puts its centre at
    // (150, 125). The corner has to move as the size changes to keep it there.
    EXPECT_DOUBLE_EQ(p.x + p.w / 2, 150) << f;  // the centre stays
    EXPECT_DOUBLE_EQ(p.y + p.h / 2, 125) << f;
    // The largest scale is 2, so the raster is 200 x 100 on all four frames, including the one
    // drawn at half size.
    EXPECT_EQ(p.raster_w, 200) << f;  // rasterised once, at the largest size
    EXPECT_EQ(p.raster_h, 100) << f;
  }
  // At scale 1.5 the picture is 150 x 75, so its corner is 150 - 75 = 75 across and 125 - 37.5 =
  // 87.5 down.
  EXPECT_DOUBLE_EQ(on_frame(ps, 2).x, 75);
  EXPECT_DOUBLE_EQ(on_frame(ps, 2).y, 87.5);

  // A placement's own size is what scales.
  const auto& sized = placements(lib, "sized");
  // The layer's size of 20 x 10 takes the place of the picture's 100 x 50, and without an at the
  // corner is at 0.
  EXPECT_EQ(on_frame(sized, 1).w, 20);
  EXPECT_EQ(on_frame(sized, 1).x, 0);
  EXPECT_EQ(on_frame(sized, 2).w, 10);
  EXPECT_EQ(on_frame(sized, 2).h, 5);
  // Half of the width lost, (20 - 10) / 2 = 5, goes to the left side; likewise (10 - 5) / 2 = 2.5
  // goes above.
  EXPECT_EQ(on_frame(sized, 2).x, 5);
  EXPECT_EQ(on_frame(sized, 2).y, 2.5);
  // This layer only shrinks, so the largest size is that of frame 1 and the raster stays 20 wide
  // although frame 2 is drawn 10 wide.
  EXPECT_EQ(on_frame(sized, 2).raster_w, 20);

  // A scale that never changes is just a size.
  for (const shell::Placement& p : placements(lib, "still")) {
    // Three times the picture's width of 100. As the size is the same on both frames, no shared
    // raster size is set.
    EXPECT_EQ(p.w, 300);
    EXPECT_EQ(p.raster_w, 0);
  }
}

TEST(Tween, SymbolAndTextLayersTweenTheirPlaceAndOpacity) {
  shell::Library lib = fixture::library({}, R"(
  slide:
    frames: 3
    layers:
      - symbol: button
        keys:
          - {frame: 1, at: [0, 0], opacity: 0}
          - {frame: 3, at: [100, -50], opacity: 1}
      - label: hi
        size: [80, 20]
        frames: [2, 3]
        keys: [{frame: 2, at: [0, 10]}, {frame: 3, at: [10, 10]}]
)");
  const auto& ps = placements(lib, "slide");
  // Three placements for the symbol layer, then two for the label on frames 2 and 3. They are
  // stored layer by layer, so index 1 is the symbol on frame 2 and index 4 is the label on frame
  // 3.
  ASSERT_EQ(ps.size(), 5u);
  EXPECT_EQ(ps[1].type, shell::PlacementType::Symbol);
  EXPECT_EQ(ps[1].ref, "button");
  EXPECT_EQ(ps[1].x, 50);
  // Halfway from 0 to -50: negative places tween like positive ones.
  EXPECT_EQ(ps[1].y, -25);
  EXPECT_EQ(ps[1].opacity, 0.5);
  // A symbol layer gives no size, and its placements keep a width of 0; the label below keeps the
  // 80 it was given.
  EXPECT_EQ(ps[1].w, 0);
  EXPECT_EQ(ps[4].type, shell::PlacementType::Label);
  EXPECT_EQ(ps[4].x, 10);
  EXPECT_EQ(ps[4].w, 80);
  EXPECT_EQ(ps[4].text, "hi");
}

TEST(Tween, TheStageShowsEachFramesPlacement) {
  // The element stands at (100, 0), so its box on the stage is that offset plus the place the
  // layer has on the current frame.
  shell::Library lib = fixture::library({{"menu", "  - {name: m, symbol: mover, at: [100, 0]}\n"}}, R"(
  mover:
    frames: 3
    layers:
      - picture: box
        keys: [{frame: 1, at: [0, 0]}, {frame: 3, at: [20, 40]}]
)");
  shell::Stage stage(lib);
  stage.start();
  const shell::Element* m = stage.find("m");
  ASSERT_NE(m, nullptr);
  // Starting the stage shows frame 1, where the layer is at 0, before any tick.
  EXPECT_EQ(stage.box(*m).l, 100);
  stage.tick();
  // One tick leads to frame 2, halfway between the keys: 100 + 10 across and 20 down. The element
  // found before the tick is still the one to ask.
  EXPECT_EQ(stage.box(*m).l, 110);
  EXPECT_EQ(stage.box(*m).t, 20);
  stage.tick();
  EXPECT_EQ(stage.box(*m).l, 120);
  // The bottom edge is the layer's y of 40 plus the picture's height of 50.
  EXPECT_EQ(stage.box(*m).b, 90);
  stage.tick();  // round again
  EXPECT_EQ(stage.box(*m).l, 100);
}

TEST(Tween, ATurnedPicturesHitBoxIsTheUprightBoxAroundIt) {
  // The box picture is 100 x 50; turned 90 degrees about its centre (50, 25)
  // it stands 50 wide and 100 high.
  shell::Library lib = fixture::library(
      {{"menu", "  - {name: turned, symbol: turned, at: [200, 200]}\n"
                "  - {name: slanted, symbol: slanted, at: [600, 200]}\n"}},
      R"(
  turned:
    layers:
      - picture: box
        keys: [{frame: 1, rotate: 90}]
  slanted:
    layers:
      - picture: box
        keys: [{frame: 1, rotate: -45}]
)");
  shell::Stage stage(lib);
  stage.start();
  const shell::Element* turned = stage.find("turned");
  ASSERT_NE(turned, nullptr);
  shell::Rect b = stage.box(*turned);
  // With the element at (200, 200) the centre is at (250, 225), so the turned box reaches 25 to
  // each side and 50 up and down. The small tolerance allows for rounding in the turn.
  EXPECT_NEAR(b.l, 225, 1e-9);
  EXPECT_NEAR(b.r, 275, 1e-9);
  EXPECT_NEAR(b.t, 175, 1e-9);
  EXPECT_NEAR(b.b, 275, 1e-9);
  EXPECT_EQ(stage.hit(250, 180), turned);  // above the upright picture, inside the turned one
  EXPECT_EQ(stage.hit(250, 270), turned);
  // At x = 290 the point is within the unturned 200 to 300 but beyond the turned box's right edge
  // at 275; the next point, at 210, misses on the left in the same way.
  EXPECT_EQ(stage.hit(290, 225), nullptr);  // inside the upright picture only
  EXPECT_EQ(stage.hit(210, 225), nullptr);

  // At 45 degrees both sides of the picture add the same share to width and height, so the box is
  // square: about 53.03 from the centre in each direction.
  const double half_w = 150 * std::sqrt(0.5) / 2;  // (100 + 50) / sqrt 2, halved
  shell::Rect s = stage.box(*stage.find("slanted"));
  // The centre is (600 + 50, 200 + 25) = (650, 225). The key turns by -45, and the box comes out
  // the same as for +45.
  EXPECT_NEAR(s.l, 650 - half_w, 1e-9);
  EXPECT_NEAR(s.r, 650 + half_w, 1e-9);
  EXPECT_NEAR(s.t, 225 - half_w, 1e-9);
  EXPECT_NEAR(s.b, 225 + half_w, 1e-9);
}

TEST(Tween, BadKeysFailWithTheFileAndLineAtFault) {
  struct Case {
    const char* what;
    std::string layer;  // a layer of a five-frame symbol, from line 9 of the symbol file
    // Only the beginning of the expected message, which lets some of the cases below leave off its
    // end.
    std::string message;
  };
  const std::string f = "symbols/fixture.yaml:";
  const Case cases[] = {
      {"a key outside the span", "      - {picture: box, frames: [2, 4], keys: [{frame: 5}]}\n",
       f + "9: frame 5 lies outside the layer's frames 2..4"},
      {"a key before the span", "      - picture: box\n        frames: [2, 4]\n        keys:\n          - {frame: 1}\n",
       f + "12: frame 1 lies outside the layer's frames 2..4"},
      {"keys out of order", "      - picture: box\n        keys:\n          - {frame: 3}\n          - {frame: 2}\n",
       f + "12: keys must go in increasing frame order"},
      {"two keys on one frame", "      - picture: box\n        keys:\n          - {frame: 3}\n          - {frame: 3}\n",
       f + "12: keys must go in increasing frame order"},
      {"an unknown key in a key", "      - picture: box\n        keys:\n          - {frame: 1, turn: 9}\n",
       f + "11: unknown key 'turn' in a key"},
      {"a key without a frame", "      - picture: box\n        keys:\n          - {at: [1, 2]}\n",
       f + "11: a key needs a frame"},
      {"a frame that is no whole number", "      - {picture: box, keys: [{frame: 1.5}]}\n",
       f + "9: frame must be a whole number"},
      {"opacity out of range", "      - picture: box\n        keys:\n          - {frame: 1}\n          - {frame: 2, opacity: 1.5}\n",
       f + "12: opacity must lie within 0..1"},
      {"a zero scale", "      - {picture: box, keys: [{frame: 1, scale: 0}]}\n", f + "9: scale must be above 0"},
      {"a negative scale", "      - {picture: box, keys: [{frame: 1, scale: -1}]}\n", f + "9: scale must be above 0"},
      {"a rotation that is no number", "      - {picture: box, keys: [{frame: 1, rotate: lots}]}\n",
       f + "9: rotate must be a number"},
      {"an at that is no pair", "      - {picture: box, keys: [{frame: 1, at: [1]}]}\n",
       f + "9: at must be a pair [a, b]"},
      {"keys that are no list", "      - {picture: box, keys: 3}\n", f + "9: keys must be a list"},
      {"no keys at all", "      - {picture: box, keys: []}\n", f + "9: keys must be a list"},
      {"a key that is no map", "      - {picture: box, keys: [3]}\n", f + "9: a key must be a map"},
      {"scale on a symbol layer", "      - symbol: button\n        keys:\n          - {frame: 1, scale: 2}\n",
       f + "11: 'scale' is for picture layers; a symbol layer tweens only at and opacity"},
      {"rotate on a symbol layer", "      - {symbol: button, keys: [{frame: 1, rotate: 2}]}\n",
       f + "9: 'rotate' is for picture layers; a symbol layer"},
      {"rotate on a label", "      - {label: hi, size: [10, 10], keys: [{frame: 1, rotate: 5}]}\n",
       f + "9: 'rotate' is for picture layers; a text tweens only at and opacity"},
      {"scale on a text box", "      - {name: t, textbox: hi, size: [10, 10], keys: [{frame: 1, scale: 2}]}\n",
       f + "9: 'scale' is for picture layers; a text"},
      {"a keyed layer with a name", "      - {name: n, symbol: button, keys: [{frame: 1}]}\n",
       f + "9: a keyed layer cannot carry a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      fixture::library({}, "  s:\n    frames: 5\n    layers:\n" + c.layer);
      // Reached only when the loader accepts the bad layer without throwing.
      ADD_FAILURE() << "loaded";
    } catch (const artwork::ArtworkError& e) {
      // Searching backwards from position 0 can match only at the very start, so this tests for a
      // prefix; a message with the right words after a different file or line fails.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }

  // Keys belong to symbols' timelines, not to a scene's screens.
  try {
    fixture::library({{"menu", "  - picture: box\n    keys: [{frame: 1}]\n"}});
    ADD_FAILURE() << "loaded";
  } catch (const artwork::ArtworkError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("scenes/menu.yaml:4: keys are for layers inside a symbol", 0), 0u)
        << e.what();
  }
}

}  // namespace
