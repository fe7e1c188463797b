// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures kept on disk: what is stored reads back exactly, in this run and
// the next; a file that is not whole or not right is never taken; the folder
// keeps within its budget, letting go of what was read longest ago; a
// folder that cannot be written costs nothing but the saving; and a screen
// drawn by a later start comes from the disk, pixel for pixel as rasterised.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/scripts.h"
#include "artwork/loader.h"
#include "platform/headless.h"
#include "platform/picture_disk_cache.h"
#include "platform/renderer.h"
#include "shell/game.h"
#include "tests/window/canvas.h"

namespace {

namespace fs = std::filesystem;
using platform::PictureDiskCache;
using platform::Renderer;

struct Folder {
  Folder()
      : path(fs::temp_directory_path() / ("dapur-pictures-" + std::to_string(::getpid()) + "-" + std::to_string(++n))) {
    fs::remove_all(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
  static inline int n = 0;
};

// A picture of the game's, rasterised and packed as the window packs it.
Renderer::Packed packed(const Renderer::PictureKey& key) {
  return Renderer::pack(Renderer::rasterise_all({key}, 2).front());
}

const Renderer::PictureKey kLogo{"app_icon", 120, 120};
const Renderer::PictureKey kKitchen{"bg_dapur", 640, 360};

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
  return out;
}

TEST(PictureDiskCache, WhatIsStoredReadsBackExactlyInALaterRun) {
  Folder folder;
  const Renderer::Packed logo = packed(kLogo);
  ASSERT_FALSE(logo.bytes.empty());
  {
    PictureDiskCache cache(folder.path);
    EXPECT_FALSE(cache.load(kLogo)) << "an empty folder has it";
    cache.store(kLogo, logo);
  }
  PictureDiskCache later(folder.path);
  const std::optional<Renderer::Packed> back = later.load(kLogo);
  ASSERT_TRUE(back);
  EXPECT_EQ(logo.w, back->w);
  EXPECT_EQ(logo.h, back->h);
  EXPECT_EQ(logo.mode, back->mode);
  EXPECT_TRUE(logo.bytes == back->bytes);
  // The same picture at another size is another picture.
  EXPECT_FALSE(later.load({std::get<0>(kLogo), 121, 120}));
  EXPECT_FALSE(later.load({"no_such_picture", 120, 120}));
  EXPECT_EQ(1u, files_in(folder.path).size());
}

TEST(PictureDiskCache, AFileNotWholeOrNotRightIsNotTaken) {
  Folder folder;
  const Renderer::Packed logo = packed(kLogo);
  PictureDiskCache cache(folder.path);
  cache.store(kLogo, logo);
  const auto files = files_in(folder.path);
  ASSERT_EQ(1u, files.size());
  std::ifstream in(files[0], std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  auto flipped = [&](size_t at) {
    std::string s = whole;
    s[at] = char(s[at] ^ 0x5A);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() - 1)},
      {"its header only", whole.substr(0, 36)},
      {"longer than it says", whole + "x"},
      {"another magic", flipped(0)},
      {"a width of nought",
       [&] {
         std::string s = whole;
         s.replace(8, 4, std::string(4, '\0'));
         return s;
       }()},
      {"a width one less",
       [&] {
         std::string s = whole;
         s[8] = char(s[8] - 1);
         return s;
       }()},
      {"another blend mode", flipped(16)},
      {"a byte of the pixels changed", flipped(whole.size() / 2)},
      {"the last byte changed", flipped(whole.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(cache.load(kLogo));
    EXPECT_FALSE(PictureDiskCache(folder.path).load(kLogo));
  }
  // Made again, the picture is written anew, and read.
  cache.store(kLogo, logo);
  const auto back = cache.load(kLogo);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->bytes == logo.bytes);
}

// A file cannot make the window take more memory than the picture asked
// for: pixels larger than the size asked for are not taken.
TEST(PictureDiskCache, PixelsLargerThanAskedForAreNotTaken) {
  Folder folder;
  PictureDiskCache cache(folder.path);
  const Renderer::PictureKey small{std::get<0>(kLogo), std::get<1>(kLogo) / 2, std::get<2>(kLogo) / 2};
  cache.store(small, packed(kLogo));
  EXPECT_FALSE(cache.load(small));
  cache.store(small, packed(small));
  EXPECT_TRUE(cache.load(small));
}

TEST(PictureDiskCache, KeepsWithinItsBudgetLettingGoOfWhatWasReadLongestAgo) {
  Folder folder;
  const Renderer::Packed kitchen = packed(kKitchen);
  const long long one = (long long)kitchen.bytes.size() + 64;
  PictureDiskCache cache(folder.path, 4 * one);  // room for four
  const std::string name = std::get<0>(kKitchen);
  std::vector<Renderer::PictureKey> keys;
  for (int i = 0; i < 4; ++i) keys.push_back({name, 640 + i, 360});
  // A file's time is the kernel's coarse clock (a few ms a tick): the
  // stores are that far apart, so that they have an order.
  for (const auto& key : keys) {
    cache.store(key, kitchen);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The first one is read again (later than the others were written).
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(cache.load(keys[0]));
  keys.push_back({name, 644, 360});  // the fifth: over budget
  cache.store(keys.back(), kitchen);
  long long total = 0;
  for (const auto& f : files_in(folder.path)) total += (long long)fs::file_size(f);
  EXPECT_LE(total, 4 * one);
  EXPECT_TRUE(cache.load(keys[0])) << "the picture read last went";
  EXPECT_FALSE(cache.load(keys[1])) << "the picture read longest ago stayed";
  EXPECT_FALSE(cache.load(keys[2])) << "not down to three quarters";
  EXPECT_TRUE(cache.load(keys[3]));
  EXPECT_TRUE(cache.load(keys.back())) << "the newest went";
}

TEST(PictureDiskCache, AFolderThatCannotBeWrittenCostsOnlyTheSaving) {
  Folder folder;
  fs::create_directories(folder.path);
  std::ofstream(folder.path / "a-file") << "not a folder";
  PictureDiskCache cache(folder.path / "a-file" / "pictures");
  cache.store(kLogo, packed(kLogo));
  EXPECT_FALSE(cache.load(kLogo));
  EXPECT_EQ(1u, files_in(folder.path).size());
}

TEST(PictureDiskCache, TheFolderFollowsTheEnvironment) {
  struct Case {
    const char* own;  // DAPUR_PICTURE_CACHE; null: unset
    const char* xdg;  // XDG_CACHE_HOME
    const char* home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {nullptr, "/var/cache/ani", "/home/ani", "/var/cache/ani/dapur-nusantara/pictures"},
      {nullptr, nullptr, "/home/ani", "/home/ani/.cache/dapur-nusantara/pictures"},
      {nullptr, "relative/cache", "/home/ani", "/home/ani/.cache/dapur-nusantara/pictures"},
      {"/srv/kelas/gambar", "/var/cache/ani", "/home/ani", "/srv/kelas/gambar"},
      {"0", "/var/cache/ani", "/home/ani", std::nullopt},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  const char* keep[] = {"DAPUR_PICTURE_CACHE", "XDG_CACHE_HOME", "HOME"};
  std::vector<std::optional<std::string>> kept;
  for (const char* name : keep)
    kept.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
  for (const Case& c : cases) {
    set("DAPUR_PICTURE_CACHE", c.own);
    set("XDG_CACHE_HOME", c.xdg);
    set("HOME", c.home);
    const auto folder = PictureDiskCache::default_folder();
    EXPECT_EQ(c.folder, folder ? std::optional<std::string>(folder->string()) : std::nullopt)
        << (c.own ? c.own : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  for (size_t i = 0; i < kept.size(); ++i) set(keep[i], kept[i] ? kept[i]->c_str() : nullptr);
}

using window_test::Canvas;

std::string drawn(Canvas& canvas, Renderer& r, const shell::Stage& stage, double scale) {
  r.update(stage, scale, 0, 0);
  canvas.paint(r);
  return canvas.pixels();
}

// A screen that a later start comes to before its pictures were made ahead
// takes them from the disk: none rasterised, the very same pixels.
TEST(PictureDiskCache, AScreenOfALaterStartComesFromTheDiskAsItWasRasterised) {
  static const shell::Library library = artwork::load_embedded();
  platform::HeadlessPlatform headless;
  shell::Game game(library, headless);
  headless.attach(game);
  app::install_scripts(game);
  game.start();
  ASSERT_TRUE(game.navigate("masak bolu", 2));
  Folder folder;
  constexpr double kScale = 1.5;
  std::string first;
  {
    Canvas canvas(1920, 1080);
    Renderer renderer(canvas.sdl);
    renderer.use_disk_cache(std::make_shared<PictureDiskCache>(folder.path));
    first = drawn(canvas, renderer, game.stage(), kScale);
    ASSERT_GT(renderer.pictures_made(), 3);
    EXPECT_EQ(0, renderer.pictures_from_disk());
    renderer.finish_preparing();  // what it rasterised is packed and stored
  }
  ASSERT_FALSE(files_in(folder.path).empty());
  Canvas canvas(1920, 1080);
  Renderer later(canvas.sdl);
  later.use_disk_cache(std::make_shared<PictureDiskCache>(folder.path));
  const std::string again = drawn(canvas, later, game.stage(), kScale);
  EXPECT_EQ(0, later.pictures_made());
  EXPECT_GT(later.pictures_from_disk(), 3);
  EXPECT_TRUE(first == again) << "drawn otherwise from the disk";
}

}  // namespace
