// SPDX-License-Identifier: GPL-3.0-or-later
// A surface of the window's format with SDL's software renderer on it, for
// the renderer's tests to draw on and look at.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/renderer.h"

namespace window_test {

struct Canvas {
  Canvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface),
        sdl(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr) {}
  ~Canvas() {
    if (sdl) SDL_DestroyRenderer(sdl);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // What the renderer's last update found, on the cream paper.
  void paint(platform::Renderer& r) {
    SDL_SetRenderDrawColor(sdl, 255, 244, 220, 255);
    SDL_RenderClear(sdl);
    r.paint(nullptr);
    SDL_RenderFlush(sdl);
  }
  std::string pixels() const {
    return std::string(static_cast<const char*>(surface->pixels), size_t(surface->pitch) * surface->h);
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
  SDL_Renderer* sdl;
};

}  // namespace window_test
