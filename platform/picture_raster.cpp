// SPDX-License-Identifier: GPL-3.0-or-later
// SVG pictures rasterised by SDL2_image at the pixel size they are drawn,
// a big one in bands made side by side. Needs no renderer: the window's
// thread, the workers and the window's start all use it.
#include "platform/renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "artwork/embedded.h"
#include "platform/cores.h"
#include "platform/svg_bands.h"

namespace platform {

namespace {

// A picture's file: pictures/<name>.svg, or a snack's own
// snacks/<snack>/pictures/<name>.svg.
const artwork::EmbeddedFile* picture_file(const std::string& name) {
  static const std::map<std::string, const artwork::EmbeddedFile*> files = [] {
    std::map<std::string, const artwork::EmbeddedFile*> index;
    for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
      std::string_view path = f.path;
      auto dir = path.rfind("pictures/");
      if (dir == std::string_view::npos || !path.ends_with(".svg")) continue;
      if (dir != 0 && !path.starts_with("snacks/")) continue;
      std::string_view stem = path.substr(dir + 9, path.size() - dir - 9 - 4);
      index.emplace(std::string(stem), &f);
    }
    return index;
  }();
  auto it = files.find(name);
  return it == files.end() ? nullptr : it->second;
}

// The shapes of a picture a band may leave out, found once for all sizes
// (a big picture's come to a few kilobytes).
const std::vector<svg_bands::Shape>& picture_shapes(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<svg_bands::Shape>> found;
  {
    std::lock_guard lock(mutex);
    if (auto it = found.find(name); it != found.end()) return it->second;
  }
  const artwork::EmbeddedFile* f = picture_file(name);
  std::vector<svg_bands::Shape> shapes =
      f ? svg_bands::shapes(std::string_view(f->data.data(), f->data.size())) : std::vector<svg_bands::Shape>();
  std::lock_guard lock(mutex);
  return found.emplace(name, std::move(shapes)).first->second;  // one found meanwhile stays
}

// The whole picture rasterised at w x h, or the band [y0, y1) of its rows,
// in the layout textures take (ARGB8888).
SDL_Surface* rasterise_rows(const std::string& name, int w, int h, const svg_bands::Frame* frame, int y0, int y1) {
  const artwork::EmbeddedFile* f = picture_file(name);
  if (!f) return nullptr;
  const std::string_view svg(f->data.data(), f->data.size());
  const std::string band = frame ? svg_bands::band(svg, *frame, picture_shapes(name), y0, y1) : std::string();
  SDL_RWops* rw = frame ? SDL_RWFromConstMem(band.data(), int(band.size())) : SDL_RWFromConstMem(svg.data(), int(svg.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, frame ? y1 - y0 : h);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

// What a picture's pixels let the window skip: a picture of one flat
// colour (a dimming shade over the whole stage) is kept as a single pixel
// and drawn stretched, and a picture that nothing shows through is copied
// rather than blended. Found here, on the thread that rasterises.
SDL_Surface* ready_for_texture(SDL_Surface* argb) {
  if (!argb) return nullptr;
  const auto row = [argb](int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch);
  };
  const Uint32 first = row(0)[0];
  bool flat = true, opaque = true;
  for (int y = 0; y < argb->h && (flat || opaque); ++y) {
    const Uint32* px = row(y);
    for (int x = 0; x < argb->w; ++x) {
      flat = flat && px[x] == first;
      opaque = opaque && (px[x] >> 24) == 0xFF;
    }
  }
  if (flat && (argb->w > 1 || argb->h > 1)) {
    if (SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
      *static_cast<Uint32*>(one->pixels) = first;
      SDL_FreeSurface(argb);
      argb = one;
    }
  }
  SDL_SetSurfaceBlendMode(argb, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return argb;
}

}  // namespace

std::string_view Renderer::picture_source(const std::string& name) {
  const artwork::EmbeddedFile* f = picture_file(name);
  return f ? std::string_view(f->data.data(), f->data.size()) : std::string_view();
}

std::vector<SDL_Surface*> Renderer::rasterise_all(const std::vector<PictureKey>& keys, unsigned threads) {
  // Cut into bands of some 64 thousand pixels, the biggest pieces first: a
  // band leaves out the shapes outside its rows, so that thin bands cost
  // little more in all than the picture made whole, and spread over every core.
  constexpr long long kBandPixels = 64 * 1024;
  constexpr long long kMostBands = 32;
  std::vector<std::optional<svg_bands::Frame>> frames(keys.size());
  struct Piece {
    size_t key;
    int y0, y1;  // rows of a band; 0, 0: the whole picture
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& [name, w, h] = keys[i];
    int bands = 1;
    // Cut by size alone, so that a picture comes out the same however
    // many threads make it.
    if (1ll * w * h > kBandPixels) {
      if (const artwork::EmbeddedFile* f = picture_file(name))
        frames[i] = svg_bands::frame(std::string_view(f->data.data(), f->data.size()), w, h);
      if (frames[i] && frames[i]->rows > 1) bands = int(std::clamp(1ll * w * h / kBandPixels, 1ll, kMostBands));
    }
    if (bands == 1) {
      frames[i].reset();
      pieces.push_back({i, 0, 0});
      continue;
    }
    const int rows = frames[i]->rows;
    bands = std::min(bands, rows);
    for (int b = 0; b < bands; ++b) pieces.push_back({i, rows * b / bands, rows * (b + 1) / bands});
  }
  auto pixels = [&](const Piece& p) {
    return 1ll * std::get<1>(keys[p.key]) * (p.y1 > p.y0 ? p.y1 - p.y0 : std::get<2>(keys[p.key]));
  };
  std::stable_sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) { return pixels(a) > pixels(b); });
  std::vector<SDL_Surface*> made(pieces.size(), nullptr);
  side_by_side(pieces.size(), threads, [&](size_t i) {
    const Piece& p = pieces[i];
    const auto& [name, w, h] = keys[p.key];
    made[i] = rasterise_rows(name, w, h, frames[p.key] ? &*frames[p.key] : nullptr, p.y0, p.y1);
  });
  // The bands of a picture, stitched in order into a surface of the size
  // the whole picture would have.
  std::vector<SDL_Surface*> out(keys.size(), nullptr);
  std::vector<bool> failed(keys.size(), false);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (!frames[p.key]) {
      out[p.key] = made[i];
      continue;
    }
    SDL_Surface* band = made[i];
    SDL_Surface*& into = out[p.key];
    if (!into && !failed[p.key]) {
      const int w = band ? band->w : 0;
      into = w > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, frames[p.key]->rows, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
      failed[p.key] = !into;
    }
    if (!band || !into || band->w != into->w) {
      failed[p.key] = true;
    } else {
      for (int y = 0; y < band->h && p.y0 + y < p.y1; ++y)
        std::memcpy(static_cast<Uint8*>(into->pixels) + std::ptrdiff_t(p.y0 + y) * into->pitch,
                    static_cast<const Uint8*>(band->pixels) + std::ptrdiff_t(y) * band->pitch, size_t(band->w) * 4);
    }
    if (band) SDL_FreeSurface(band);
  }
  // A picture whose bands did not come out right is made whole.
  for (size_t k = 0; k < keys.size(); ++k) {
    if (failed[k]) {
      if (out[k]) SDL_FreeSurface(out[k]);
      out[k] = rasterise_rows(std::get<0>(keys[k]), std::get<1>(keys[k]), std::get<2>(keys[k]), nullptr, 0, 0);
    }
    out[k] = ready_for_texture(out[k]);
  }
  return out;
}

}  // namespace platform
