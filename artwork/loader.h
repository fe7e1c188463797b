// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the scene data (YAML, parsed with libyaml) into the artwork model:
// the snacks (one folder each), the scene table made from them, the symbol
// library, the pictures (SVG, sized from their own width and height) and one
// file per scene, joined into the stage's frames, one per screen. Bad data fails with a message that
// names the file and line of the entry at fault.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/artwork.h"

namespace artwork {

class ArtworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SourceFile {
  std::string path;  // relative to assets/, e.g. "scenes/menu.yaml"
  std::string_view data;
};

// Shared files lie in pictures/, symbols/, scenes/ and lessons/; each snack
// keeps its own in snacks/<snack>/ (snack.yaml, kitchen.yaml, its lesson's
// and kitchen's scenes, its symbols, pictures/), found without a list.

// From the files built into the binary.
shell::Library load_embedded();

// From any set of files laid out like assets/ (the tests' fixtures).
shell::Library load(const std::vector<SourceFile>& files);

// Scene file of a scene: "menu" -> "scenes/menu.yaml", "bolu" ->
// "snacks/bolu/lesson.yaml", "masak bolu" -> "snacks/bolu/kitchen_scene.yaml".
std::string scene_file(std::string_view scene);

}  // namespace artwork
