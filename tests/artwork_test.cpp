// The artwork as the scripts need it, and the loader's messages on bad data.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/scene_table.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

TEST(Artwork, EveryScreenCarriesWhatItsScriptsName) {
  play::Session game;
  shell::Stage& stage = game.stage();
  ASSERT_FALSE(stage.needs().empty());
  for (const auto& [global, needs] : stage.needs()) {
    shell::ScreenAddress a = play::library().scenes.address_of(global);
    ASSERT_TRUE(game.driver.game().navigate(a.scene, a.number));
    for (const auto& need : needs) {
      const shell::Element* e = stage.find_quiet(need.name);
      ASSERT_NE(e, nullptr) << shell::to_string(a) << " has no " << need.name;
      EXPECT_EQ(e->kind(), need.kind) << shell::to_string(a) << " " << need.name;
    }
  }
}

TEST(Artwork, EveryScreenExistsAndItsEntryNamesOnlyWhatItHas) {
  play::Session game;
  shell::Stage& stage = game.stage();
  for (int g = 1; g <= play::library().scenes.screen_count(); ++g) {
    shell::ScreenAddress a = play::library().scenes.address_of(g);
    ASSERT_TRUE(game.driver.game().navigate(a.scene, a.number));
    EXPECT_FALSE(stage.root().children().empty()) << shell::to_string(a) << " draws nothing";
  }
  EXPECT_TRUE(stage.missing_names().empty()) << stage.missing_names().front();
}

TEST(Artwork, ScenesTableCoversTheTimelineWithoutGaps) {
  int next = 1;
  for (const shell::Scene& s : play::library().scenes.scenes()) {
    EXPECT_EQ(s.first_global, next) << s.name;
    next += s.screens;
  }
  EXPECT_EQ(next - 1, play::library().scenes.screen_count());
  EXPECT_EQ(play::library().scenes.global_number("masak lumpia", 8), 26);
  EXPECT_EQ(play::library().scenes.global_number("lumpia", 3), 16);
  EXPECT_EQ(shell::to_string(play::library().scenes.address_of(115)), "masak semar/13");
}

// The scene table the snacks' folders make is the game's design table, scene
// for scene: every screen keeps its global number.
TEST(Artwork, TheSnacksMakeTheDesignsSceneTable) {
  const shell::Scene design[] = {
      {"menu", 1, 4},           {"resep", 5, 6},           {"game", 11, 3},
      {"lumpia", 14, 5},        {"masak lumpia", 19, 9},   {"bolu", 28, 5},
      {"masak bolu", 33, 9},    {"cucur", 42, 5},          {"masak cucur", 47, 10},
      {"cenil", 57, 5},         {"masak cenil", 62, 9},    {"klepon", 71, 5},
      {"masak klepon", 76, 8},  {"onde", 84, 5},           {"masak onde", 89, 9},
      {"semar", 98, 5},         {"masak semar", 103, 13},  {"lupis", 116, 5},
      {"masak lupis", 121, 9},  {"getuk", 130, 5},         {"masak getuk", 135, 8},
      {"kroket", 143, 5},       {"masak kroket", 148, 9},
  };
  const auto made = play::library().scenes.scenes();
  ASSERT_EQ(made.size(), std::size(design));
  for (std::size_t i = 0; i < std::size(design); ++i) EXPECT_EQ(made[i], design[i]) << design[i].name;
  EXPECT_EQ(play::library().scenes.screen_count(), design[std::size(design) - 1].first_global +
                                                       design[std::size(design) - 1].screens - 1);
}

TEST(Artwork, BadDataFailsWithTheFileAndLineAtFault) {
  struct Case {
    const char* what;
    std::string menu_layers;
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
      ADD_FAILURE() << "loaded";
    } catch (const artwork::ArtworkError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(Artwork, SymbolsArePlacedRelativeToTheirInstance) {
  shell::Library lib = fixture::library(
      {{"menu", "  - {name: pad, symbol: padded, at: [10, 20]}\n"}},
      "  padded:\n    layers:\n      - {picture: box, at: [5, 5]}\n      - {name: inner, symbol: button, at: [100, 0]}\n");
  shell::Stage stage(lib);
  stage.start();
  shell::Rect b = stage.box(*stage.find("pad"));
  EXPECT_EQ(b.l, 15);
  EXPECT_EQ(b.t, 20);
  EXPECT_EQ(b.r, 210);
  EXPECT_EQ(b.b, 75);
  EXPECT_EQ(stage.stage_x(*stage.find("inner")), 110);
  EXPECT_EQ(stage.find("inner")->kind(), shell::Kind::Control);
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
  std::vector<const shell::Symbol*> todo{&lib.stage};
  while (!todo.empty()) {
    const shell::Symbol* s = todo.back();
    todo.pop_back();
    for (const shell::Placement& p : s->placements) {
      if (p.type == shell::PlacementType::Picture) pictures.insert(p.ref);
      if (p.type == shell::PlacementType::Symbol && symbols.insert(p.ref).second) todo.push_back(lib.symbol(p.ref));
    }
  }
  for (const auto& [name, symbol] : lib.symbols)
    EXPECT_TRUE(symbols.count(name)) << "symbol " << name << " (" << symbol.where.str() << ") is never placed";
  for (const auto& [name, picture] : lib.pictures)
    EXPECT_TRUE(pictures.count(name)) << "picture " << picture.file << " is never drawn";
}

}  // namespace
