// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen's pictures as the build made them: the file built into the
// game holds each screen's pictures for a window of the stage's size and
// for full HD, pixel for pixel what the window would rasterise; a file not
// made for this game is not used at all; and a screen reached before its
// pictures were made ahead is drawn from them without rasterising one.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "app/scripts.h"
#include "artwork/loader.h"
#include "platform/built_in_pictures.h"
#include "platform/headless.h"
#include "platform/renderer.h"
#include "shell/game.h"
#include "tests/window/canvas.h"

namespace {

using Key = platform::Renderer::PictureKey;
using platform::BuiltInPictures;
using platform::Renderer;

const shell::Library& library() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
}

const BuiltInPictures& built() {
  static const BuiltInPictures pictures(platform::built_in_screen_pictures());
  return pictures;
}

std::string unpacked(const Renderer::Packed& p) {
  std::string pixels(size_t(p.w) * p.h * 4, '\0');
  return Renderer::unpack_pixels(p, pixels.data()) ? pixels : std::string();
}

TEST(BuiltInPictures, TheGameHoldsEveryScreensPicturesAtTheStagesSizeAndFullHd) {
  ASSERT_GT(built().size(), 0u) << "the build's file is not read";
  for (double scale : {1.0, 1.5})
    for (int global = 1; global <= library().scenes.screen_count(); ++global)
      for (const Key& key : Renderer::screen_pictures(library(), global, scale, true))
        EXPECT_TRUE(built().load(key)) << std::get<0>(key) << " " << std::get<1>(key) << "x" << std::get<2>(key);
}

TEST(BuiltInPictures, ItsPicturesAreWhatTheWindowWouldRasterise) {
  // A spread of them: a full-stage background made in bands, a card, a
  // button, small things, at both sizes.
  const std::vector<Key> keys = {{"bg_dapur", 1920, 1080}, {"recipe_kartu", 1124, 700}, {"btn_main", 420, 156},
                                 {"dialog_bayangan", 1280, 720}, {"koleksi_latar", 1920, 1080}};
  for (const Key& key : keys) {
    SCOPED_TRACE(std::get<0>(key) + " " + std::to_string(std::get<1>(key)));
    std::optional<Renderer::Packed> from_build = built().load(key);
    ASSERT_TRUE(from_build);
    Renderer::Packed made = Renderer::pack(Renderer::rasterise_all({key}, 4).front());
    ASSERT_FALSE(made.bytes.empty());
    EXPECT_EQ(made.w, from_build->w);
    EXPECT_EQ(made.h, from_build->h);
    EXPECT_EQ(made.mode, from_build->mode);
    const std::string a = unpacked(made), b = unpacked(*from_build);
    ASSERT_FALSE(b.empty());
    EXPECT_TRUE(a == b) << "the pixels differ";
  }
}

// How many of the pages of `bytes` this process has mapped (the kernel's
// own account of it, /proc/self/pagemap).
long resident_pages(std::string_view bytes) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::uintptr_t from = std::uintptr_t(bytes.data()) / page, to = (std::uintptr_t(bytes.data()) + bytes.size()) / page;
  std::FILE* f = std::fopen("/proc/self/pagemap", "rb");
  if (!f) return -1;
  long n = 0;
  for (std::uintptr_t p = from; p <= to; ++p) {
    std::uint64_t entry = 0;
    if (std::fseek(f, long(p * 8), SEEK_SET) != 0 || std::fread(&entry, 8, 1, f) != 1) n = -1;
    if (n >= 0 && (entry >> 63)) ++n;
  }
  std::fclose(f);
  return n;
}

TEST(BuiltInPictures, PicturesTakenLeaveNoneOfTheFileInMemory) {
  // A tour of every screen reads most of the file: what it took is the
  // renderer's copy, not the file's pages.
  const std::string_view file = platform::built_in_screen_pictures();
  long taken = 0;
  for (int global = 1; global <= library().scenes.screen_count(); ++global)
    for (const Key& key : Renderer::screen_pictures(library(), global, 1.5))
      if (auto p = built().load(key)) taken += long(p->bytes.size());
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_GT(taken, 8l << 20);
  const long resident = resident_pages(file);
  ASSERT_GE(resident, 0) << "cannot read /proc/self/pagemap";
  // What was taken since the last give-back, and the runs around it.
  EXPECT_LE(resident * page, long(BuiltInPictures::kReleaseEvery) + (2l << 20))
      << resident << " pages of the file still mapped, after " << taken << " bytes taken";
}

TEST(BuiltInPictures, AFileNotMadeForThisGameIsNotUsed) {
  const std::vector<Key> keys = {{"btn_main", 280, 104}, {"recipe_titik", 27, 27}};
  std::vector<Renderer::Packed> pictures;
  for (SDL_Surface* s : Renderer::rasterise_all(keys, 2)) pictures.push_back(Renderer::pack(s));
  const std::string good = BuiltInPictures::write(keys, pictures);
  ASSERT_EQ(2u, BuiltInPictures(good).size());
  ASSERT_TRUE(BuiltInPictures(good).load(keys[1]));
  EXPECT_FALSE(BuiltInPictures(good).load(Key{"btn_main", 281, 104}));

  auto changed = [&](size_t at, char to) {
    std::string bad = good;
    bad.at(at) = to;
    return bad;
  };
  std::vector<Renderer::Packed> too_big = pictures;
  too_big[1].w = 400;
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"another kind of file", changed(7, '9')},
      {"made with another SDL_image", changed(8 + 8, char(good[16] + 1))},  // its patch number
      {"cut short", good.substr(0, good.size() - 1)},
      {"with bytes after", good + "x"},
      {"a count past its end", changed(8 + 12 + 3, '\x7f')},
      {"a picture bigger than asked for", BuiltInPictures::write(keys, too_big)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltInPictures read(c.file);
    EXPECT_EQ(0u, read.size());
    EXPECT_FALSE(read.load(keys[0]));
  }
}

TEST(BuiltInPictures, AScreenReachedBeforeItsPicturesWereMadeAheadRasterisesNone) {
  platform::HeadlessPlatform headless;
  shell::Game game(library(), headless);
  headless.attach(game);
  app::install_scripts(game);
  game.start();
  // The kitchen's first step, straight from the title: nothing made ahead.
  ASSERT_TRUE(game.navigate("bolu", 1));
  window_test::Canvas with_build(1920, 1080), without(1920, 1080);
  ASSERT_TRUE(with_build.sdl && without.sdl);
  Renderer from_build(with_build.sdl), rasterising(without.sdl);
  from_build.use_built_in_pictures(std::make_shared<const BuiltInPictures>(platform::built_in_screen_pictures()));
  from_build.update(game.stage(), 1.5, 0, 0);
  EXPECT_EQ(0, from_build.pictures_made());
  EXPECT_GT(from_build.pictures_from_disk(), 3);
  rasterising.update(game.stage(), 1.5, 0, 0);
  EXPECT_GT(rasterising.pictures_made(), 3);
  with_build.paint(from_build);
  without.paint(rasterising);
  EXPECT_TRUE(with_build.pixels() == without.pixels()) << "the screen looks different";
}

}  // namespace
