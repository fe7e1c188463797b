// SPDX-License-Identifier: GPL-3.0-or-later
// artwork-pack FILE: loads the artwork built into this binary with the
// desktop loader and writes it, with each library sound's length (and that
// of its recordings in the other languages), as one
// artwork pack (artwork/pack.h) for the browser build. First it reads every
// font and sound whole (the loader reads every picture whole): one that is
// cut short or damaged stops the build with its file and why.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "artwork/embedded.h"
#include "artwork/font_check.h"
#include "artwork/loader.h"
#include "artwork/pack.h"
#include "platform/sound_lengths.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artwork-pack FILE\n");
    return 2;
  }
  int unreadable = 0;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    std::string problem, source = "assets/" + std::string(f.path);
    if (f.path.starts_with("fonts/")) {
      problem = artwork::font_problem(f.data);
      source = DAPUR_FONT_DIR "/" + std::string(f.path.substr(6));
    } else if (f.path.starts_with("sounds/") && f.path.ends_with(".ogg")) {
      problem = platform::ogg_problem(f.data);
      // Another language's voice, which the build made (voices/<code>/ in the build directory).
      if (f.path.find('/', 7) != std::string_view::npos) source = "the voice " + std::string(f.path) + " (tools/make-voices)";
    }
    if (problem.empty()) continue;
    std::fprintf(stderr, "artwork-pack: %s: %s\n", source.c_str(), problem.c_str());
    ++unreadable;
  }
  if (unreadable) return 1;
  artwork::Pack pack;
  try {
    pack.library = artwork::load_embedded();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artwork-pack: cannot load the artwork: %s\n", e.what());
    return 1;
  }
  for (std::string_view sound : platform::kLibrarySounds) {
    auto ms = platform::sound_length_ms(sound);
    if (!ms) {
      std::fprintf(stderr, "artwork-pack: assets/sounds/%.*s.ogg: missing (the games play it)\n", int(sound.size()),
                   sound.data());
      return 1;
    }
    pack.sound_ms.emplace(sound, *ms);
  }
  // And of each one's recordings in the other languages, as "CODE/NAME".
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    const std::string_view path = f.path;
    const std::size_t slash = path.find('/', 7);
    if (!path.starts_with("sounds/") || !path.ends_with(".ogg") || slash == std::string_view::npos) continue;
    const std::string_view sound = path.substr(slash + 1, path.size() - slash - 1 - 4);
    for (std::string_view library : platform::kLibrarySounds)
      if (sound == library) pack.sound_ms.emplace(path.substr(7, path.size() - 7 - 4), *platform::ogg_length_ms(f.data));
  }
  const std::string bytes = artwork::write_pack(pack);
  // The pack must read back as the very artwork it was written from.
  std::string error;
  auto again = artwork::read_pack(bytes, error);
  if (!again || !artwork::same_library(again->library, pack.library) || again->sound_ms != pack.sound_ms) {
    std::fprintf(stderr, "artwork-pack: the pack does not read back the same: %s\n", error.c_str());
    return 1;
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "artwork-pack: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "artwork-pack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
