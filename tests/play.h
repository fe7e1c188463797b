// Plays the real game headless through the driver's own commands, for tests
// that read like a player's path: ask("click btn_keluar"), ask("sounds").
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "artwork/loader.h"
#include "shell/snacks.h"
#include "tools/drive/driver.h"

namespace play {

inline const shell::Library& library() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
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
inline bool cook(Session& game, int snack) {
  std::string name(library().snacks[std::size_t(snack)].name);
  game.ask("goto game/" + std::to_string(library().snacks[std::size_t(snack)].game_list()));
  game.ask("click " + name + "2");
  game.ask("click mainkan");
  for (auto item : library().snacks[std::size_t(snack)].quiz.correct) game.ask("click " + std::string(item));
  game.ask("frames 1");
  game.ask("click masak");
  return where(game) == "masak " + name + "/1";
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
