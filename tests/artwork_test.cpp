// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork as the scripts need it, and the loader's messages on bad data.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/scene_table.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

// Walks every screen that declared needs and looks up each declared name there. The kind is
// compared as well as the name, so a control redrawn as a plain clip fails even though it can
// still be found.
TEST(Artwork, EveryScreenCarriesWhatItsScriptsName) {
  play::Session game;
  shell::Stage& stage = game.stage();
  // Without this, an empty table would let the loop below pass having checked nothing.
  ASSERT_FALSE(stage.needs().empty());
  for (const auto& [global, needs] : stage.needs()) {
    shell::ScreenAddress a = play::library().scenes.address_of(global);
    ASSERT_TRUE(game.driver.game().navigate(a.scene, a.number));
    for (const auto& need : needs) {
      const shell::Element* e = stage.find_quiet(need.name);
      // Must be an ASSERT, because the next line dereferences the element.
      ASSERT_NE(e, nullptr) << shell::to_string(a) << " has no " << need.name;
      EXPECT_EQ(e->kind(), need.kind) << shell::to_string(a) << " " << need.name;
    }
  }
}

// One session enters every screen in turn, so the names its entry scripts miss gather over the
// whole walk and are checked once, after the loop.
TEST(Artwork, EveryScreenExistsAndItsEntryNamesOnlyWhatItHas) {
  play::Session game;
  shell::Stage& stage = game.stage();
  for (int g = 1; g <= play::library().scenes.screen_count(); ++g) {
    shell::ScreenAddress a = play::library().scenes.address_of(g);
    ASSERT_TRUE(game.driver.game().navigate(a.scene, a.number));
    EXPECT_FALSE(stage.root().children().empty()) << shell::to_string(a) << " draws nothing";
  }
  // The front name is read only when the check fails, that is, when the list is not empty.
  EXPECT_TRUE(stage.missing_names().empty()) << stage.missing_names().front();
}

// Each scene must start where the one before ended: a first scene of 4 screens starting at 1 means
// the second must start at 5.
TEST(Artwork, ScenesTableCoversTheTimelineWithoutGaps) {
  int next = 1;
  for (const shell::Scene& s : play::library().scenes.scenes()) {
    EXPECT_EQ(s.first_global, next) << s.name;
    next += s.screens;
  }
  // After the loop next stands one past the last screen, hence the minus one.
  EXPECT_EQ(next - 1, play::library().scenes.screen_count());
}

// The scene table the snacks' folders make is the game's design table, scene
// for scene: every screen keeps its global number, both ways.
TEST(Artwork, TheSnacksMakeTheDesignsSceneTable) {
  const auto made = play::library().scenes.scenes();
  std::vector<shell::Scene> wanted(std::begin(play::kDesignScenes), std::end(play::kDesignScenes));
  // Order matters here: the later scenes follow the design's, and both the index comparison and
  // wanted.back() rely on it.
  wanted.insert(wanted.end(), std::begin(play::kScenesAfterTheDesigns), std::end(play::kScenesAfterTheDesigns));
  // Stops the test on a length mismatch, since the loop below indexes both tables with one
  // counter.
  ASSERT_EQ(made.size(), wanted.size());
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i], wanted[i]) << made[i].name;
  EXPECT_EQ(play::library().scenes.screen_count(), wanted.back().first_global + wanted.back().screens - 1);
  for (const shell::Scene& s : wanted)
    for (int n = 1; n <= s.screens; ++n) {
      // Screens count from 1, so the first screen of a scene has the scene's first_global itself;
      // a scene starting at 10 has its third screen at 12.
      const int global = s.first_global + n - 1;
      EXPECT_EQ(play::library().scenes.global_number(s.name, n), global) << s.name << "/" << n;
      EXPECT_EQ(shell::to_string(play::library().scenes.address_of(global)), s.name + "/" + std::to_string(n));
    }
  const shell::Scene& last = wanted.back();
  // One past the last screen must give no number at all, rather than a global number outside the
  // timeline.
  EXPECT_FALSE(play::library().scenes.global_number(last.name, last.screens + 1)) << "no screen after the last";
}

// Each case loads a fixture whose menu scene holds the given layers, and passes only if the loader
// throws an ArtworkError that starts with the expected message.
TEST(Artwork, BadDataFailsWithTheFileAndLineAtFault) {
  struct Case {
    const char* what;
    std::string menu_layers;
    // Only the start of the message is compared, so a case may leave out its tail; the broken YAML
    // case fixes the file but not the line.
    std::string message;
  };
  // Layers start on line 3 of a fixture scene file.
  const Case cases[] = {
      {"unknown key", "  - picture: box\n  - {picture: box, colour: red}\n", "scenes/menu.yaml:4: unknown key 'colour'"},
      {"unknown symbol", "  - picture: box\n\n  - {name: a, symbol: nothing}\n", "scenes/menu.yaml:5: no symbol named 'nothing'"},
      {"unknown picture", "  - picture: nope\n", "scenes/menu.yaml:3: no picture named 'nope'"},
      {"screen outside the scene", "  - {picture: box, screens: 5}\n", "scenes/menu.yaml:3: screens must lie within 1..4"},
      {"name placed twice", "  - {name: a, symbol: button}\n  - {name: a, symbol: button, screens: 2}\n",
       "scenes/menu.yaml:4: name 'a' is placed twice on menu/2"},
      {"two kinds in one layer", "  - {picture: box, label: hi}\n", "scenes/menu.yaml:3: a layer needs exactly one of"},
      {"text without a box", "  - {label: hi}\n", "scenes/menu.yaml:3: a text needs a size"},
      {"opacity out of range", "  - {picture: box, opacity: 2}\n", "scenes/menu.yaml:3: opacity must lie within 0..1"},
      {"frames in a scene", "  - {picture: box, frames: 1}\n", "scenes/menu.yaml:3: unknown key 'frames'"},
      {"broken yaml", "  - {picture: box\n", "scenes/menu.yaml:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      fixture::library({{"menu", c.menu_layers}});
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "loaded";
    } catch (const artwork::ArtworkError& e) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// Offsets add up through nested symbols, and the box of a clip is the union of what it holds.
TEST(Artwork, SymbolsArePlacedRelativeToTheirInstance) {
  shell::Library lib = fixture::library(
      {{"menu", "  - {name: pad, symbol: padded, at: [10, 20]}\n"}},
      "  padded:\n    layers:\n      - {picture: box, at: [5, 5]}\n      - {name: inner, symbol: button, at: [100, 0]}\n");
  shell::Stage stage(lib);
  stage.start();
  shell::Rect b = stage.box(*stage.find("pad"));
  // The left edge comes from the picture, 10 + 5 = 15, but the top comes from the button, 20 + 0 =
  // 20, as the picture starts lower, at 25.
  EXPECT_EQ(b.l, 15);
  EXPECT_EQ(b.t, 20);
  EXPECT_EQ(b.r, 210);
  EXPECT_EQ(b.b, 75);
  // The instance's 10 plus the button's own 100 inside it.
  EXPECT_EQ(stage.stage_x(*stage.find("inner")), 110);
  EXPECT_EQ(stage.find("inner")->kind(), shell::Kind::Control);
  // Holding a control does not make the outer symbol one.
  EXPECT_EQ(stage.find("pad")->kind(), shell::Kind::Clip);
}

}  // namespace

namespace {

// Every symbol and picture of the artwork is drawn somewhere: a stale one is
// a drawing someone will keep up for nothing, or a sign that the piece meant
// to show it is missing.
TEST(Artwork, EverySymbolAndPictureIsUsed) {
  const shell::Library& lib = play::library();
  // Two pictures the window draws by itself: its icon and the cross over a
  // wrong tap.
  std::set<std::string> symbols, pictures{"app_icon", "tanda_salah"};
  // The walk starts at the stage, so a symbol placed only inside another symbol that is itself
  // never placed counts as unused too.
  std::vector<const shell::Symbol*> todo{&lib.stage};
  while (!todo.empty()) {
    const shell::Symbol* s = todo.back();
    todo.pop_back();
    for (const shell::Placement& p : s->placements) {
      if (p.type == shell::PlacementType::Picture) pictures.insert(p.ref);
      // The insert succeeds only the first time a symbol is met, so one placed in many spots is
      // walked once and the loop ends.
      if (p.type == shell::PlacementType::Symbol && symbols.insert(p.ref).second) todo.push_back(lib.symbol(p.ref));
    }
  }
  for (const auto& [name, symbol] : lib.symbols)
    EXPECT_TRUE(symbols.count(name)) << "symbol " << name << " (" << symbol.where.str() << ") is never placed";
  for (const auto& [name, picture] : lib.pictures)
    EXPECT_TRUE(pictures.count(name)) << "picture " << picture.file << " is never drawn";
}

}  // namespace
