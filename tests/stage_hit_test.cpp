// SPDX-License-Identifier: GPL-3.0-or-later
// Hit tests and hit boxes while the screen changes under them: the stage
// keeps its boxes between looks and passes over clips that cannot hold the
// point, and must answer as a plain walk over the whole tree does, measuring
// every box afresh, whatever moved, hid, showed, came or went meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "artwork/built_in.h"
#include "shell/stage.h"
#include "tests/fixture.h"

using shell::Element;
using shell::Kind;
using shell::Rect;
using shell::Stage;

namespace {

// An element's content box, measured afresh: a picture's or a text's own
// (turned pictures by the upright box around them), a clip's the union of
// what its shown children cover.
Rect walked_box(const Element& e) {
  if (e.kind() != Kind::Control && e.kind() != Kind::Clip) {
    const shell::Placement& p = e.placement();
    if (p.rotation == 0) return {0, 0, p.w, p.h};
    double a = p.rotation * (std::numbers::pi / 180), c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    double hw = (p.w * c + p.h * s) / 2, hh = (p.w * s + p.h * c) / 2;
    return {p.w / 2 - hw, p.h / 2 - hh, p.w / 2 + hw, p.h / 2 + hh};
  }
  Rect r;
  for (const auto& c : e.children())
    if (c->visible()) r = r.united(walked_box(*c).moved(c->x(), c->y()));
  return r;
}

// The topmost shown named element under the point, found by looking at
// every element from the top down.
const Element* walked_hit(const Element& e, double ox, double oy, double x, double y,
                          const std::set<std::string>& through, bool root = true) {
  for (auto it = e.children().rbegin(); it != e.children().rend(); ++it) {
    const Element& c = **it;
    if (!c.visible() || through.count(c.name())) continue;
    if (c.kind() == Kind::Control || c.kind() == Kind::Clip) {
      if (const Element* found = walked_hit(c, ox + c.x(), oy + c.y(), x, y, through, false)) return found;
    } else if (c.addressable() && walked_box(c).moved(ox + c.x(), oy + c.y()).contains(x, y)) {
      return &c;
    }
  }
  if (!root && e.addressable() && walked_box(e).moved(ox, oy).contains(x, y)) return &e;
  return nullptr;
}

std::string label(const Element* e) { return e ? e->name() : std::string("(none)"); }

// Every box, and the hits on a grid over the stage and around every named
// element's box (its corners and edges, where a box that was kept too long
// shows first), as the walk has them. Returns how many points were tried.
int expect_as_walked(const Stage& stage, const std::set<std::string>& through, double step) {
  std::vector<std::pair<double, double>> points;
  for (double x = step / 2; x < shell::kStageUnitsWide; x += step)
    for (double y = step / 2; y < shell::kStageUnitsHigh; y += step) points.emplace_back(x, y);
  for (const Element* e : stage.elements()) {
    const Rect b = walked_box(*e).moved(stage.stage_x(*e), stage.stage_y(*e));
    const Rect kept = stage.box(*e);
    EXPECT_EQ(kept.l, b.l) << e->name();
    EXPECT_EQ(kept.t, b.t) << e->name();
    EXPECT_EQ(kept.r, b.r) << e->name();
    EXPECT_EQ(kept.b, b.b) << e->name();
    const double mx = (b.l + b.r) / 2, my = (b.t + b.b) / 2;
    for (double x : {b.l, std::nextafter(b.l, -1e300), mx, std::nextafter(b.r, -1e300), b.r})
      for (double y : {b.t, std::nextafter(b.t, -1e300), my, std::nextafter(b.b, -1e300), b.b})
        points.emplace_back(x, y);
  }
  int mismatches = 0;
  for (auto [x, y] : points) {
    const Element* want = walked_hit(stage.root(), 0, 0, x, y, through);
    const Element* got = stage.hit(x, y);
    if (got != want && ++mismatches <= 10)
      ADD_FAILURE() << "at " << x << ", " << y << ": " << label(got) << " where the walk finds " << label(want);
  }
  return int(points.size());
}

const char* kSymbols = R"(
  tile:
    frames: 3
    layers:
      - picture: box
      - {name: tile_text, textbox: "x", at: [10, 60], size: [80, 30], frames: [2, 3]}
      - {picture: box, at: [0, 100], frames: 3}
  panel:
    frames: 2
    layers:
      - {name: tile_a, symbol: tile}
      - {name: tile_b, symbol: tile, at: [150, 0], frames: 1}
      - {name: knob, symbol: button, at: [50, 20]}
      - picture: box
        at: [300, 0]
        keys: [{frame: 1, rotate: 30}]
  pointer:
    layers:
      - picture: box
)";

const char* kMenu = R"(
  - {name: panel, symbol: panel, at: [100, 100], screens: [1, 2]}
  - {name: cover, symbol: button, at: [160, 110], screens: 1}
  - {name: look, symbol: pointer, at: [120, 100], screens: [1, 2]}
  - {name: score, textbox: "7", at: [900, 0], size: [100, 40], screens: [1, 2]}
)";

TEST(StageHits, AnswerAsAWalkOverTheTreeWhileElementsMoveHideAndComeAndGo) {
  shell::Library lib = fixture::library({{"menu", kMenu}}, kSymbols);
  Stage stage(lib);
  std::set<std::string> through = {"look"};
  stage.let_taps_through("look");
  stage.start();
  stage.stop_on("tile_a", 1);
  stage.stop_on("tile_b", 1);
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"the screen as it starts", [] {}},
      {"the panel moves by odd amounts", [&] { stage.move_by("panel", 37.5, -12.25); }},
      {"a tile inside it hides", [&] { stage.hide("tile_a"); }},
      {"and shows again", [&] { stage.show("tile_a"); }},
      {"a tile gains children", [&] { stage.stop_on("tile_a", 3); }},
      {"a child of a tile moves", [&] { stage.move_by(stage.find_in(*stage.find("tile_a"), "tile_text"), 400, 0); }},
      {"a clip changes while the clip around it is hidden, then shows",
       [&] {
         stage.hide("panel");
         stage.stop_on("tile_a", 1);
         stage.move_by("knob", 0, 300);
         stage.show("panel");
       }},
      {"the panel moves on to a frame without one tile", [&] { stage.stop_on("panel", 2); }},
      {"a control is dragged off beyond the panel", [&] { stage.set_position(stage.find("knob"), 700, 500); }},
      {"a control lets taps through from now on",
       [&] {
         stage.let_taps_through("knob");
         through.insert("knob");
       }},
      {"the next screen: one control goes", [&] { stage.go_to_screen(2); }},
      {"the tiles play on for a few ticks",
       [&] {
         stage.play_from("tile_a", 1);
         for (int i = 0; i < 5; ++i) {
           stage.tick();
           stage.settle();
         }
       }},
      {"back to the first screen: what came back is new", [&] { stage.go_to_screen(1); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    stage.settle();
    expect_as_walked(stage, through, 10);
  }
}

// The game's own artwork, screen after screen, as drawn and after a round
// of changes on each.
TEST(StageHits, AnswerAsAWalkOnEveryScreenOfTheGame) {
  static const shell::Library lib = artwork::load_built_in();
  Stage stage(lib);
  const std::set<std::string> through = {"petunjuk"};
  stage.let_taps_through("petunjuk");
  stage.start();
  int points = 0;
  for (const shell::Scene& scene : lib.scenes.scenes()) {
    for (int n = 1; n <= scene.screens; ++n) {
      SCOPED_TRACE(scene.name + "/" + std::to_string(n));
      ASSERT_TRUE(stage.go_to_scene_screen(scene.name, n));
      stage.settle();
      points += expect_as_walked(stage, through, 40);
      std::vector<Element*> named = stage.elements();
      for (std::size_t i = 0; i < named.size(); ++i) {
        if (i % 3 == 1) stage.hide(named[i]);
        if (i % 5 == 2) stage.move_by(named[i], 13.25, -7.5);
      }
      for (int t = 0; t < 3; ++t) stage.tick();
      stage.settle();
      points += expect_as_walked(stage, through, 40);
    }
  }
  EXPECT_GT(points, 100000);  // every screen was looked at, with its elements
}

}  // namespace
