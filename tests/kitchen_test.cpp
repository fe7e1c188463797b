// SPDX-License-Identifier: GPL-3.0-or-later
// The kitchens as data: their tables' checks, clip classes shared by several
// drawings, and what every kitchen's artwork must hold for its game to be
// playable and fair.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "cooking/cooking.h"
#include "platform/headless.h"
#include "shell/game.h"
#include "shell/scene_table.h"
#include "shell/snacks.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

// ---- a kitchen's table ------------------------------------------------------------------

// Seven steps, as masak bolu has; `first` is the first step's text.
std::string bolu_table(const std::string& first, const std::string& top = "snack: bolu\n") {
  std::string t = top + "steps:\n" + first;
  // A filler step hides its own arrow and names it as next, for example "{hide: [p2], next: p2}",
  // so that a fault under test can only come from `first` or `top`.
  for (int s = 2; s <= 7; ++s) t += "  - {hide: [p" + std::to_string(s) + "], next: p" + std::to_string(s) + "}\n";
  return t;
}

// bolu's folder with that table for its kitchen.
std::map<std::string, std::string> bolu_folder(const std::string& table) {
  auto files = fixture::snack("bolu", 1, 7);
  // Assigning through the map's key adds the kitchen's table, or replaces one the folder already
  // had.
  files["snacks/bolu/kitchen.yaml"] = table;
  return files;
}

// One step holds six controls of different kinds, most leaving out keys, so the checks below cover
// both what was written and what the reader fills in.
TEST(KitchenTable, ReadsEveryActionKindWithItsDefaults) {
  shell::Library lib = fixture::library({}, "", bolu_folder(bolu_table(
      "  - say: \"Ayo!\"\n"
      "    hide: [p1]\n"
      "    controls:\n"
      "      - {take: baskom, also_show: [p1]}\n"
      "      - {wrong: panci}\n"
      "      - {piece: b1, shows: b1a, points: 5}\n"
      "      - {knob: onst, flame: apis, turn: off, frame: 1}\n"
      "      - {flame_switch: ont, shows: api}\n"
      "      - {clip: lumpiafix, points: 10}\n"
      "    watch: {id: m1, shown: [baskom1], hidden: [baskom], show: p1, hide: [panci]}\n"
      "    next: p1\n", "snack: bolu\nretry_stops_sound: false\n")));
  ASSERT_EQ(lib.kitchens.count("bolu"), 1u);
  const shell::KitchenTable& t = *lib.kitchens.at("bolu");
  // The table's top turns this flag off, while menu_stops_sound is not mentioned and must keep its
  // default of true.
  EXPECT_FALSE(t.flow.retry_stops_sound);
  EXPECT_TRUE(t.flow.menu_stops_sound);
  ASSERT_EQ(t.steps.size(), 7u);
  const auto& a = t.steps[0].actions;
  // The watch entry is kept apart from the actions, so six controls give six actions. The count is
  // asserted because the lines below index up to a[5].
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].kind, shell::ActionKind::Take);
  // No points are written for the take, so this is its default. A wrong tap defaults to -5, a knob
  // to 0 and a flame switch to 10.
  EXPECT_EQ(a[0].points, 10);
  EXPECT_EQ(a[0].also_show, shell::Names{"p1"});
  EXPECT_EQ(a[1].kind, shell::ActionKind::WrongTap);
  EXPECT_EQ(a[1].points, -5);
  EXPECT_EQ(a[2].shows, "b1a");
  EXPECT_EQ(a[3].kind, shell::ActionKind::Knob);
  EXPECT_EQ(a[3].knob_frame, 1);
  EXPECT_FALSE(a[3].flame_on);
  EXPECT_EQ(a[3].points, 0);
  EXPECT_EQ(a[4].points, 10);
  EXPECT_EQ(a[5].kind, shell::ActionKind::ClipPlay);
  // Asserted rather than expected, because the next lines dereference the watcher.
  ASSERT_TRUE(t.steps[0].watcher);
  EXPECT_EQ(t.steps[0].watcher->hidden, shell::Names{"baskom"});
  EXPECT_EQ(t.steps[0].watcher->hide_distractors, shell::Names{"panci"});
  // The last step comes from the fillers of bolu_table, which shows that the steps keep their
  // order after the long first one.
  EXPECT_EQ(t.steps[6].next_arrow, "p7");
}

TEST(KitchenTable, BadTablesFailWithTheFileAndLineAtFault) {
  struct Case {
    const char* what;
    std::string path, table, message;
  };
  const std::string f = "snacks/bolu/kitchen.yaml";
  const Case cases[] = {
      {"unknown key in a control", f, bolu_table("  - controls: [{take: a, point: 5}]\n    next: p1\n"),
       f + ":3: unknown key 'point' in take"},
      {"two kinds in one control", f, bolu_table("  - controls: [{take: a, wrong: a}]\n    next: p1\n"),
       f + ":3: a control has one kind"},
      {"a control without a kind", f, bolu_table("  - controls: [{shows: a}]\n    next: p1\n"),
       f + ":3: a control needs its kind"},
      {"a piece without points", f, bolu_table("  - controls: [{piece: b1}]\n    next: p1\n"),
       f + ":3: a piece says its points"},
      {"a knob turned sideways", f, bolu_table("  - controls: [{knob: a, flame: b, turn: up}]\n    next: p1\n"),
       f + ":3: turn must be on or off"},
      {"a step without its arrow", f, bolu_table("  - hide: [p1]\n"), f + ":3: missing 'next'"},
      {"an unknown key in a step", f, bolu_table("  - {hide: [p1], next: p1, hides: [p1]}\n"), f + ":3: unknown key 'hides'"},
      {"another snack's table", f, bolu_table("  - {hide: [p1], next: p1}\n", "snack: cucur\n"),
       f + ":1: the table of snacks/bolu is for 'cucur'"},
      {"an arrow that shows from the start", f, bolu_table("  - {next: p1}\n"),
       f + ":3: the next arrow p1 shows from the start"},
      {"an arrow shown from the start and hidden", f, bolu_table("  - {hide: [p1], next: p1, next_shown: true}\n"),
       f + ":3: next_shown, but the entry hides p1"},
      {"a flow key that is not a flag", f, bolu_table("  - {hide: [p1], next: p1}\n", "snack: bolu\nnarration: often\n"),
       f + ":2: narration must be true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The library is thrown away, since loading alone has to raise the error. Reaching the next
      // line means that the bad table was accepted.
      fixture::library({}, "", bolu_folder(c.table));
      ADD_FAILURE() << "loaded";
    } catch (const artwork::ArtworkError& e) {
      // rfind with position 0 matches only at the very start, so this is a prefix test: the
      // message may go on after the expected words, but the file and line must come first.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(KitchenTable, AnUnknownClipClassFailsWhereItIsNamed) {
  try {
    fixture::library({}, "  mixer:\n    class: adonan_999\n    layers:\n      - picture: box\n");
    ADD_FAILURE() << "loaded";
  } catch (const artwork::ArtworkError& e) {
    EXPECT_EQ(std::string(e.what()), "symbols/fixture.yaml:7: no clip class named 'adonan_999'");
  }
}

// ---- clip classes --------------------------------------------------------------------------

// Two drawings of one mixing class, each with its stirring child, on two
// screens: each reveals the arrow on its frame 6, whatever it is called.
TEST(ClipClass, EveryDrawingOfAClassBehavesAsTheClass) {
  // Both symbols get this same body, so they differ in name alone and anything tied to a symbol's
  // name instead of its class would show up as a difference between the two screens.
  const std::string mixer = "    class: adonan_230\n    frames: 6\n    layers:\n      - picture: box\n"
                            "      - {name: adonputer1, symbol: stir}\n";
  shell::Library lib = fixture::library(
      {{"menu", "  - {name: adonan1, symbol: bolu_batter, screens: 1}\n"
                "  - {name: adonan1, symbol: cenil_dough, screens: 2}\n"
                "  - {name: p4, symbol: button}\n"}},
      "  stir:\n    frames: 3\n    layers:\n      - picture: box\n"
      "  bolu_batter:\n" + mixer + "  cenil_dough:\n" + mixer);
  // A new platform and game for each screen keep an arrow revealed on the first from counting for
  // the second.
  for (int screen : {1, 2}) {
    SCOPED_TRACE(screen);
    platform::HeadlessPlatform platform;
    shell::Game game(lib, platform);
    platform.attach(game);
    cooking::install_end_reveals(game);
    game.start();
    game.stage().go_to_scene_screen("menu", screen);
    // The arrow is placed without being hidden, so it is put away first. Otherwise its being shown
    // at the end would prove nothing about the clip.
    game.stage().hide("p4");
    shell::Element* clip = game.stage().find("adonan1");
    // From frame 1, four strokes lead to frame 5 of 6, one short of the reveal. The fifth stroke,
    // below, reaches frame 6 and must bring out p4 at once.
    for (int stroke = 1; stroke <= 4; ++stroke) game.stage().next_frame(clip);
    EXPECT_EQ(clip->frame(), 5);
    EXPECT_FALSE(clip->playing()) << "a mixing clip rests on each frame";
    EXPECT_FALSE(game.stage().is_shown("p4"));
    game.stage().next_frame(clip);
    EXPECT_TRUE(game.stage().is_shown("p4"));
  }
}

// ---- every kitchen ---------------------------------------------------------------------------

struct Kitchen {
  cooking::CookingGame game;
  std::string scene;
  int steps;
};

// Games without steps are left out, so the tests below may take steps.back() without checking.
// Each entry holds its own copy of the game.
std::vector<Kitchen> kitchens_with_steps() {
  std::vector<Kitchen> out;
  for (cooking::CookingGame& g : cooking::cooking_games(play::library()))
    if (!g.steps.empty()) out.push_back({g, cooking::scene_of(g), cooking::step_count(g)});
  return out;
}

// The pointers refer to the stage's own elements, so use them before moving to another screen.
std::vector<const shell::Element*> shown_controls(shell::Stage& stage) {
  std::vector<const shell::Element*> out;
  for (const shell::Element* e : stage.elements())
    if (e->kind() == shell::Kind::Control && e->visible()) out.push_back(e);
  return out;
}

// The comparisons are strict, so boxes that merely share an edge do not overlap: with a.r = 64 and
// b.l = 64, b.l < a.r is false.
bool overlap(const shell::Rect& a, const shell::Rect& b) {
  return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}

// A quick double tap on the finish arrow must not land on a control of the
// won screen and skip the reward.
TEST(Kitchens, NoControlOfTheWonScreenLiesUnderTheFinishArrow) {
  // With an empty list the loop would check nothing and the test would pass, so an empty list is a
  // failure here.
  ASSERT_FALSE(kitchens_with_steps().empty());
  for (const Kitchen& k : kitchens_with_steps()) {
    SCOPED_TRACE(k.scene);
    play::Session game;
    // Screens count from 1, so the last step is screen `steps` and the won screen is the one after
    // it.
    game.ask("goto " + k.scene + "/" + std::to_string(k.steps));
    const std::string& finish = k.game.steps.back().next_arrow;
    shell::Element* arrow = game.stage().find_quiet(finish);
    ASSERT_NE(arrow, nullptr);
    // The box is copied while the last step is still on view, so the comparison does not need
    // `arrow` after the move to the won screen.
    shell::Rect under = game.stage().box(*arrow);
    game.ask("goto " + k.scene + "/" + std::to_string(k.steps + 1));
    auto controls = shown_controls(game.stage());
    EXPECT_FALSE(controls.empty()) << "the won screen has a way off it";
    for (const shell::Element* c : controls)
      EXPECT_FALSE(overlap(game.stage().box(*c), under)) << c->name() << " lies under " << finish;
  }
}

// Every step can be completed: its next arrow is shown from the start, or an
// action, the watcher, or a clip whose class reveals that arrow shows it. A
// drawing placed without its class, or an arrow nothing shows, would leave
// the child stuck on the step.
TEST(Kitchens, EveryNextArrowHasSomethingThatShowsIt) {
  for (const Kitchen& k : kitchens_with_steps()) {
    for (std::size_t i = 0; i < k.game.steps.size(); ++i) {
      const shell::Step& step = k.game.steps[i];
      SCOPED_TRACE(k.scene + "/" + std::to_string(i + 1));
      play::Session game;
      game.ask("goto " + k.scene + "/" + std::to_string(i + 1));
      shell::Stage& stage = game.stage();
      const std::string& arrow = step.next_arrow;
      // Looks up the clip on the stage, then its symbol's class in kClipClasses. Both the class
      // and the arrow it reveals must match; a missing clip or one without a symbol reveals
      // nothing.
      auto reveals = [&](const std::string& clip) {
        const shell::Element* e = stage.find_quiet(clip);
        if (!e || !e->symbol()) return false;
        for (const shell::ClipClass& c : shell::kClipClasses)
          if (e->symbol()->clip_class == c.name && arrow == c.arrow) return true;
        return false;
      };
      auto contains = [](const shell::Names& names, const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
      };
      std::set<std::string> shown_by;  // what, once shown, leads to the arrow
      // An arrow that the step does not hide on entry is there from the start.
      bool shown = !contains(step.hide, arrow);
      for (const shell::StepAction& a : step.actions) {
        if (contains(a.also_show, arrow)) shown_by.insert(a.control);
        // A take that plays on reveals through the clip it shows. If none is named, that is the
        // control's name with "1" added, so baskom gives baskom1.
        if (a.kind == shell::ActionKind::Take && a.play_from_2 && reveals(a.shows.empty() ? a.control + "1" : a.shows))
          shown = true;
        if (a.kind == shell::ActionKind::ClipPlay && reveals(a.control)) shown = true;
      }
      if (step.stroke)
        for (const std::string& clip : step.stroke->advance) shown = shown || reveals(clip);
      // The watcher may show the arrow itself, or bring out a control whose use shows it, which is
      // what shown_by was gathered for.
      if (step.watcher) shown = shown || step.watcher->target == arrow || shown_by.count(step.watcher->target);
      // A control that shows the arrow counts here only if the step does not hide it on entry. A
      // hidden one counts solely as the watcher's target, above.
      for (const shell::StepAction& a : step.actions)
        if (contains(a.also_show, arrow) && !contains(step.hide, a.control)) shown = true;
      EXPECT_TRUE(shown) << "nothing shows " << arrow;
    }
  }
}

// Everything a child taps on a step is big enough for a finger and lies on
// top: a patch of 64 x 64 around its middle takes the tap. Controls shown
// later (a lid the watcher brings out) are looked at once the step's other
// controls have been used. Stirring and cutting steps keep their tools to
// the drag tests.
TEST(Kitchens, EveryControlOfAStepIsBigAndOnTop) {
  for (const Kitchen& k : kitchens_with_steps()) {
    for (std::size_t i = 0; i < k.game.steps.size(); ++i) {
      const shell::Step& step = k.game.steps[i];
      SCOPED_TRACE(k.scene + "/" + std::to_string(i + 1));
      play::Session game;
      game.ask("goto " + k.scene + "/1");
      game.ask("goto " + k.scene + "/" + std::to_string(i + 1));
      shell::Stage& stage = game.stage();
      std::set<std::string> checked;
      // A failed ASSERT in this lambda leaves the lambda alone, so the remaining controls are
      // still checked.
      auto check = [&](const std::string& name) {
        const shell::Element* e = stage.find_quiet(name);
        ASSERT_NE(e, nullptr) << name;
        // The order matters: a hidden control returns before its name is inserted, so the second
        // round can still check it, while one already checked is skipped.
        if (!e->visible() || !checked.insert(name).second) return;
        shell::Rect b = stage.box(*e);
        EXPECT_GE(b.r - b.l, 64) << name;
        EXPECT_GE(b.b - b.t, 64) << name;
        double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
        // Nine points, 31 either side of the middle. In a box exactly 64 wide they fall at 1, 32
        // and 63, just inside its edges.
        for (double dx : {-31.0, 0.0, 31.0})
          for (double dy : {-31.0, 0.0, 31.0}) {
            const shell::Element* top = stage.hit(cx + dx, cy + dy);
            EXPECT_EQ(top ? top->name() : "<nothing>", name) << "at " << cx + dx << ", " << cy + dy;
          }
      };
      for (const shell::StepAction& a : step.actions) check(a.control);
      // Uses the controls in table order, asking afresh whether each is shown because an earlier
      // tap may change that. Wrong taps are left out, and the watcher's target is left untapped so
      // that it can be checked below.
      for (const shell::StepAction& a : step.actions)
        if (a.kind != shell::ActionKind::WrongTap && stage.is_shown(a.control) &&
            !(step.watcher && step.watcher->target == a.control))
          game.ask("click " + a.control);
      game.ask("frames 1");
      // Second round, for controls that were hidden in the first. The arrow comes last and is
      // likewise passed over if it is still hidden.
      for (const shell::StepAction& a : step.actions) check(a.control);
      check(step.next_arrow);
    }
  }
}

}  // namespace

