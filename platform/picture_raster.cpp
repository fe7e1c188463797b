// SPDX-License-Identifier: GPL-3.0-or-later
// SVG pictures rasterised by SDL2_image at the pixel size they are drawn,
// a big one in bands made side by side. Needs no renderer: the window's
// thread, the workers and the window's start all use it.
#include "platform/renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "artwork/embedded.h"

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

// Big pictures are rasterised in horizontal bands, side by side. SDL_image
// draws an SVG at one scale, the smaller of width and height asked for over
// the picture's own, and makes a surface of the picture's size at that scale
// rounded up. A band is the same SVG with its root tag showing only the
// units of some of those rows, so that at the same scale its pixels are the
// whole picture's.
struct SvgFrame {
  size_t open = 0, close = 0;  // the root tag, from "<svg" to its '>'
  std::string width;           // as written
  double height = 0;           // the picture's own size, in units
  double box[4] = {};          // its viewBox
  float scale = 0;             // as SDL_image works it out for w x h
  int rows = 0;                // the rows of the surface it makes
};

std::optional<SvgFrame> svg_frame(std::string_view svg, int w, int h) {
  SvgFrame f;
  f.open = svg.find("<svg");
  f.close = f.open == std::string_view::npos ? f.open : svg.find('>', f.open);
  if (f.close == std::string_view::npos) return std::nullopt;
  const std::string tag(svg.substr(f.open, f.close - f.open));
  auto value = [&tag](const char* name) -> std::optional<std::string> {
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + key.size(), to = tag.find('"', from);
    if (to == std::string::npos) return std::nullopt;
    return tag.substr(from, to - from);
  };
  auto width = value("width"), height = value("height"), box = value("viewBox");
  if (!width || !height || !box) return std::nullopt;
  char* end = nullptr;
  const double units_w = std::strtod(width->c_str(), &end);
  if (*end) return std::nullopt;
  f.height = std::strtod(height->c_str(), &end);
  if (*end) return std::nullopt;
  const char* p = box->c_str();
  for (double& v : f.box) {
    v = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    p = end;
  }
  // A viewBox of another shape than the picture would be centred in each band.
  if (units_w <= 0 || f.height <= 0 || f.box[2] <= 0 || f.box[3] <= 0 ||
      std::abs(units_w / f.height - f.box[2] / f.box[3]) > 1e-6)
    return std::nullopt;
  f.width = *width;
  f.scale = std::min(float(w) / float(units_w), float(h) / float(f.height));
  f.rows = int(std::ceil(float(f.height) * f.scale));
  return f;
}

// The SVG showing rows [y0, y1) of the frame's rows only.
std::string band_svg(std::string_view svg, const SvgFrame& f, int y0, int y1) {
  const double per_row = 1.0 / f.scale, box_per_unit = f.box[3] / f.height;
  const double units = (y1 - y0) * per_row;
  char attrs[200];
  std::snprintf(attrs, sizeof attrs, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%s\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"",
                f.width.c_str(), units, f.box[0], f.box[1] + y0 * per_row * box_per_unit, f.box[2], units * box_per_unit);
  return std::string(svg.substr(0, f.open)) + attrs + std::string(svg.substr(f.close));
}

// The whole picture rasterised at w x h, or the band [y0, y1) of its rows,
// in the layout textures take (ARGB8888).
SDL_Surface* rasterise_rows(const std::string& name, int w, int h, const SvgFrame* frame, int y0, int y1) {
  const artwork::EmbeddedFile* f = picture_file(name);
  if (!f) return nullptr;
  const std::string_view svg(f->data.data(), f->data.size());
  const std::string band = frame ? band_svg(svg, *frame, y0, y1) : std::string();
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
  // Cut into bands of some 256 thousand pixels, the biggest pieces first.
  constexpr long long kBandPixels = 256 * 1024;
  std::vector<std::optional<SvgFrame>> frames(keys.size());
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
        frames[i] = svg_frame(std::string_view(f->data.data(), f->data.size()), w, h);
      if (frames[i] && frames[i]->rows > 1) bands = int(std::clamp<long long>(1ll * w * h / kBandPixels, 1, 16));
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
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < pieces.size();) {
      const Piece& p = pieces[i];
      const auto& [name, w, h] = keys[p.key];
      made[i] = rasterise_rows(name, w, h, frames[p.key] ? &*frames[p.key] : nullptr, p.y0, p.y1);
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < std::min<size_t>(threads, pieces.size()); ++i) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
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
