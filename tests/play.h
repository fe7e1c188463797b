// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the real game headless through the driver's own commands, for tests
// that read like a player's path: ask("click btn_keluar"), ask("sounds").
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "artwork/loader.h"
#include "shell/progress.h"
#include "shell/scene_table.h"
#include "shell/snacks.h"
#include "tools/drive/driver.h"

namespace play {

inline const shell::Library& library() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
}

// The game's scenes as its design numbers them: 23 scenes, 156 screens. The
// snacks' folders must make exactly this table (tests/artwork_test.cpp), and
// what pins a screen's number to the design reads it from here. Everything
// else counts what the library holds.
inline const shell::Scene kDesignScenes[] = {
    {"menu", 1, 4},           {"resep", 5, 6},           {"game", 11, 3},
    {"lumpia", 14, 5},        {"masak lumpia", 19, 9},   {"bolu", 28, 5},
    {"masak bolu", 33, 9},    {"cucur", 42, 5},          {"masak cucur", 47, 10},
    {"cenil", 57, 5},         {"masak cenil", 62, 9},    {"klepon", 71, 5},
    {"masak klepon", 76, 8},  {"onde", 84, 5},           {"masak onde", 89, 9},
    {"semar", 98, 5},         {"masak semar", 103, 13},  {"lupis", 116, 5},
    {"masak lupis", 121, 9},  {"getuk", 130, 5},         {"masak getuk", 135, 8},
    {"kroket", 143, 5},       {"masak kroket", 148, 9},
};
inline const int kDesignScreens =
    std::end(kDesignScenes)[-1].first_global + std::end(kDesignScenes)[-1].screens - 1;
// The screens the game added after the design's, in their order: who is
// playing and a new player, the sticker book and its certificate, the
// grown-ups' corner.
inline const shell::Scene kScenesAfterTheDesigns[] = {
    {"pemain", kDesignScreens + 1, 2},
    {"koleksi", kDesignScreens + 3, 2},
    {"dewasa", kDesignScreens + 5, 6},
};

// The names of a library's snacks, in their order.
inline std::vector<std::string> snack_names(const shell::Library& lib = library()) {
  std::vector<std::string> names;
  for (const shell::Snack& s : lib.snacks) names.push_back(s.name);
  return names;
}

// A table of the design's with a row per snack names exactly the library's
// snacks: every snack once, none left out and none the library lacks.
inline ::testing::AssertionResult names_every_snack(const std::vector<std::string>& rows,
                                                     const shell::Library& lib = library()) {
  std::map<std::string, int> seen;
  for (const std::string& r : rows) ++seen[r];
  std::string wrong;
  for (const shell::Snack& s : lib.snacks)
    if (!seen.count(s.name)) wrong += " no row for " + s.name + ";";
  for (const auto& [name, n] : seen) {
    if (!lib.snack(name)) wrong += " a row for " + name + ", which is no snack of the game;";
    if (n > 1) wrong += " " + std::to_string(n) + " rows for " + name + ";";
  }
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the table's snacks are not the game's:" << wrong;
}
// The same for any table: `name_of` gives a row's snack (a member pointer or
// a function).
template <class Rows, class NameOf>
::testing::AssertionResult names_every_snack(const Rows& rows, NameOf name_of, const shell::Library& lib = library()) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.emplace_back(std::invoke(name_of, row));
  return names_every_snack(names, lib);
}

struct Session {
  Session() : Session(library()) {}
  explicit Session(const shell::Library& artwork) : driver(artwork) {}
  Session(const shell::Library& artwork, shell::ProgressStore& store)
      : driver(artwork, drive::Driver::default_shot(), &store) {}
  drive::Driver driver;

  // The driver's answer to one command, without the final newline.
  std::string ask(const std::string& command) {
    std::ostringstream out;
    driver.run(command, out);
    std::string s = out.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::string screen() { return ask("screen"); }
  std::string sounds() { return ask("sounds"); }
  bool visible(const std::string& name) {
    return ask("get " + name).find(" visible=1 ") != std::string::npos;
  }
  shell::Stage& stage() { return driver.game().stage(); }
  // Presses Tab until the named control has the focus, as a child at the
  // keyboard would; false when a whole round of Tabs never reaches it.
  bool tab_to(const std::string& name) {
    for (std::size_t i = 0; i <= stage().focus_order().size(); ++i) {
      if (stage().focused() && stage().focused()->name() == name) return true;
      ask("key Tab");
    }
    return stage().focused() && stage().focused()->name() == name;
  }
};

// The text an element shows ("<no NAME>" when the screen has none).
inline std::string text_of(Session& game, const std::string& name) {
  std::string g = game.ask("get " + name);
  auto q = g.find(" text=\"");
  return q == std::string::npos ? "<no " + name + ">" : g.substr(q + 7, g.size() - q - 8);
}

// The screen shown, as scene/n.
inline std::string where(Session& game) {
  std::string s = game.screen();
  return s.substr(0, s.rfind(' '));
}

// Plays a snack's quiz to its won screen and presses masak, as a child
// would; false unless that leads to the cooking game's first step.
inline bool cook(Session& game, const shell::Snack& snack) {
  game.ask("goto game/" + std::to_string(snack.game_list()));
  game.ask("click " + snack.name + "2");
  game.ask("click mainkan");
  for (const std::string& item : snack.quiz.correct) game.ask("click " + item);
  game.ask("frames 1");
  game.ask("click masak");
  return where(game) == "masak " + snack.name + "/1";
}
// The snack by its place among the game's snacks, or by its name (false, and
// a failure, when the game has no such snack).
inline bool cook(Session& game, int snack) { return cook(game, library().snacks.at(std::size_t(snack))); }
inline bool cook(Session& game, std::string_view snack) {
  const shell::Snack* s = library().snack(snack);
  if (!s) ADD_FAILURE() << "the game has no snack " << snack;
  return s && cook(game, *s);
}

// A new game of the scene, then straight to one of its step screens.
inline void open_step(Session& game, const std::string& scene, int step) {
  game.ask("goto " + scene + "/1");
  if (step > 1) game.ask("goto " + scene + "/" + std::to_string(step));
  ASSERT_EQ(where(game), scene + "/" + std::to_string(step));
}

// The frame a clip shows; -1 when the screen has no such clip.
inline int frame_of(Session& game, const std::string& clip) {
  std::string g = game.ask("get " + clip);
  auto f = g.find(" frame=");
  return f == std::string::npos ? -1 : std::stoi(g.substr(f + 7));
}

// A game whose progress is kept in memory the test can look into, with the
// questions the progress screens' tests ask of it.
struct StoredGame : ::testing::Test {
  shell::MemoryStore store;
  Session game{library(), store};
  shell::ProgressBook& book() { return game.driver.game().progress(); }
  std::string ask(const std::string& c) { return game.ask(c); }
  std::string text(const std::string& name) { return text_of(game, name); }
  int frame(const std::string& name) { return frame_of(game, name); }
  std::string where() { return play::where(game); }
};

// Every control shown is big enough for a child's finger, and is what a
// tap on its middle finds.
inline void expect_controls_big_and_uncovered(Session& game) {
  for (const shell::Element* e : game.stage().elements()) {
    if (e->kind() != shell::Kind::Control || !e->visible()) continue;
    shell::Rect b = game.stage().box(*e);
    EXPECT_GE(b.r - b.l, 64) << e->name();
    EXPECT_GE(b.b - b.t, 64) << e->name();
    EXPECT_EQ(game.stage().hit((b.l + b.r) / 2, (b.t + b.b) / 2), e) << e->name() << " is covered";
  }
}

// How often `what` stands in `text` ("benar:" in a sounds line).
inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace play
