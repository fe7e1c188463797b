// Reads the scene data (YAML, parsed with libyaml) into the artwork model:
// the symbol library (symbols/*.yaml), the pictures (pictures/*.svg, sized
// from their own width and height) and one file per scene (scenes/*.yaml),
// joined into the stage's 156 frames. Bad data fails with a message that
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

// Shared files lie in pictures/, symbols/ and scenes/; each kitchen keeps its
// own in kitchens/<snack>/ (pictures/, symbols.yaml, scene.yaml, kitchen.yaml).

// From the files built into the binary.
shell::Library load_embedded();

// From any set of files laid out like assets/ (the tests' fixtures).
shell::Library load(const std::vector<SourceFile>& files);

// Scene file of a scene: "masak lumpia" -> "scenes/masak_lumpia.yaml".
std::string scene_file(std::string_view scene);
// Where a cooking scene with a kitchen folder lives instead:
// "masak bolu" -> "kitchens/bolu/scene.yaml"; "" for any other scene.
std::string kitchen_scene_file(std::string_view scene);

}  // namespace artwork
