// Small artworks for the engine tests: a few scene files written inline,
// every other scene left empty, and a handful of pictures and symbols.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "artwork/loader.h"
#include "shell/scene_table.h"

namespace fixture {

// A 100 x 50 box and a full-stage sheet.
inline const std::string kBox =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50"/></svg>)";
inline const std::string kSheet =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"><rect width="1280" height="720"/></svg>)";

// scenes: scene name -> the text under "layers:"; symbols: the text under
// "symbols:"; files: any further files by path ("kitchens/bolu/kitchen.yaml").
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
  for (const shell::Scene& s : shell::kScenes) {
    std::string name(s.name);
    auto it = scenes.find(name);
    add(artwork::scene_file(name),
        "scene: " + name + "\nlayers:\n" + (it == scenes.end() ? "  []\n" : it->second));
  }
  for (const auto& [path, text] : files_too) add(path, text);
  return artwork::load(files);
}

}  // namespace fixture
