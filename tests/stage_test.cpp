// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline engine on small artworks: navigation, entry scripts,
// continuing elements, bindings, input, frame actions, ticks and watchers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/stage.h"
#include "tests/fixture.h"

using shell::Event;
using shell::Stage;

namespace {

// card swaps one control for another at the same spot when its frame changes. viewer is empty on
// frame 1 and holds a different card on frames 2 and 3, so moving its frame makes one card and
// drops the other.
const char* kSymbols = R"(
  card:
    frames: 2
    layers:
      - picture: box
      - {name: turn, symbol: button, at: [0, 100], frames: 1}
      - {name: back_page, symbol: button, at: [0, 100], frames: 2}
  spinner:
    frames: 4
    layers:
      - picture: box
      - {picture: box, at: [0, 60], frames: 2}
  viewer:
    frames: 3
    layers:
      - {name: card1, symbol: card, frames: 2}
      - {name: card2, symbol: card, frames: 3}
)";

// A pair in screens is a run with both ends included: keep exists on 1, 2 and 3. The runs overlap
// unevenly so that one navigation can continue some elements and drop others. lid lies exactly
// over keep, on screen 3 only.
const char* kMenu = R"(
  - {name: keep, symbol: button, at: [0, 0], screens: [1, 3]}
  - {name: only2, symbol: button, at: [300, 0], screens: 2}
  - {name: lid, symbol: button, at: [0, 0], screens: 3}
  - {name: spin, symbol: spinner, at: [600, 0], screens: [1, 4]}
  - {name: view, symbol: viewer, at: [0, 300], screens: 4}
  - {name: score, textbox: "7", at: [900, 0], size: [100, 40], screens: [1, 2]}
)";

// Shared set-up for the tests below: a menu scene and a lumpia scene, with log collecting the
// labels of the actions that ran. lib is declared before stage because stage is built from it. The
// stage is not started here, so a test can install entry scripts and frame actions before the
// first screen is entered.
struct StageTest : ::testing::Test {
  shell::Library lib = fixture::library({{"menu", kMenu}, {"lumpia", "  - {name: x, symbol: button}\n"}}, kSymbols,
                                        fixture::snack("lumpia", 1, 1));
  Stage stage{lib};
  std::vector<std::string> log;

  // The label is both what gets logged and what makes two actions count as the same when bound
  // twice.
  shell::Action note(std::string what) {
    return {what, [this, what] { log.push_back(what); }};
  }
  // Presses and releases at the middle of the element's box, so whatever lies on top at that point
  // gets the input. settle() comes last because an action may drop the very element that was
  // clicked. A failed ASSERT leaves this helper only; the calling test goes on.
  void click(const char* name) {
    const shell::Element* e = stage.find_quiet(name);
    ASSERT_NE(e, nullptr) << name;
    shell::Rect b = stage.box(*e);
    stage.press((b.l + b.r) / 2, (b.t + b.b) / 2);
    stage.release((b.l + b.r) / 2, (b.t + b.b) / 2);
    stage.settle();
  }
};

TEST_F(StageTest, StartsOnTheTitleScreenAndRests) {
  stage.start();
  EXPECT_EQ(shell::to_string(stage.screen()), "menu/1");
  // Ticks move clips and run watchers but do not turn the screen, however many pass.
  for (int i = 0; i < 500; ++i) stage.tick();
  EXPECT_EQ(stage.screen().global, 1);
  ASSERT_TRUE(stage.go_to_scene_screen("lumpia", 1));
  for (int i = 0; i < 100; ++i) stage.tick();
  EXPECT_EQ(shell::to_string(stage.screen()), "lumpia/1");
}

TEST_F(StageTest, EntryScriptRunsOnEveryEntryAndHidesAgain) {
  int entries = 0;
  stage.set_entry_script(2, [&] {
    ++entries;
    stage.hide("only2");
  });
  stage.start();
  stage.go_to_screen(2);
  EXPECT_FALSE(stage.is_shown("only2"));
  // only2 was dropped on leaving screen 2, so the second entry meets a new, visible one. The entry
  // script has to hide it again, whatever was shown before.
  stage.show("only2");
  stage.go_to_screen(1);
  stage.go_to_screen(2);
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(stage.is_shown("only2"));
  // Entering the screen shown once more is an entry too.
  stage.show("only2");
  stage.go_to_screen(2);
  EXPECT_EQ(entries, 3);
  EXPECT_FALSE(stage.is_shown("only2"));
}

TEST_F(StageTest, ContinuingElementKeepsItsStateOverItsRunAndIsNewAfterLeavingIt) {
  stage.start();
  shell::Element* keep = stage.find("keep");
  stage.hide(keep);
  stage.move_by(keep, 5, 7);
  stage.bind(keep, Event::Click, note("keep"));
  stage.set_text("score", "42");
  // score's run is screens 1 to 2, so the changed text is still there on 2. It is lost on 3, and
  // the score found at the end is a new one with its written "7".
  stage.go_to_screen(2);
  EXPECT_EQ(stage.find("score")->text(), "42");
  stage.go_to_screen(3);
  stage.go_to_screen(2);
  // Comparing pointers shows that it is the same object and not an equal copy; 1, 2, 3, 2 all lie
  // within keep's run.
  ASSERT_EQ(stage.find("keep"), keep) << "the same element continues";
  EXPECT_FALSE(keep->visible());
  EXPECT_EQ(stage.stage_x(*keep), 5);

  stage.go_to_screen(4);  // outside the run of keep
  EXPECT_EQ(stage.find_quiet("keep"), nullptr);
  stage.go_to_screen(1);
  // Frees the dropped keep, so the old pointer must not be used from here on.
  stage.settle();
  shell::Element* fresh = stage.find("keep");
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->visible());
  EXPECT_EQ(stage.stage_x(*fresh), 0);
  EXPECT_TRUE(fresh->bindings().empty()) << "bindings go with the dropped element";
  EXPECT_EQ(stage.find("score")->text(), "7");
}

TEST_F(StageTest, BindingTheSameActionAgainKeepsOneAndOthersRunInOrder) {
  stage.set_entry_script(1, [&] {
    // note() builds a new callable on each call, so the stage can recognise the repeat only by its
    // label. "first" is bound three times in all and "second" twice, yet one click logs each once,
    // and the last binding of "first" does not move it behind "second".
    stage.bind("keep", Event::Click, note("first"));
    stage.bind("keep", Event::Click, note("second"));
  });
  stage.start();
  stage.go_to_screen(2);
  stage.go_to_screen(1);  // keep continued: its entry binds both again
  stage.bind("keep", Event::Click, note("first"));
  click("keep");
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(StageTest, HiddenAndCoveredElementsTakeNoInput) {
  stage.start();
  stage.bind("keep", Event::Click, note("keep"));
  stage.hide("keep");
  stage.press(50, 25);
  stage.release(50, 25);
  EXPECT_TRUE(log.empty()) << "a hidden control cannot be clicked";

  stage.show("keep");
  stage.go_to_screen(3);  // lid lies over keep and has no binding of its own
  stage.press(50, 25);
  stage.release(50, 25);
  EXPECT_TRUE(log.empty()) << "the covering element takes the press";

  // With lid hidden the same point reaches keep, and the binding made on screen 1 still works
  // because keep continued to screen 3.
  stage.hide("lid");
  stage.press(50, 25);
  stage.release(50, 25);
  EXPECT_EQ(log, std::vector<std::string>{"keep"});
}

TEST_F(StageTest, ClickNeedsPressAndReleaseOnTheSameElement) {
  stage.start();
  stage.bind("keep", Event::Click, note("keep"));
  // Two half clicks: one pressed on keep and released elsewhere, one the other way round. The
  // second would log if a release on keep were enough by itself.
  stage.press(50, 25);
  stage.release(700, 500);
  stage.press(700, 500);
  stage.release(50, 25);
  EXPECT_TRUE(log.empty());
}

TEST_F(StageTest, FrameActionsRunOnPlayAndOnEveryFrameOperation) {
  std::vector<int> frames;
  // Runs on arriving at frame 3, whether by play, by a jump or by a step. The count goes to 1 with
  // the second tick, then to 2 with stop_on(3) and 3 with next_frame() from 2; previous_frame()
  // lands on 2 and adds nothing.
  stage.set_frame_action("spinner", 3, [&](shell::Element& c) { frames.push_back(c.frame()); });
  stage.start();
  shell::Element* spin = stage.find("spin");
  ASSERT_TRUE(spin->playing()) << "a new clip plays";
  stage.tick();  // 2
  EXPECT_TRUE(frames.empty());
  stage.tick();  // 3
  EXPECT_EQ(frames.size(), 1u);
  stage.tick();  // 4
  // Playing wraps from the last frame to the first, while stepping by hand stops at either end, as
  // the checks below show.
  stage.tick();  // back to 1
  EXPECT_EQ(spin->frame(), 1);

  stage.stop_on(spin, 3);
  stage.previous_frame(spin);
  stage.next_frame(spin);
  EXPECT_EQ(frames.size(), 3u);
  EXPECT_FALSE(spin->playing());
  stage.tick();
  EXPECT_EQ(spin->frame(), 3) << "a stopped clip rests";

  stage.stop_on(spin, 4);
  stage.next_frame(spin);  // on the last frame nothing changes
  EXPECT_EQ(spin->frame(), 4);
  stage.stop_on(spin, 1);
  stage.previous_frame(spin);  // on frame 1 nothing changes
  EXPECT_EQ(spin->frame(), 1);
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(StageTest, NestedClipsRunTheirFrameOneActionWhenCreated) {
  // Like a recipe card: frame 1 stops and binds its page control.
  stage.set_frame_action("card", 1, [&](shell::Element& card) {
    // This sets the frame whose action is already running, so the stage must not run the action
    // again for it, or the two would call each other without end.
    stage.stop_on(&card, 1);
    // The card's children have to exist before its frame action runs, or there would be no control
    // to bind. The search is limited to this card because each card has a turn of its own. The
    // binding may hold a reference to the card since it sits on the card's own child and goes with
    // it.
    stage.bind(stage.find_in(card, "turn"), Event::Click,
               {"next page", [this, &card] { stage.next_frame(&card); }});
  });
  stage.set_entry_script(4, [&] {
    stage.bind("view", Event::Click, note("view"));
  });
  stage.start();
  stage.go_to_screen(4);
  shell::Element* view = stage.find("view");
  // viewer has no card on frame 1, so card1 is made here and its frame action runs within this
  // call, without a tick.
  stage.stop_on(view, 2);
  shell::Element* card = stage.find("card1");
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->playing());
  EXPECT_EQ(card->frame(), 1);
  // The click moves the card to frame 2, which drops turn while turn's own action is still
  // running; it is freed only by the settle() at the end of click().
  click("turn");  // searched through nested clips
  EXPECT_EQ(card->frame(), 2);
  EXPECT_EQ(stage.find_quiet("turn"), nullptr) << "page 1's control is gone on page 2";
  EXPECT_NE(stage.find_quiet("back_page"), nullptr);
  EXPECT_TRUE(log.empty()) << "the nested control took the click, not the viewer";

  stage.stop_on(view, 3);  // another card; the first is dropped
  // Read before any settle(), while the dropped card is still in memory.
  EXPECT_FALSE(card->alive());
  EXPECT_EQ(stage.find("card2")->frame(), 1);
}

TEST_F(StageTest, ClickOnABoundClipsContentReachesTheClip) {
  stage.start();
  stage.go_to_screen(4);
  stage.stop_on("view", 2);
  stage.bind("view", Event::Click, note("view"));
  // The card's box starts at (0, 300), so the point pressed is (10, 310): on the picture, which
  // ends at y 350, and clear of the control, which starts at y 400. Neither picture nor card has a
  // binding, so the click passes up to view, the clip that contains them. lid was different: it
  // covers keep but does not contain it.
  shell::Rect b = stage.box(*stage.find("card1"));
  stage.press(b.l + 10, b.t + 10);  // the card's picture, not its control
  stage.release(b.l + 10, b.t + 10);
  EXPECT_EQ(log, std::vector<std::string>{"view"});
}

TEST_F(StageTest, ActionThatNavigatesThenSetsAFrameActsOnTheTargetsClip) {
  stage.set_entry_script(1, [&] {
    stage.bind("keep", Event::Click, {"open", [this] {
                 // keep's run ends at screen 3, so this drops the element whose action is running.
                 // view has to exist as soon as the call returns, because the next line looks it
                 // up by name.
                 stage.go_to_screen(4);
                 stage.stop_on("view", 3);
               }});
  });
  stage.start();
  click("keep");
  EXPECT_EQ(stage.screen().global, 4);
  EXPECT_EQ(stage.find("view")->frame(), 3);
  EXPECT_FALSE(stage.find("view")->playing());
}

TEST_F(StageTest, GoToScreenStaysInTheSceneShown) {
  stage.start();
  ASSERT_TRUE(stage.go_to_scene_screen("lumpia", 5));
  // The number counts within the scene shown, while global counts across scenes: lumpia/3 is 16,
  // so lumpia/1 is 14.
  stage.go_to_screen(3);
  EXPECT_EQ(shell::to_string(stage.screen()), "lumpia/3");
  EXPECT_EQ(stage.screen().global, 16);
  // lumpia ends at screen 5 and numbering starts at 1, so 6 and 0 are refused, as is a scene the
  // library does not have.
  EXPECT_FALSE(stage.go_to_scene_screen("lumpia", 6));
  EXPECT_FALSE(stage.go_to_scene_screen("menu", 0));
  EXPECT_FALSE(stage.go_to_scene_screen("masak", 1));
  EXPECT_EQ(stage.screen().global, 16) << "a refused navigation changes nothing";
}

TEST_F(StageTest, TickAdvancesClipsBeforeWatchersAndWatchersRunInStartOrder) {
  stage.start();
  shell::Element* spin = stage.find("spin");
  std::vector<std::string> seen;
  // Started before "a", so that the order seen can't come from sorting by name.
  stage.start_watcher("b", [&] { seen.push_back("b@" + std::to_string(spin->frame())); });
  stage.start_watcher("a", [&] {
    seen.push_back("a@" + std::to_string(spin->frame()));
    stage.stop_watcher("a");
    stage.stop_watcher("c");  // stopped before its turn: does not run
  });
  stage.start_watcher("c", [&] { seen.push_back("c"); });
  // spin moves from 1 to 2 before the watchers look, giving b@2 and a@2; "a" then stops itself and
  // "c". On the second tick only "b" is left, and it sees frame 3.
  stage.tick();
  stage.tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"b@2", "a@2", "b@3"}));
  EXPECT_TRUE(stage.watcher_running("b"));
  EXPECT_FALSE(stage.watcher_running("a"));
}

TEST_F(StageTest, WatcherThatNavigatesLeavesTheStageConsistent) {
  stage.start();
  stage.start_watcher("win", [&] {
    if (!stage.is_shown("only2")) return;
    // Navigating from inside a tick replaces the screen's elements while watchers are being run.
    // The watcher itself was started on screen 1 and outlives navigation, which is why it has to
    // stop itself.
    stage.go_to_screen(4);
    stage.stop_watcher("win");
  });
  stage.go_to_screen(2);
  stage.hide("only2");
  // only2 is hidden, so the watcher looks, returns early and stays running for the next tick.
  stage.tick();
  EXPECT_EQ(stage.screen().global, 2);
  stage.show("only2");
  EXPECT_EQ(stage.screen().global, 2) << "the watcher decides on the tick, not at once";
  stage.tick();
  stage.settle();
  EXPECT_EQ(stage.screen().global, 4);
  EXPECT_FALSE(stage.watcher_running("win"));
}

TEST_F(StageTest, DraggedElementFollowsThePointerAndTheReleaseReachesIt) {
  stage.start();
  shell::Element* keep = stage.find("keep");
  stage.bind(keep, Event::Press, {"grab", [&] { stage.start_drag(keep); }});
  // The drag has to end before the element is put back, and the last move below shows that the
  // pointer no longer carries it.
  stage.bind(keep, Event::Release, {"drop", [&] {
               log.push_back("drop");
               stage.stop_drag();
               stage.set_position(keep, 0, 0);
             }});
  stage.press(20, 10);
  EXPECT_EQ(stage.stage_x(*keep), 20) << "the registration point goes under the pointer";
  stage.move(400, 300);
  stage.move(800, 600);
  EXPECT_EQ(stage.stage_x(*keep), 800);
  EXPECT_EQ(stage.stage_y(*keep), 600);
  // Sent at (800, 600), far from where keep was pressed; the action still runs because keep came
  // along with the pointer.
  stage.release(800, 600);
  EXPECT_EQ(log, std::vector<std::string>{"drop"});
  EXPECT_EQ(stage.stage_x(*keep), 0);
  stage.move(100, 100);
  EXPECT_EQ(stage.stage_x(*keep), 0) << "released tools stay put";
}

TEST_F(StageTest, DragEndsQuietlyWhenTheToolIsDropped) {
  stage.start();
  shell::Element* spin = stage.find("spin");  // box at 600,0
  stage.bind(spin, Event::Press, {"grab", [&] { stage.start_drag(spin); }});
  stage.bind(spin, Event::Release, note("drop"));
  stage.press(650, 20);
  ASSERT_NE(stage.dragged(), nullptr);
  ASSERT_TRUE(stage.go_to_scene_screen("lumpia", 1));
  // Frees spin while the pointer is still down. The move and release that follow must reach
  // neither the element nor its "drop" action, and the drag must be over.
  stage.settle();
  stage.move(100, 100);
  stage.release(100, 100);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(stage.dragged(), nullptr);
}

TEST_F(StageTest, StepsNamingMissingElementsDoNothing) {
  stage.start();
  // The revision counts changes to the picture, so if it stays the same none of the steps below
  // touched anything drawn.
  unsigned long before = stage.revision();
  stage.hide("ghost");
  stage.show("ghost");
  stage.stop_on("ghost", 2);
  stage.play_from("keep", 2);  // a control is no clip
  stage.set_text("keep", "x");  // nor a text box
  stage.bind("ghost", Event::Click, note("ghost"));
  stage.move_by("ghost", 1, 1);
  EXPECT_FALSE(stage.is_shown("ghost"));
  EXPECT_EQ(stage.revision(), before);
  EXPECT_EQ(stage.screen().global, 1);
  EXPECT_FALSE(stage.missing_names().empty());
  // A name that was not found is recorded with the screen it was looked for on; hide("ghost") made
  // the first entry.
  EXPECT_EQ(stage.missing_names().front(), "menu/1 ghost");
}

TEST_F(StageTest, OnlyVisibleChangesAskForARedraw) {
  stage.start();
  unsigned long before = stage.revision();
  stage.tick();  // spin plays, in view
  EXPECT_GT(stage.revision(), before);
  stage.hide("spin");
  // Taken again after hide(), since hiding a visible clip changes the picture itself. Eight ticks
  // are two full rounds of the spinner, including frame 2 with its extra box.
  before = stage.revision();
  for (int i = 0; i < 8; ++i) stage.tick();
  EXPECT_EQ(stage.revision(), before) << "a hidden clip plays on without redraws";
  EXPECT_TRUE(stage.find("spin")->playing());
}

TEST_F(StageTest, HitBoxFollowsWhatTheElementShows) {
  stage.start();
  stage.go_to_screen(4);
  shell::Element* view = stage.find("view");
  stage.stop_on(view, 2);
  shell::Rect b = stage.box(*view);  // card picture 100x50 plus its control at y 100
  EXPECT_EQ(b.l, 0);
  EXPECT_EQ(b.t, 300);
  EXPECT_EQ(b.r, 100);
  EXPECT_EQ(b.b, 450);
  // Without turn, which spans y 400 to 450, only the card's picture counts, and that ends at 350.
  stage.hide(stage.find("turn"));
  EXPECT_EQ(stage.box(*view).b, 350) << "hidden content has no hit box";
}

// Whether the window may hold its ticks back: only while no tick would
// change what is drawn. Each case sets the title screen up, asks, and then
// ticks: when ticks were said to be unseen, no tick moves the revision.
TEST(StageTicks, AreUnseenOnlyWhileNothingOnViewMoves) {
  struct Fresh {
    shell::Library lib = fixture::library({{"menu", kMenu}}, kSymbols);
    Stage stage{lib};
  };
  struct Case {
    const char* what;
    std::function<void(Fresh&)> set_up;
    bool unseen;
  };
  const Case cases[] = {
      {"a clip plays on view", [](Fresh&) {}, false},
      {"the playing clip is hidden", [](Fresh& t) { t.stage.hide("spin"); }, true},
      {"the clip rests on view", [](Fresh& t) { t.stage.stop_on("spin", 2); }, true},
      {"a watcher runs", [](Fresh& t) {
         // spin is stopped here so that the watcher alone can be the reason ticks count as seen.
         // An empty watcher is enough, because what a watcher will do can't be told before it
         // runs.
         t.stage.stop_on("spin", 1);
         t.stage.start_watcher("w", [] {});
       }, false},
      {"a cross is shown", [](Fresh& t) {
         t.stage.stop_on("spin", 1);
         // Again with spin at rest, so that only the cross is left to keep the ticks from being
         // called unseen.
         t.stage.mark_wrong("keep");
       }, false},
      {"a hidden playing clip has frame scripts", [](Fresh& t) {
         // Hiding a clip is not enough when its symbol has frame actions: on the second tick the
         // hidden spin reaches frame 3 and shows itself.
         t.stage.set_frame_action("spinner", 3, [&t](shell::Element&) { t.stage.show("spin"); });
         t.stage.hide("spin");
       }, false},
      {"the clip inside a hidden clip plays", [](Fresh& t) {
         // spin's run goes on to screen 4, so it is stopped first; otherwise it would play in view
         // there. viewer and the cards it makes play on, but hidden along with it.
         t.stage.stop_on("spin", 1);
         t.stage.go_to_screen(4);
         t.stage.hide("view");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh t;
    t.stage.start();
    c.set_up(t);
    t.stage.settle();
    EXPECT_EQ(c.unseen, t.stage.ticks_unseen());
    // Read after the set-up, so that changes made by the case itself are not taken for changes
    // made by a tick.
    const unsigned long before = t.stage.revision();
    bool moved = false;
    for (int i = 0; i < 8; ++i) {
      t.stage.tick();
      moved = moved || t.stage.revision() != before;
    }
    // The promise is one-sided. When ticks are called unseen, none of the eight may move the
    // revision; when they are not, a change need not follow, since the empty watcher draws
    // nothing. A cross or a running watcher is then accepted as reason enough.
    if (c.unseen) EXPECT_FALSE(moved) << "a tick said to be unseen changed the picture";
    else EXPECT_TRUE(moved || !t.stage.wrong_marks().empty() || t.stage.watchers_running() > 0);
  }
}

}  // namespace
