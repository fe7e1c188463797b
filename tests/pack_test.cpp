// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork pack of the programs and the browser build: the Library read
// back from it is the one the desktop loader made, field for field, and a
// damaged pack is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "artwork/built_in.h"
#include "artwork/embedded.h"
#include "artwork/loader.h"
#include "artwork/pack.h"
#include "platform/sound_lengths.h"
#include "shell/kitchen_table.h"

namespace {

// Loaded once, on first use, and shared by all the tests here. It is const, so a test that needs a
// change works on a copy.
const shell::Library& desktop() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
}

artwork::Pack packed(const shell::Library& lib) {
  artwork::Pack p;
  p.library = lib;
  // Made-up lengths: the round trip only has to return what it was given.
  p.sound_ms = {{"opening", 12345}, {"benar", 789}};
  return p;
}

// On failure this reports the reader's reason and hands back an empty pack, so the caller's
// comparisons fail in turn and no empty optional is read.
artwork::Pack round_trip(const artwork::Pack& p) {
  std::string error;
  auto again = artwork::read_pack(artwork::write_pack(p), error);
  EXPECT_TRUE(again) << error;
  return again ? std::move(*again) : artwork::Pack{};
}

// Copying a Library copies only the pointers to its kitchens, so a change made through one would
// reach desktop() as well. This puts a copy of the table into `lib` first and returns that.
// Calling it again for the same snack replaces the copy, and a reference from the earlier call is
// then no longer valid.
shell::KitchenTable& kitchen(shell::Library& lib, const std::string& snack) {
  auto copy = std::make_shared<shell::KitchenTable>(*lib.kitchens.at(snack));
  lib.kitchens[snack] = copy;
  return *copy;
}

// The game's artwork written and read back here, and the pack the build made
// and put into the programs: both the loader's artwork (a pack left over from
// older assets would differ from what the loader reads today).
TEST(ArtworkPack, TheGamesArtworkReadsBackAsTheLoaderMadeIt) {
  const artwork::Pack p = packed(desktop());
  std::string error;
  std::optional<artwork::Pack> built_in = artwork::read_pack(artwork::built_in_pack(), error);
  // An assertion, because the cases below read *built_in.
  ASSERT_TRUE(built_in) << error;
  struct Case {
    const char* what;
    shell::Library library;
  };
  const Case cases[] = {
      {"written and read back", round_trip(p).library},
      {"built in, as the pack", built_in->library},
      {"built in, as the programs load it", artwork::load_built_in()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(artwork::same_library(c.library, desktop()));
    // Every part came through, not just an empty library twice.
    EXPECT_EQ(c.library.symbols.size(), desktop().symbols.size());
    EXPECT_EQ(c.library.pictures.size(), desktop().pictures.size());
    EXPECT_EQ(c.library.stage.placements.size(), desktop().stage.placements.size());
    EXPECT_EQ(c.library.kitchens.size(), desktop().kitchens.size());
  }
  // Equal sizes would also hold for two libraries without kitchens; this rules that out.
  EXPECT_GT(desktop().kitchens.size(), 0u);
  EXPECT_EQ(round_trip(p).sound_ms, p.sound_ms);
}

// The browser plays its sounds for as long as the pack says: the lengths
// decoded from the sounds themselves, one for each library sound.
TEST(ArtworkPack, TheBuiltInPackHoldsEachLibrarySoundsLength) {
  std::string error;
  std::optional<artwork::Pack> built_in = artwork::read_pack(artwork::built_in_pack(), error);
  ASSERT_TRUE(built_in) << error;
  // Each library sound's, and each of its recordings in another language
  // ("en/audiobahan"), and nothing else.
  std::map<std::string, long long, std::less<>> want;
  for (std::string_view sound : platform::kLibrarySounds) {
    want.emplace(sound, platform::sound_length_ms(sound).value_or(-1));
    for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
      const std::string_view path = f.path;
      const std::string tail = "/" + std::string(sound) + ".ogg";
      if (!path.starts_with("sounds/") || !path.ends_with(tail) || path.size() == 7 + tail.size() - 1) continue;
      const std::string voice(path.substr(7, path.size() - 7 - 4));
      want.emplace(voice, platform::sound_length_ms(voice).value_or(-1));
    }
  }
  EXPECT_GE(want.size(), platform::kLibrarySounds.size());
  EXPECT_EQ(built_in->sound_ms, want);
}

// One change anywhere in the artwork: the comparison sees it, and the pack
// carries the changed artwork, not the loader's.
TEST(ArtworkPack, EveryKindOfFieldIsCarriedAndCompared) {
  struct Case {
    const char* what;
    std::function<void(shell::Library&)> change;
  };
  const std::string some_symbol = desktop().symbols.begin()->first;
  const std::string some_picture = desktop().pictures.rbegin()->first;
  const std::string some_kitchen = desktop().kitchens.begin()->first;
  auto first_symbol_with_placements = [](shell::Library& lib) -> shell::Symbol& {
    for (auto& [name, s] : lib.symbols)
      if (!s.placements.empty()) return s;
    throw std::runtime_error("no symbol with layers");
  };
  const std::vector<Case> cases = {
      {"a symbol placement's x", [&](shell::Library& l) { first_symbol_with_placements(l).placements[0].x += 0.5; }},
      {"a symbol's stops", [&](shell::Library& l) { l.symbols.at(some_symbol).stops.push_back(1); }},
      {"a symbol's type", [&](shell::Library& l) {
         auto& s = l.symbols.at(some_symbol);
         s.type = s.type == shell::SymbolType::Clip ? shell::SymbolType::Button : shell::SymbolType::Clip;
       }},
      {"a symbol's class", [&](shell::Library& l) { l.symbols.at(some_symbol).clip_class += "x"; }},
      {"a symbol gone", [&](shell::Library& l) { l.symbols.erase(some_symbol); }},
      {"a picture's height", [&](shell::Library& l) { l.pictures.at(some_picture).h += 1; }},
      {"a picture's file", [&](shell::Library& l) { l.pictures.at(some_picture).file = "pictures/other.svg"; }},
      {"a stage placement's raster size", [](shell::Library& l) { l.stage.placements.back().raster_w = 77; }},
      {"a stage placement's text colour", [](shell::Library& l) { l.stage.placements.front().style.color = "#000000"; }},
      {"a stage placement's alignment", [](shell::Library& l) {
         auto& a = l.stage.placements.front().style.align;
         a = a == shell::Align::Left ? shell::Align::Right : shell::Align::Left;
       }},
      {"a stage placement's rotation", [](shell::Library& l) { l.stage.placements[3].rotation = -12.25; }},
      {"a stage placement's source line", [](shell::Library& l) { l.stage.placements[2].where.line += 1; }},
      {"a stage placement's source file", [](shell::Library& l) {
         auto& file = l.stage.placements[2].where.file;
         file = file.str() + "x";
       }},
      {"a symbol's source line", [&](shell::Library& l) { l.symbols.at(some_symbol).where.line -= 1; }},
      {"a kitchen step's source line", [&](shell::Library& l) { kitchen(l, some_kitchen).steps.back().where.line += 9; }},
      {"the stage's frames", [](shell::Library& l) { l.stage.frames += 1; }},
      {"a kitchen's flow", [&](shell::Library& l) {
         auto& f = kitchen(l, some_kitchen).flow;
         f.narration = !f.narration;
       }},
      {"a kitchen step's hides", [&](shell::Library& l) { kitchen(l, some_kitchen).steps[0].hide.push_back("zz"); }},
      {"a kitchen action's points", [&](shell::Library& l) {
         for (auto& st : kitchen(l, some_kitchen).steps)
           if (!st.actions.empty()) return void(st.actions[0].points += 5);
       }},
      {"a kitchen step's watcher", [&](shell::Library& l) {
         auto& st = kitchen(l, some_kitchen).steps[0];
         if (st.watcher) st.watcher.reset();
         else st.watcher = shell::StepWatcher{"w", {"a"}, {}, "b", {}};
       }},
      {"a kitchen step's stroke", [&](shell::Library& l) {
         auto& st = kitchen(l, some_kitchen).steps.back();
         if (st.stroke) st.stroke->advance.push_back("x");
         else st.stroke = shell::StrokeStep{"1c", "b1", {"x"}, "h"};
       }},
      {"a kitchen gone", [&](shell::Library& l) { l.kitchens.erase(some_kitchen); }},
      {"a quiz's correct cards", [](shell::Library& l) { l.snacks.front().quiz.correct.pop_back(); }},
      {"a quiz's distractors", [](shell::Library& l) { l.snacks.back().quiz.distractors.push_back("zz"); }},
      {"a quiz's help control", [](shell::Library& l) { l.snacks.back().quiz.help = "tanya"; }},
      {"a lesson's fact", [](shell::Library& l) { l.snacks[1].lesson.facts.back() += "!"; }},
      {"a lesson's sound rule", [](shell::Library& l) { l.snacks[2].lesson.retry_stops ^= true; }},
      {"a snack's category", [](shell::Library& l) { l.snacks[3].category = shell::Category::Tubers; }},
      {"a recipe card's control", [](shell::Library& l) { l.snacks[4].recipe.previous = "kembali"; }},
      {"the quiz won screen's move", [](shell::Library& l) { l.quizzes.won_score_dy += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell::Library changed = desktop();
    c.change(changed);
    EXPECT_FALSE(artwork::same_library(changed, desktop()));
    const artwork::Pack again = round_trip(packed(changed));
    EXPECT_TRUE(artwork::same_library(again.library, changed));
    EXPECT_FALSE(artwork::same_library(again.library, desktop()));
  }
}

TEST(ArtworkPack, TextsAndNumbersComeBackExactly) {
  shell::Library lib;
  shell::Placement p;
  p.type = shell::PlacementType::TextBox;
  p.name = "skor";
  // A character outside ASCII, a line break, a tab and quotes, each of which a text format would
  // have to escape or encode.
  p.text = "Nilai: 100 — bagus! \n\t\"kutip\"";
  // Values that a short decimal form would lose: -0.1 and 1280/3 have no exact binary form, and
  // the other two lie near the ends of the range of a double.
  p.x = -0.1, p.y = 1e-300, p.w = 1280.0 / 3, p.h = -1e300;
  // A negative number and the largest 32-bit signed one, to catch a field stored too narrow or
  // without its sign.
  p.first = -7, p.last = 2147483647;
  lib.stage.placements = {p, p};
  lib.stage.placements[1].text = "";
  artwork::Pack pack;
  pack.library = lib;
  // Zero, a negative length and 2 to the power of 40, which does not fit in 32 bits.
  pack.sound_ms = {{"opening", 0}, {"winning", -1}, {"timeout", 1ll << 40}};
  const artwork::Pack again = round_trip(pack);
  ASSERT_EQ(again.library.stage.placements.size(), 2u);
  EXPECT_EQ(again.library.stage.placements[0], p);
  EXPECT_EQ(again.library.stage.placements[1].text, "");
  EXPECT_EQ(again.sound_ms, pack.sound_ms);
}

// Where each thing was written comes back, whatever the order of the
// places: on in the same file, back in it, another file and back again,
// lines of any size; the next line of the same file takes one byte.
TEST(ArtworkPack, SourcePlacesComeBackInAnyOrder) {
  struct Case {
    const char* what;
    std::vector<shell::SourceLoc> places;
  };
  const std::vector<Case> cases = {
      {"on in one file", {{"a.yaml", 1}, {"a.yaml", 2}, {"a.yaml", 3}, {"a.yaml", 40}}},
      {"back in one file", {{"a.yaml", 90}, {"a.yaml", 3}, {"a.yaml", 3}, {"a.yaml", 0}}},
      {"to and fro", {{"a.yaml", 5}, {"b.yaml", 5}, {"a.yaml", 6}, {"b.yaml", 4}, {"a.yaml", 6}}},
      {"no file, then files", {{"", 0}, {"", 7}, {"c.yaml", 0}, {"", 1}}},
      {"far lines", {{"a.yaml", 2147483647}, {"a.yaml", -2147483647 - 1}, {"a.yaml", 2147483647}, {"b.yaml", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    artwork::Pack pack;
    for (const shell::SourceLoc& at : c.places) pack.library.stage.placements.emplace_back().where = at;
    const artwork::Pack again = round_trip(pack);
    ASSERT_EQ(again.library.stage.placements.size(), c.places.size());
    for (size_t i = 0; i < c.places.size(); ++i) EXPECT_EQ(again.library.stage.placements[i].where, c.places[i]) << i;
  }
  // A placement more on the next line of the same file: one byte more than
  // a placement more on the same line (the step there is nought).
  artwork::Pack pack;
  pack.library.stage.placements.resize(3);
  for (auto& p : pack.library.stage.placements) p.where = {"snacks/lumpia/scenes.yaml", 120};
  const size_t same = artwork::write_pack(pack).size();
  pack.library.stage.placements[2].where.line = 121;
  EXPECT_EQ(artwork::write_pack(pack).size(), same);
  pack.library.stage.placements[2].where.line = 120 + 64;  // a step of 64: 128 zigzagged, 256 with its bit
  EXPECT_EQ(artwork::write_pack(pack).size(), same + 1);
}

// Each number comes back bit for bit, whichever form it was written in
// (a whole number, hundredths, its eight bytes); the artwork's usual
// numbers take a few bytes, not eight.
TEST(ArtworkPack, EveryDoubleComesBackBitForBit) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    size_t at_most;  // bytes in the pack
  };
  const std::vector<Case> cases = {
      {0.0, 1},     {-0.0, 9},   {1.0, 1},         {-7.0, 1},         {1280.0, 2},         {-1280.0, 2},
      {12.34, 2},   {0.29, 2},   {-3.07, 2},   {-0.5, 2},   {0.01, 1},        {0.1, 1},          {640.25, 3},         {1e15, 9},
      {1e16, 9},    {1e300, 9},  {1e-300, 9},      {1280.0 / 3, 9},   {0.125, 9},          {-1.0 / 3, 9},
      {std::nextafter(0.01, 1.0), 9},                  {std::nextafter(1280.0, 0.0), 9},
      {inf, 9},     {-inf, 9},   {std::numeric_limits<double>::denorm_min(), 9},
      {std::numeric_limits<double>::max(), 9},     {9007199254740991.0, 9},                {std::nan(""), 9},
  };
  auto bits = [](double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  artwork::Pack base;
  const size_t empty = artwork::write_pack(base).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    artwork::Pack pack;
    pack.library.stage.placements.resize(1);
    pack.library.stage.placements[0].opacity = c.value;
    const artwork::Pack again = round_trip(pack);
    ASSERT_EQ(again.library.stage.placements.size(), 1u);
    EXPECT_EQ(bits(again.library.stage.placements[0].opacity), bits(c.value));
    // Against the same placement with an opacity of 1 (one byte).
    pack.library.stage.placements[0].opacity = 1;
    const size_t with_one = artwork::write_pack(pack).size();
    pack.library.stage.placements[0].opacity = c.value;
    EXPECT_LE(artwork::write_pack(pack).size() - with_one + 1, c.at_most);
    EXPECT_GT(with_one, empty);
  }
  // A number of a form no writer makes is refused.
  artwork::Pack pack;
  pack.library.stage.placements.resize(1);
  pack.library.stage.placements[0].opacity = 0.5;  // hundredths: 50 zigzagged, form 1
  std::string bytes = artwork::write_pack(pack);
  const unsigned written = (100u << 2) | 1u;
  const std::string form_one = {char((written & 0x7f) | 0x80), char(written >> 7)};
  const size_t at = bytes.find(form_one);
  ASSERT_NE(at, std::string::npos);
  bytes[at] = char(bytes[at] | 3);
  std::string error;
  EXPECT_FALSE(artwork::read_pack(bytes, error));
  EXPECT_FALSE(error.empty());
}

TEST(ArtworkPack, DamagedPacksAreRefused) {
  const std::string whole = artwork::write_pack(packed(desktop()));
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string wrong_magic = whole;
  wrong_magic[5] ^= 1;
  std::vector<Case> cases = {
      {"empty", ""},
      {"the magic alone", whole.substr(0, 8)},
      {"another version", wrong_magic},
      {"a byte left over", whole + '\0'},
  };
  // Two sounds under one name: the sounds' lengths come last, each name by
  // its index in the text table; the second name's index made the first's.
  {
    artwork::Pack two;
    two.sound_ms = {{"zz1", 5}, {"zz2", 7}};
    std::string bytes = artwork::write_pack(two);
    ASSERT_TRUE(bytes.size() > 5 && bytes.substr(bytes.size() - 5, 1) == "\x02");
    ASSERT_EQ(bytes[bytes.size() - 2], bytes[bytes.size() - 4] + 1) << "the two names' indices, one after the other";
    std::string error;
    ASSERT_TRUE(artwork::read_pack(bytes, error)) << error;
    bytes[bytes.size() - 2] = bytes[bytes.size() - 4];
    cases.push_back({"a name given twice", bytes});
  }
  // Cut off anywhere: in the table, among the symbols, in the kitchens, at the last byte.
  for (size_t cut : {size_t(9), size_t(100), whole.size() / 3, whole.size() / 2, whole.size() - 40, whole.size() - 1})
    cases.push_back({"cut short", whole.substr(0, cut)});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
    std::string error;
    EXPECT_FALSE(artwork::read_pack(c.bytes, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
