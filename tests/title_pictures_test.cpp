// SPDX-License-Identifier: GPL-3.0-or-later
// The title's pictures that the build rasterised for a window of the
// stage's size: they are this artwork's, pixel for pixel what the window
// would make itself, and a file that does not match is not taken.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/title_pictures.h"
#include "tests/play.h"

namespace {

std::vector<platform::Renderer::PictureKey> title_keys() {
  const shell::Library& lib = play::library();
  return platform::Renderer::screen_pictures(lib, *lib.scenes.global_number("menu", 1), 1.0);
}

TEST(TitlePictures, TheBuiltInOnesAreTheTitlesAsTheWindowMakesThem) {
  const auto keys = title_keys();
  ASSERT_GT(keys.size(), 5u);
  const auto built = platform::read_title_pictures(platform::built_in_title_pictures(), keys);
  ASSERT_TRUE(built) << "the built-in title pictures are not this artwork's";
  const std::vector<SDL_Surface*> made = platform::Renderer::rasterise_all(keys, 4);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const platform::Renderer::Packed now = platform::Renderer::pack(made[i]);
    EXPECT_EQ((*built)[i].w, now.w) << std::get<0>(keys[i]);
    EXPECT_EQ((*built)[i].h, now.h) << std::get<0>(keys[i]);
    EXPECT_TRUE((*built)[i].bytes == now.bytes) << std::get<0>(keys[i]) << " is drawn otherwise";
  }
}

TEST(TitlePictures, AFileThatDoesNotMatchIsNotTaken) {
  const auto keys = title_keys();
  const std::string_view file = platform::built_in_title_pictures();
  auto other = keys;
  std::get<1>(other.back()) += 1;  // one picture at another size
  auto fewer = keys;
  fewer.pop_back();
  std::string renamed(file);
  renamed.replace(renamed.find(std::get<0>(keys.front())), 1, "#");
  struct Case {
    const char* what;
    std::string_view bytes;
    const std::vector<platform::Renderer::PictureKey>& keys;
  };
  const Case cases[] = {
      {"the same file", file, keys},
      {"another size asked for", file, other},
      {"fewer pictures asked for", file, fewer},
      {"cut short", file.substr(0, file.size() - 1), keys},
      {"a picture renamed", renamed, keys},
      {"nothing", "", keys},
  };
  for (const Case& c : cases) EXPECT_EQ(bool(platform::read_title_pictures(c.bytes, c.keys)), c.what == cases[0].what) << c.what;
}

}  // namespace
