// SPDX-License-Identifier: GPL-3.0-or-later
// An SDL surface that frees itself, and an SVG rasterised by SDL_image as
// the renderer's own pictures are laid out (ARGB8888), for the picture tests.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <string_view>

namespace window_test {

struct Surface {
  explicit Surface(SDL_Surface* s) : s(s) {}
  ~Surface() {
    if (s) SDL_FreeSurface(s);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  SDL_Surface* s;
};

// The SVG in one go at w x h, as SDL_image makes it.
inline SDL_Surface* rasterise_svg(std::string_view svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!raw) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return argb;
}

}  // namespace window_test
