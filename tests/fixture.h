// SPDX-License-Identifier: GPL-3.0-or-later
// Small artworks for the engine tests: a few scene files written inline,
// every other scene left empty, and a handful of pictures and symbols.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "artwork/loader.h"
#include "shell/scene_table.h"

namespace fixture {

// A 100 x 50 box and a full-stage sheet.
inline const std::string kBox =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50"/></svg>)";
inline const std::string kSheet =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"><rect width="1280" height="720"/></svg>)";

// The least a snack's folder holds: its file and a kitchen of `steps` steps
// (each hiding its arrow p1, p2 ...), its buttons of the fixture's `button`
// symbol on its lists; `order` is its place among the fixture's snacks. The
// scenes given to library() for its lesson and kitchen fill their files.
inline std::map<std::string, std::string> snack(const std::string& name, int order, int steps,
                                                const std::string& category = "tepung") {
  const std::string at = "[" + std::to_string(120 * order) + ", 600]";
  std::string kitchen = "snack: " + name + "\nsteps:\n";
  for (int s = 1; s <= steps; ++s)
    kitchen += "  - {hide: [p" + std::to_string(s) + "], next: p" + std::to_string(s) + "}\n";
  return {{"snacks/" + name + "/snack.yaml",
           "snack: " + name + "\norder: " + std::to_string(order) + "\ntitle: " + name + "\nin_sentence: " + name +
               "\ncategory: " + category + "\ngame_button: {symbol: button, at: " + at +
               "}\nrecipe_button: {symbol: button, at: " + at +
               "}\nlesson: {facts: [enak], back: b, game_list: g, instructions: i, instructions_back: ib}\n"
               "quiz: {correct: [a], distractors: [z], back: qb}\n"
               "recipe: {card: button, next: n, previous: v}\n"},
          {"snacks/" + name + "/kitchen.yaml", kitchen}};
}

// scenes: scene name -> the text under "layers:"; symbols: the text under
// "symbols:"; files: any further files by path (snack folders from snack()).
// Every scene without a text gets an empty file.
inline shell::Library library(const std::map<std::string, std::string>& scenes,
                              const std::string& symbols = "",
                              const std::map<std::string, std::string>& files_too = {}) {
  static std::deque<std::string> keep;  // the files hold views of these
  keep.clear();
  std::vector<artwork::SourceFile> files;
  auto add = [&](std::string path, std::string text) {
    keep.push_back(std::move(text));
    files.push_back({std::move(path), keep.back()});
  };
  add("pictures/box.svg", kBox);
  add("pictures/sheet.svg", kSheet);
  add("symbols/fixture.yaml", "symbols:\n  button:\n    type: button\n    layers:\n"
                              "      - picture: box\n" + symbols);
  std::vector<std::string> names;
  const shell::SceneTable shell_scenes;  // the shell's own scenes alone
  for (const shell::Scene& s : shell_scenes.scenes()) names.push_back(s.name);
  for (const auto& [path, text] : files_too) {
    add(path, text);
    const std::string own = "/snack.yaml";
    if (path.starts_with("snacks/") && path.ends_with(own)) {
      std::string snack = path.substr(7, path.size() - 7 - own.size());
      names.push_back(snack);
      names.push_back("masak " + snack);
    }
  }
  for (const std::string& name : names) {
    auto it = scenes.find(name);
    add(artwork::scene_file(name), "scene: " + name + "\nlayers:\n" + (it == scenes.end() ? "  []\n" : it->second));
  }
  return artwork::load(files);
}

// The tests' own snack folders (tests/fixtures/snacks: pisang), by their
// paths under assets/ ("snacks/pisang/snack.yaml").
inline std::map<std::string, std::string> fixture_snack_files() {
  namespace fs = std::filesystem;
  const fs::path fixtures = fs::path(DAPUR_SOURCE_DIR) / "tests" / "fixtures";
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(fixtures / "snacks")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[fs::relative(entry.path(), fixtures).generic_string()] = text.str();
  }
  return files;
}

// The game's artwork and the tests' snack folders beside it, with `change`
// applied to the folders' files first.
inline shell::Library with_fixture_snacks(
    const std::function<void(std::map<std::string, std::string>&)>& change = {}) {
  static std::deque<std::string> keep;  // the library holds views of these
  std::map<std::string, std::string> extra = fixture_snack_files();
  if (change) change(extra);
  std::vector<artwork::SourceFile> files;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) files.push_back({std::string(f.path), f.data});
  for (auto& [path, text] : extra) {
    keep.push_back(std::move(text));
    files.push_back({path, keep.back()});
  }
  return artwork::load(files);
}

// The same, unchanged, loaded once.
inline const shell::Library& game_with_fixture_snacks() {
  static const shell::Library lib = with_fixture_snacks();
  return lib;
}

}  // namespace fixture
