// SPDX-License-Identifier: GPL-3.0-or-later
// The stage's bookkeeping between ticks: elements found by name while the
// screen's elements come and go, and which clips a tick moves on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/stage.h"
#include "tests/fixture.h"

using shell::Element;
using shell::Stage;

namespace {

// holder is built so that its frames add and remove children: frame 1 holds dup and nested_spin,
// frame 2 keeps only inner. opener has no newborn on frame 1 and makes it on reaching frame 2, so
// the first tick creates a clip while clips are being moved on.
const char* kSymbols = R"(
  spinner:
    frames: 4
    layers:
      - picture: box
  holder:
    frames: 2
    layers:
      - {name: dup, symbol: button, frames: 1}
      - {name: inner, symbol: button}
      - {name: nested_spin, symbol: spinner, frames: 1}
  opener:
    frames: 3
    layers:
      - picture: box
      - {name: newborn, symbol: spinner, at: [0, 60], frames: [2, 3]}
)";

// In tree order: the holder (and what it holds), then "dup" of its own, ...
const char* kMenu = R"(
  - {name: holder, symbol: holder, screens: [1, 3]}
  - {name: dup, symbol: button, at: [300, 0], screens: [1, 2]}
  - {name: late, symbol: button, at: [500, 0], screens: 2}
  - {name: spin_a, symbol: spinner, at: [600, 0], screens: 1}
  - {name: spin_b, symbol: spinner, at: [700, 0], screens: 1}
  - {name: opener, symbol: opener, at: [900, 0], screens: 1}
)";

// Members are initialised in declaration order and stage is built from lib, so lib has to stay
// first.
struct Fresh {
  shell::Library lib = fixture::library({{"menu", kMenu}}, kSymbols);
  Stage stage{lib};
};

// "holder/dup" for the dup inside the holder, "/dup" for the screen's own,
// "" for none.
std::string where(const Element* e) {
  if (!e) return "";
  // A look-up that returns a dropped element fails here, even when its name and parent still read
  // as expected.
  EXPECT_TRUE(e->alive()) << e->name();
  // An element placed straight on a screen has no parent, which leaves the part before the slash
  // empty.
  return (e->parent() ? e->parent()->name() : std::string()) + "/" + e->name();
}

// What a walk over the whole tree finds first: the look-up's old way.
const Element* first_by_walk(const Stage& stage, const std::string& name) {
  for (const Element* e : stage.elements())
    if (e->name() == name) return e;
  return nullptr;
}

// Drops and remakes elements of the same name in different orders and compares each look-up with
// the table and with a plain walk over the tree. The hard case is holder's dup made again after
// the screen's own dup: it is the newer element but comes earlier in the tree, so it has to win.
TEST(StageIndex, FindsTheFirstOfANameInTreeOrderAsElementsComeAndGo) {
  struct Step {
    const char* what;
    std::function<void(Stage&)> act;
    const char* dup;  // where find("dup") lands
    const char* late;
    const char* dup_in_holder;  // where find_in(holder, "dup") lands
  };
  // The steps run on one stage and each starts from what the last one left, so their order
  // matters. On screen 3, for example, dup is missing altogether only because holder still rests
  // on frame 2 from the step before.
  const Step steps[] = {
      {"the title", [](Stage& s) { s.stop_on("holder", 1); }, "holder/dup", "", "holder/dup"},
      {"the holder's dup goes: the screen's own is next",
       [](Stage& s) { s.stop_on("holder", 2); }, "/dup", "", ""},
      {"made again after the screen's own, it still comes first",
       [](Stage& s) { s.stop_on("holder", 1); }, "holder/dup", "", "holder/dup"},
      {"a screen that keeps both and adds one",
       [](Stage& s) { s.go_to_screen(2); }, "holder/dup", "/late", "holder/dup"},
      {"with the holder's gone again, the screen's own",
       [](Stage& s) { s.stop_on("holder", 2); }, "/dup", "/late", ""},
      {"a screen without the screen's own", [](Stage& s) { s.go_to_screen(3); }, "", "", ""},
      {"and back on the holder's first frame",
       [](Stage& s) { s.stop_on("holder", 1); }, "holder/dup", "", "holder/dup"},
      {"a screen with neither", [](Stage& s) { s.go_to_screen(4); }, "", "", ""},
      {"the title again", [](Stage& s) { s.go_to_screen(1); s.stop_on("holder", 1); },
       "holder/dup", "", "holder/dup"},
  };
  Fresh t;
  Stage& stage = t.stage;
  stage.start();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(stage);
    stage.settle();  // frees what was dropped: a stale entry would now point at freed memory
    EXPECT_EQ(where(stage.find_quiet("dup")), step.dup);
    EXPECT_EQ(where(stage.find_quiet("late")), step.late);
    // holder's run ends at screen 3, so on screen 4 this is null and the scoped look-up counts as
    // "".
    Element* holder = stage.find_quiet("holder");
    EXPECT_EQ(holder ? where(stage.find_in(*holder, "dup")) : "", step.dup_in_holder);
    // Names without a column in the table are checked too, including ones that are absent: no tick
    // runs here, so opener stays on frame 1 and newborn should be null both ways.
    for (const char* name : {"holder", "dup", "inner", "late", "spin_a", "opener", "newborn"})
      EXPECT_EQ(stage.find_quiet(name), first_by_walk(stage, name)) << name;
  }
}

TEST(StageIndex, ADroppedScopeIsSearchedAsItWas) {
  Fresh t;
  t.stage.start();
  // Kept across the navigation on purpose. The pointer can be read only until settle(), so this
  // test must not call it.
  Element* holder = t.stage.find("holder");
  t.stage.go_to_screen(4);  // the holder is dropped but not yet freed
  ASSERT_FALSE(holder->alive());
  // The scoped look-up has to work on a dropped element's own children, while a look-up over the
  // stage must not return them.
  Element* dup = t.stage.find_in(*holder, "dup");
  ASSERT_NE(dup, nullptr);
  EXPECT_FALSE(dup->alive());
  EXPECT_EQ(dup->parent(), holder);
}

// How many times the named spinner reaches frame 2 in `ticks` ticks.
int laps(Fresh& t, const std::string& name, int ticks) {
  int reached = 0;
  // The action belongs to the symbol, so it fires for spin_a, spin_b and nested_spin alike;
  // comparing the name counts just the one asked for.
  t.stage.set_frame_action("spinner", 2, [&](Element& clip) { reached += clip.name() == name; });
  for (int i = 0; i < ticks; ++i) {
    t.stage.tick();
    t.stage.settle();
  }
  // The action holds references to this function's locals, so it has to be cleared before they go
  // out of scope.
  t.stage.set_frame_action("spinner", 2, {});
  return reached;
}

TEST(StageTicks, ClipsThatStopOrGoNoLongerTick) {
  struct Case {
    const char* what;
    const char* clip;
    std::function<void(Stage&)> act;
    // A spinner playing from frame 1 reaches frame 2 on ticks 1 and 5 of eight, hence 2; one that
    // rests or is gone gives 0.
    int laps_in_eight_ticks;
  };
  const Case cases[] = {
      {"playing, a spinner comes round twice", "spin_a", [](Stage&) {}, 2},
      {"hidden, it plays on", "spin_a", [](Stage& s) { s.hide("spin_a"); }, 2},
      {"stopped", "spin_a", [](Stage& s) { s.stop_on("spin_a", 3); }, 0},
      {"stepped on by hand", "spin_a", [](Stage& s) { s.next_frame("spin_a"); }, 0},
      {"stopped, then played again", "spin_a",
       [](Stage& s) { s.stop_on("spin_a", 1); s.play_from("spin_a", 1); }, 2},
      {"stopped on a neighbour leaves it playing", "spin_b", [](Stage& s) { s.stop_on("spin_a", 1); }, 2},
      {"its screen is left", "spin_a", [](Stage& s) { s.go_to_screen(2); }, 0},
      {"the clip that holds it moves to a frame without it", "nested_spin",
       [](Stage& s) { s.stop_on("holder", 2); }, 0},
      {"the clip that holds it rests, it plays on", "nested_spin",
       [](Stage& s) { s.stop_on("holder", 1); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh t;
    t.stage.start();
    // Left playing, holder would move to frame 2 on the first tick and drop nested_spin, so it is
    // stopped on the frame that has it.
    t.stage.stop_on("holder", 1);
    c.act(t.stage);
    t.stage.settle();
    // The action is installed inside laps(), after the case has acted, so the frame 2 that
    // next_frame() reaches by hand is not counted.
    EXPECT_EQ(laps(t, c.clip, 8), c.laps_in_eight_ticks);
  }
}

TEST(StageTicks, ADroppedClipHeldByAScriptStaysAsItWas) {
  Fresh t;
  t.stage.start();
  Element* spin = t.stage.find("spin_a");
  t.stage.tick();
  // spin_a exists on screen 1 only, so this drops it on frame 2. The next tick would take it to
  // frame 3 if it were still among the clips to move.
  t.stage.go_to_screen(2);
  t.stage.tick();  // before settle() the dropped clip is still in memory
  EXPECT_FALSE(spin->alive());
  EXPECT_EQ(spin->frame(), 2);
}

// Which clips a tick moves is settled when the tick begins, except that a clip stopped before its
// turn is skipped. spin_a comes before spin_b in the tree, so the cases cover starting and
// stopping both a clip whose turn is still to come and one that has already moved.
TEST(StageTicks, AClipStartedDuringATickWaitsForTheNext) {
  struct Case {
    const char* what;
    std::function<void(Fresh&)> set_up;
    const char* clip;
    int frame_after_one_tick, frame_after_two;
  };
  const Case cases[] = {
      {"started by a watcher", [](Fresh& t) {
         t.stage.stop_on("spin_b", 1);
         t.stage.start_watcher("start", [&t] {
           t.stage.play_from("spin_b", 1);
           // Without this the watcher would set spin_b back to frame 1 after the second tick had
           // moved it to 2.
           t.stage.stop_watcher("start");
         });
       }, "spin_b", 1, 2},
      {"started by a clip below it, on its way", [](Fresh& t) {
         t.stage.stop_on("spin_b", 1);
         // spin_a reaches frame 2 on the first tick and frame 3 on the second, so this starts
         // spin_b just once.
         t.stage.set_frame_action("spinner", 2, [&t](Element& c) {
           if (c.name() == "spin_a") t.stage.play_from("spin_b", 1);
         });
       }, "spin_b", 1, 2},
      {"stopped by a clip below it, on its way", [](Fresh& t) {
         t.stage.set_frame_action("spinner", 2, [&t](Element& c) {
           if (c.name() == "spin_a") t.stage.stop_on("spin_b", 1);
         });
       }, "spin_b", 1, 1},
      {"started by a clip above it", [](Fresh& t) {
         t.stage.stop_on("spin_a", 1);
         t.stage.set_frame_action("spinner", 2, [&t](Element& c) {
           if (c.name() == "spin_b") t.stage.play_from("spin_a", 1);
         });
       }, "spin_a", 1, 2},
      {"stopped by a clip above it, after it moved on", [](Fresh& t) {
         t.stage.set_frame_action("spinner", 2, [&t](Element& c) {
           // spin_a has already moved from 1 to 2 when spin_b's turn comes; the stop puts it back
           // on 1, where it rests.
           if (c.name() == "spin_b") t.stage.stop_on("spin_a", 1);
         });
       }, "spin_a", 1, 1},
      {"made by its holder's new frame", [](Fresh&) {}, "newborn", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh t;
    t.stage.start();
    c.set_up(t);
    t.stage.tick();
    t.stage.settle();
    // The pointer is used again after the second tick. For newborn that holds because opener is
    // then on frame 3, still within newborn's frames 2 to 3; a third tick would take opener back
    // to frame 1 and drop it.
    Element* clip = t.stage.find_quiet(c.clip);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frame(), c.frame_after_one_tick);
    t.stage.tick();
    t.stage.settle();
    EXPECT_EQ(clip->frame(), c.frame_after_two);
  }
}

TEST(StageTicks, ClipsAdvanceInTreeOrderWhicheverStartedFirst) {
  const std::vector<std::vector<std::string>> start_orders = {
      {"spin_a", "spin_b", "nested_spin"}, {"spin_b", "spin_a", "nested_spin"}, {"nested_spin", "spin_b", "spin_a"}};
  for (const auto& order : start_orders) {
    SCOPED_TRACE(order.front());
    Fresh t;
    t.stage.start();
    t.stage.stop_on("holder", 1);
    t.stage.stop_on("opener", 1);
    // New clips already play, so they are stopped first; the play_from() calls that follow are
    // then real starts, made in the order under test.
    for (const char* name : {"spin_a", "spin_b", "nested_spin"}) t.stage.stop_on(name, 1);
    for (const std::string& name : order) t.stage.play_from(name, 1);
    std::vector<std::string> moved;
    t.stage.set_frame_action("spinner", 2, [&](Element& c) { moved.push_back(c.name()); });
    // One tick takes the three from frame 1 to 2, so moved lists them in the order the tick
    // visited them. nested_spin leads because holder is the first element of the menu.
    t.stage.tick();
    EXPECT_EQ(moved, (std::vector<std::string>{"nested_spin", "spin_a", "spin_b"}));
  }
}

}  // namespace
