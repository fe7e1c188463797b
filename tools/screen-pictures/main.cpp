// SPDX-License-Identifier: GPL-3.0-or-later
// screen-pictures FILE: rasterises every screen's pictures, on every frame
// of its clips, for a window of the stage's own size and for full HD, from
// the artwork built into it; packs them as the window does and writes them
// (platform/built_in_pictures.h) for the build to put into the game.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <set>
#include <thread>

#include "artwork/built_in.h"
#include "platform/built_in_pictures.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen-pictures FILE\n");
    return 2;
  }
  try {
    const shell::Library library = artwork::load_built_in();
    // 1280x720 and 1920x1080: the stage's size, and its size on a full-HD screen.
    std::set<platform::Renderer::PictureKey> wanted;
    for (double scale : {1.0, 1.5})
      for (int global = 1; global <= library.scenes.screen_count(); ++global)
        for (auto& key : platform::Renderer::screen_pictures(library, global, scale, true)) wanted.insert(key);
    const std::vector<platform::Renderer::PictureKey> keys(wanted.begin(), wanted.end());
    std::vector<platform::Renderer::Packed> pictures;
    pictures.reserve(keys.size());
    // A few at a time, so that no more than a few screens' pixels wait to be packed.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr size_t kAtOnce = 32;
    for (size_t from = 0; from < keys.size(); from += kAtOnce) {
      const std::vector<platform::Renderer::PictureKey> some(keys.begin() + long(from),
                                                             keys.begin() + long(std::min(keys.size(), from + kAtOnce)));
      for (SDL_Surface* s : platform::Renderer::rasterise_all(some, threads))
        pictures.push_back(platform::Renderer::pack(s));
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (pictures[i].bytes.empty()) throw std::runtime_error("cannot rasterise " + std::get<0>(keys[i]));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const std::string bytes = platform::BuiltInPictures::write(keys, pictures);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screen-pictures: %s\n", e.what());
    return 1;
  }
}
