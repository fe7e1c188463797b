// SPDX-License-Identifier: GPL-3.0-or-later
// title-pictures FILE: rasterises the title's pictures for a window of the
// stage's own size from the artwork built into it, packs them as the window
// does and writes them (platform/title_pictures.h) for the build to put
// into the game.
#include <SDL2/SDL.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

#include "artwork/built_in.h"
#include "platform/title_pictures.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: title-pictures FILE\n");
    return 2;
  }
  try {
    const shell::Library library = artwork::load_built_in();
    const std::optional<int> title = library.scenes.global_number("menu", 1);
    if (!title) throw std::runtime_error("the artwork has no title screen");
    const auto keys = platform::Renderer::screen_pictures(library, *title, 1.0);
    std::vector<platform::Renderer::Packed> pictures;
    for (SDL_Surface* s : platform::Renderer::rasterise_all(keys, std::max(1u, std::thread::hardware_concurrency())))
      pictures.push_back(platform::Renderer::pack(s));
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (pictures[i].bytes.empty()) throw std::runtime_error("cannot rasterise " + std::get<0>(keys[i]));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const std::string bytes = platform::write_title_pictures(keys, pictures);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "title-pictures: %s\n", e.what());
    return 1;
  }
}
