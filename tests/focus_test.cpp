// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's focus on a small screen: which controls it visits and in
// what order, wrapping, pressing the focused control (a click, a stroke on a
// drag tool), a screen change, a focused control that goes; and the marks
// that wrong taps leave for a while.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/stage.h"
#include "tests/fixture.h"

using shell::Event;
using shell::Stage;

namespace {

const char* kSymbols = R"(
  cover:
    frames: 1
    layers:
      - picture: box
)";

// Rows that are not quite level, controls that cannot be reached, a control
// half under a cover and a drag tool.
const char* kMenu = R"(
  - {name: a, symbol: button, at: [400, 10], screens: [1, 2]}
  - {name: b, symbol: button, at: [100, 20], screens: 1}
  - {name: c, symbol: button, at: [250, 200], screens: 1}
  - {name: d, symbol: button, at: [50, 210], screens: 1}
  - {name: e, symbol: button, at: [700, 205], screens: 1}
  - {name: plain, symbol: button, at: [900, 10], screens: 1}
  - {name: hid, symbol: button, at: [900, 200], screens: 1}
  - {name: under, symbol: button, at: [600, 400], screens: 1}
  - {name: lid, symbol: cover, at: [600, 400], screens: 1}
  - {name: half, symbol: button, at: [600, 500], screens: 1}
  - {name: halflid, symbol: cover, at: [550, 500], screens: 1}
  - {name: far, symbol: button, at: [1300, 100], screens: 1}
  - {name: tool, symbol: button, at: [300, 600], screens: 1}
)";

struct FocusTest : ::testing::Test {
  shell::Library lib = fixture::library({{"menu", kMenu}}, kSymbols);
  Stage stage{lib};
  std::vector<std::string> log;
  double home_x = 0, home_y = 0;

  void SetUp() override {
    stage.set_entry_script(1, [this] {
      for (const char* n : {"a", "b", "c", "d", "e", "hid", "under", "half", "far"})
        stage.bind(n, Event::Click, note(std::string(n) + " click"));
      stage.hide("hid");
      // As the kitchens' tools do: back where the drag picked it up.
      stage.bind("tool", Event::Press, {"grab", [this] {
                                          log.push_back("tool press");
                                          shell::Element* tool = stage.find("tool");
                                          stage.start_drag(tool);
                                          home_x = tool->x(), home_y = tool->y();
                                        }});
      stage.bind("tool", Event::Release, {"drop", [this] {
                                            log.push_back("tool release");
                                            stage.stop_drag();
                                            stage.set_position(stage.find("tool"), home_x, home_y);
                                          }});
    });
    stage.set_entry_script(2, [this] { stage.bind("a", Event::Click, note("a click")); });
    stage.start();
  }
  shell::Action note(std::string what) {
    return {what, [this, what] { log.push_back(what); }};
  }
  std::vector<std::string> order() {
    std::vector<std::string> names;
    for (const shell::Element* e : stage.focus_order()) names.push_back(e->name());
    return names;
  }
  std::string focused() { return stage.focused() ? stage.focused()->name() : "none"; }
  void focus(const std::string& name) {
    for (std::size_t i = 0; i <= stage.focus_order().size() && focused() != name; ++i) stage.focus_next();
    ASSERT_EQ(focused(), name);
  }
};

const std::vector<std::string> kOrder = {"b", "a", "d", "c", "e", "half", "tool"};

TEST_F(FocusTest, VisitsTheReachableBoundControlsInReadingOrder) {
  EXPECT_EQ(order(), kOrder);
  // Showing a hidden control or binding a plain one adds it where it reads.
  stage.show("hid");
  stage.bind("plain", Event::Press, note("plain press"));
  EXPECT_EQ(order(), (std::vector<std::string>{"b", "a", "plain", "d", "c", "e", "hid", "half", "tool"}));
  // A control covered all over is left out; uncovered, it comes in.
  stage.hide("lid");
  EXPECT_EQ(order()[7], "under");
}

TEST_F(FocusTest, TabAndShiftTabWalkTheOrderAndWrapRound) {
  struct Case {
    const char* what;
    int forward, back;
    const char* lands;
  };
  const Case cases[] = {
      {"nothing pressed", 0, 0, "none"},
      {"the first Tab", 1, 0, "b"},
      {"the first Shift+Tab", 0, 1, "tool"},
      {"three Tabs", 3, 0, "d"},
      {"past the end", 8, 0, "b"},
      {"three Tabs, one back", 3, 1, "a"},
      {"back past the start", 1, 1, "tool"},
      {"on back from the end", 1, 2, "half"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage.go_to_screen(1);
    for (int i = 0; i < c.forward; ++i) stage.focus_next();
    for (int i = 0; i < c.back; ++i) stage.focus_previous();
    EXPECT_EQ(focused(), c.lands);
  }
}

TEST_F(FocusTest, PressingTheFocusedControlClicksItOnce) {
  stage.activate_focused();
  EXPECT_TRUE(log.empty()) << "nothing is focused yet";
  focus("c");
  stage.activate_focused();
  EXPECT_EQ(log, (std::vector<std::string>{"c click"}));
  focus("half");
  stage.activate_focused();
  EXPECT_EQ(log.back(), "half click");
}

TEST_F(FocusTest, PressingADragToolMakesOneStrokeInPlace) {
  stage.move(900, 650);  // the mouse rests elsewhere
  focus("tool");
  stage.activate_focused();
  EXPECT_EQ(log, (std::vector<std::string>{"tool press", "tool release"}));
  EXPECT_EQ(stage.dragged(), nullptr);
  EXPECT_EQ(stage.find("tool")->x(), 300);
  EXPECT_EQ(stage.find("tool")->y(), 600);
  // The mouse is where it was: what lies under it is lit as before.
  EXPECT_EQ(stage.pointer_x(), 900);
  EXPECT_EQ(stage.pointer_y(), 650);
  stage.move(350, 625);
  stage.activate_focused();
  EXPECT_EQ(stage.find("tool")->x(), 300);
  EXPECT_EQ(stage.find("tool")->y(), 600);
}

TEST_F(FocusTest, AScreenChangeClearsTheFocus) {
  focus("a");  // a continues onto screen 2
  unsigned long before = stage.revision();
  stage.go_to_screen(2);
  EXPECT_EQ(focused(), "none");
  stage.activate_focused();
  EXPECT_TRUE(log.empty());
  stage.focus_next();
  EXPECT_GT(stage.revision(), before);
  EXPECT_EQ(order(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(focused(), "a");
}

TEST_F(FocusTest, WhenTheFocusedControlGoesTheNextMoveStartsFromItsPlace) {
  struct Case {
    const char* gone;
    bool forward;
    const char* lands;
  };
  const Case cases[] = {{"c", true, "e"}, {"c", false, "d"}, {"b", false, "tool"}, {"tool", true, "b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gone) + (c.forward ? " then Tab" : " then Shift+Tab"));
    stage.go_to_screen(1);
    focus(c.gone);
    stage.hide(c.gone);
    EXPECT_EQ(focused(), "none") << "no ring round a hidden control";
    stage.activate_focused();
    EXPECT_TRUE(log.empty());
    c.forward ? stage.focus_next() : stage.focus_previous();
    EXPECT_EQ(focused(), c.lands);
    stage.show(c.gone);
  }
}

TEST_F(FocusTest, WrongMarksLastTheirTicksAndLeaveTheElementAsItWas) {
  shell::Element* a = stage.find("a");
  stage.mark_wrong(a);
  stage.mark_wrong("c");
  ASSERT_EQ(stage.wrong_marks().size(), 2u);
  stage.hide("c");
  EXPECT_EQ(stage.wrong_marks(), (std::vector<const shell::Element*>{a})) << "a hidden element shows no mark";
  for (int i = 1; i < Stage::kWrongMarkTicks; ++i) stage.tick();
  EXPECT_EQ(stage.wrong_marks().size(), 1u);
  // Marking again starts the mark afresh.
  stage.mark_wrong(a);
  for (int i = 1; i < Stage::kWrongMarkTicks; ++i) stage.tick();
  EXPECT_EQ(stage.wrong_marks().size(), 1u);
  unsigned long before = stage.revision();
  stage.tick();
  EXPECT_TRUE(stage.wrong_marks().empty());
  EXPECT_GT(stage.revision(), before) << "the mark's end is redrawn";
  EXPECT_TRUE(stage.is_shown("a"));
  stage.show("c");
  EXPECT_EQ(order(), kOrder) << "a marked element is still a control";
  // A screen change takes every mark away.
  stage.mark_wrong(a);
  stage.go_to_screen(2);
  EXPECT_TRUE(stage.wrong_marks().empty());
}

}  // namespace
