// SPDX-License-Identifier: GPL-3.0-or-later
// What the build says of a font, a sound, a picture or a scene file that
// cannot be read whole: each is refused, naming the file (or, for a scene
// file, its line) and why, rather than built into a game whose texts draw
// blank or whose sounds say nothing. Made from the game's own files, cut
// short or with a byte changed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "artwork/font_check.h"
#include "artwork/loader.h"
#include "platform/sound_lengths.h"

namespace {

std::string file_bytes(const std::string& path) {
  const artwork::EmbeddedFile* f = artwork::embedded_file(path);
  EXPECT_NE(f, nullptr) << path;
  return f ? std::string(f->data) : std::string();
}

std::string random_bytes(std::size_t n) {
  std::mt19937 random(17);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(random() & 0xff);
  return bytes;
}

std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = char(bytes[at] ^ 0x55);
  return bytes;
}

struct Case {
  std::string what;
  std::string bytes;
  std::string said;  // the start of the answer; empty for a whole file
};

bool starts(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

TEST(BadInputs, AFontCutShortOrDamagedIsRefusedWithWhy) {
  for (const char* font : {"fonts/Andika-Regular.ttf", "fonts/Andika-Bold.ttf"}) {
    const std::string whole = file_bytes(font);
    ASSERT_GT(whole.size(), 100000u);
    const std::vector<Case> cases = {
        {"whole", whole, ""},
        {"empty", "", "cut short: 0 bytes"},
        {"its header alone", whole.substr(0, 12), "cut short: 12 bytes, less than its table directory"},
        {"cut in half", whole.substr(0, whole.size() / 2), "cut short: its table '"},
        {"one byte short", whole.substr(0, whole.size() - 1), "cut short: "},
        {"a byte changed in its middle", flipped(whole, whole.size() / 2), "damaged: its table '"},
        {"a byte changed near its end", flipped(whole, whole.size() - 3), "damaged: its table '"},
        {"random bytes", random_bytes(whole.size()), "not a font"},
        {"a sound in its place", file_bytes("sounds/benar.ogg"), "not a font"},
    };
    for (const Case& c : cases) {
      const std::string said = artwork::font_problem(c.bytes);
      if (c.said.empty())
        EXPECT_EQ(said, "") << font << ", " << c.what;
      else
        EXPECT_TRUE(starts(said, c.said)) << font << ", " << c.what << ": " << said;
    }
  }
}

TEST(BadInputs, ASoundCutShortOrDamagedIsRefusedWithWhy) {
  for (std::string_view sound : platform::kLibrarySounds) {
    const std::string name = "sounds/" + std::string(sound) + ".ogg";
    const std::string whole = file_bytes(name);
    ASSERT_GT(whole.size(), 1000u) << name;
    const std::size_t last_page = whole.rfind("OggS");  // where the stream's last page starts
    ASSERT_GT(last_page, 0u) << name;
    const std::vector<Case> cases = {
        {"whole", whole, ""},
        {"empty", "", "cut short: the file is empty"},
        {"cut in half", whole.substr(0, whole.size() / 2), "cut short: "},
        {"without its last page", whole.substr(0, last_page), "cut short: it stops after"},
        {"one byte short", whole.substr(0, whole.size() - 1), "cut short: the file ends at byte"},
        {"a byte changed in its middle", flipped(whole, whole.size() / 2), "damaged: the page at byte"},
        {"a byte changed in its last page", flipped(whole, whole.size() - 2), "damaged: the page at byte"},
        {"random bytes", random_bytes(whole.size()), "not an Ogg Vorbis sound"},
        {"a picture in its place", file_bytes("pictures/app_icon.svg"), "not an Ogg Vorbis sound"},
    };
    for (const Case& c : cases) {
      const std::string said = platform::ogg_problem(c.bytes);
      if (c.said.empty())
        EXPECT_EQ(said, "") << name << ", " << c.what;
      else
        EXPECT_TRUE(starts(said, c.said)) << name << ", " << c.what << ": " << said;
    }
  }
}

// The game's files with one of them changed, loaded as the build loads them:
// the loader's message, or "" when it loads.
std::string load_with(const std::string& path, const std::string& bytes) {
  std::vector<artwork::SourceFile> files;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files())
    files.push_back({std::string(f.path), f.path == path ? std::string_view(bytes) : f.data});
  try {
    artwork::load(files);
  } catch (const artwork::ArtworkError& e) {
    return e.what();
  }
  return "";
}

TEST(BadInputs, APictureCutShortOrDamagedStopsTheLoaderAtItsLine) {
  const std::string path = "pictures/app_icon.svg";
  const std::string whole = file_bytes(path);
  const std::size_t body = whole.find("<path");
  ASSERT_NE(body, std::string::npos);
  auto line_of = [&](std::size_t at) { return std::to_string(1 + std::count(whole.begin(), whole.begin() + at, '\n')); };
  std::string unclosed = whole;
  unclosed.insert(body, "<g>");
  std::string bad_attribute = whole;
  bad_attribute.insert(body + 5, " d=\"M0 0");
  const std::vector<Case> cases = {
      {"whole", whole, ""},
      {"cut in half", whole.substr(0, whole.size() / 2), path + ":"},
      {"cut before its </svg>", whole.substr(0, whole.rfind("</svg>")), path + ":"},
      {"a group never closed", unclosed, path + ":"},
      {"an attribute never closed", bad_attribute, path + ":" + line_of(body) + ": not a whole SVG, damaged"},
  };
  for (const Case& c : cases) {
    const std::string said = load_with(path, c.bytes);
    if (c.said.empty()) {
      EXPECT_EQ(said, "") << c.what;
      continue;
    }
    EXPECT_TRUE(starts(said, c.said)) << c.what << ": " << said;
    EXPECT_NE(said.find("not a whole SVG"), std::string::npos) << c.what << ": " << said;
  }
  EXPECT_NE(load_with(path, whole.substr(0, whole.size() / 2)).find("cut short"), std::string::npos);
  EXPECT_NE(load_with(path, unclosed).find("damaged"), std::string::npos);
}

// Bytes that are not UTF-8 are reported at the line they are on, not at
// the file's first.
TEST(BadInputs, BadUtf8InAYamlFileIsReportedAtItsLine) {
  const std::string path = "scenes/menu.yaml";
  const std::string whole = file_bytes(path);
  const long lines = std::count(whole.begin(), whole.end(), '\n');
  ASSERT_GT(lines, 40);
  for (long line : {1L, 2L, 17L, lines}) {
    for (const std::string& bad : {std::string("\xff"), std::string("\xc3("), std::string("\xe2\x82")}) {
      // Into the end of a comment on that line, so that only its bytes are wrong.
      std::size_t start = 0;
      for (long l = 1; l < line; ++l) start = whole.find('\n', start) + 1;
      std::string changed = whole;
      changed.insert(whole.find('\n', start), " # " + bad);
      const std::string said = load_with(path, changed);
      EXPECT_TRUE(starts(said, path + ":" + std::to_string(line) + ": ")) << "line " << line << ": " << said;
      EXPECT_NE(said.find("UTF-8"), std::string::npos) << said;
    }
  }
}

}  // namespace
