// SPDX-License-Identifier: GPL-3.0-or-later
// What a frame puts on the output: the list of textures and shapes the walk
// over the stage asks for, what changed since the last frame, the painting
// itself and the focus ring.
#include "platform/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform {

bool Renderer::Item::operator==(const Item& o) const {
  auto same_vertex = [](const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
  };
  if (geometry.size() != o.geometry.size() ||
      !std::equal(geometry.begin(), geometry.end(), o.geometry.begin(), same_vertex))
    return false;
  return source == o.source && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h &&
         angle == o.angle && smooth == o.smooth && look.hover == o.look.hover && look.pressed == o.look.pressed &&
         look.opacity == o.look.opacity;
}

void Renderer::draw_texture(SDL_Texture* t, std::uint64_t source, const shell::Rect& r, Look look, double angle,
                            bool smooth) {
  if (!t) return;
  SDL_FRect dst{float(ox_ + r.l * scale_), float(oy_ + r.t * scale_),
                float((r.r - r.l) * scale_), float((r.b - r.t) * scale_)};
  if (look.pressed) dst.y += float(3 * scale_);  // pressed controls sink a little
  // The pixels it may touch: the box, turned about its centre, and one
  // more pixel all round for the filtering.
  double hw = dst.w / 2.0, hh = dst.h / 2.0;
  if (angle != 0) {
    const double a = angle * std::numbers::pi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double w = hw * c + hh * s, h = hw * s + hh * c;
    hw = w, hh = h;
  }
  const double cx = dst.x + dst.w / 2.0, cy = dst.y + dst.h / 2.0;
  const int l = int(std::floor(cx - hw)) - 2, t_ = int(std::floor(cy - hh)) - 2;
  const int rr = int(std::ceil(cx + hw)) + 2, b = int(std::ceil(cy + hh)) + 2;
  items_.push_back({t, source, dst, angle, smooth, look, SDL_Rect{l, t_, rr - l, b - t_}});
}

void Renderer::emit(const Item& item) {
  if (!item.texture) {  // a shape of its own (the focus ring)
    SDL_RenderGeometry(sdl_, nullptr, item.geometry.data(), int(item.geometry.size()), nullptr, 0);
    return;
  }
  SDL_Texture* t = item.texture;
  const Look& look = item.look;
  // A turned or resized texture is filtered; one drawn at its own size is
  // copied as it always was.
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (item.smooth) {
    SDL_GetTextureScaleMode(t, &mode);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  auto copy = [&](const SDL_FRect& to) {
    if (item.angle == 0) SDL_RenderCopyF(sdl_, t, nullptr, &to);
    else SDL_RenderCopyExF(sdl_, t, nullptr, &to, item.angle, nullptr, SDL_FLIP_NONE);  // about to's centre
  };
  // A picture nothing shows through is copied, unless it fades.
  SDL_BlendMode own = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(t, &own);
  if (own == SDL_BLENDMODE_NONE && look.opacity < 1) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Pressed controls darken.
  if (look.pressed) SDL_SetTextureColorMod(t, 215, 215, 215);
  SDL_SetTextureAlphaMod(t, Uint8(std::lround(255 * look.opacity)));
  copy(item.dst);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  if (look.hover && !look.pressed) {
    // Controls under the pointer brighten: the same picture once more, added.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(t, Uint8(std::lround(50 * look.opacity)));
    copy(item.dst);
    SDL_SetTextureAlphaMod(t, 255);
  }
  SDL_SetTextureBlendMode(t, own);
  if (item.smooth) SDL_SetTextureScaleMode(t, mode);
}

namespace {

bool overlap(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

SDL_Rect joined(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

}  // namespace

// What changed between two draws is most often one picture (a digit, an
// arrow, a tool in the hand) or a run of them: the lists are compared from
// both ends, and what lies between is the change, where it was and where it
// is now.
Renderer::Damage Renderer::damage_since_last() const {
  const size_t n_old = last_items_.size(), n_new = items_.size();
  size_t head = 0;
  while (head < n_old && head < n_new && last_items_[head] == items_[head]) ++head;
  size_t tail = 0;
  while (tail < n_old - head && tail < n_new - head && last_items_[n_old - 1 - tail] == items_[n_new - 1 - tail]) ++tail;
  std::vector<SDL_Rect> rects;
  // Between them, what stayed the same in the same order (the longest run of
  // items common to both, in order) is left as it is; everything else, as
  // it was and as it is, is damage. A card that goes and a tick that comes
  // elsewhere damage those two places only, not all that lies between them
  // in the list.
  const size_t a = n_old - tail - head, b = n_new - tail - head;
  if ((a + 1) * (b + 1) > (1u << 20)) {  // a whole new screen: all of it
    for (size_t k = head; k < n_old - tail; ++k) rects.push_back(last_items_[k].bounds);
    for (size_t k = head; k < n_new - tail; ++k) rects.push_back(items_[k].bounds);
    return merged(std::move(rects));
  }
  std::vector<unsigned short> common((a + 1) * (b + 1), 0);  // common[i * (b + 1) + j]: of old[i..], new[j..]
  auto at = [&](size_t i, size_t j) -> unsigned short& { return common[i * (b + 1) + j]; };
  for (size_t i = a; i-- > 0;)
    for (size_t j = b; j-- > 0;)
      at(i, j) = last_items_[head + i] == items_[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  size_t i = 0, j = 0;
  while (i < a || j < b) {
    if (i < a && j < b && last_items_[head + i] == items_[head + j]) {
      ++i, ++j;
    } else if (j == b || (i < a && at(i + 1, j) >= at(i, j + 1))) {
      rects.push_back(last_items_[head + i++].bounds);
    } else {
      rects.push_back(items_[head + j++].bounds);
    }
  }
  return merged(std::move(rects));
}

// Overlapping regions become one, so that nothing is painted twice.
Renderer::Damage Renderer::merged(std::vector<SDL_Rect> rects) {
  for (bool joined_some = true; joined_some;) {
    joined_some = false;
    for (size_t i = 0; i < rects.size() && !joined_some; ++i)
      for (size_t j = i + 1; j < rects.size() && !joined_some; ++j)
        if (overlap(rects[i], rects[j])) {
          rects[i] = joined(rects[i], rects[j]);
          rects.erase(rects.begin() + long(j));
          joined_some = true;
        }
  }
  Damage d;
  d.rects = std::move(rects);
  return d;
}

void Renderer::picture(const shell::Placement& p, int w, int h, const shell::Rect& r, const Look& look,
                       double angle, bool smooth) {
  // A picture not yet made at this size stands in at the size it has,
  // scaled without filtering: it shows for a moment only, and filtering a
  // whole screen in software would cost that moment its frame.
  bool stood_in = false;
  const bool limited = raster_scale() < scale_;  // beyond the screen's size: drawn filtered up
  if (limited) {
    w = raster_w(p, raster_scale());
    h = raster_h(p, raster_scale());
  }
  const auto [t, source] = picture(p.ref, w, h, &stood_in);
  draw_texture(t, source, r, look, angle, (smooth || limited) && !stood_in);
}

// ---- overlays --------------------------------------------------------------------

namespace {

// The corners of a rounded rectangle, clockwise from its top-right corner's start.
std::vector<SDL_FPoint> rounded_outline(const shell::Rect& r, double radius, double scale, double ox, double oy) {
  constexpr int kSteps = 8;  // per quarter
  constexpr double kQuarter = 1.5707963267948966;
  const double cx[] = {r.r - radius, r.r - radius, r.l + radius, r.l + radius};
  const double cy[] = {r.t + radius, r.b - radius, r.b - radius, r.t + radius};
  std::vector<SDL_FPoint> out;
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= kSteps; ++i) {
      double a = kQuarter * (corner - 1 + double(i) / kSteps);
      out.push_back({float(ox + (cx[corner] + radius * std::cos(a)) * scale),
                     float(oy + (cy[corner] + radius * std::sin(a)) * scale)});
    }
  return out;
}

}  // namespace

void Renderer::fill_ring(const shell::Rect& r, double radius, double width, SDL_Color c) {
  shell::Rect outer{r.l - width, r.t - width, r.r + width, r.b + width};
  std::vector<SDL_FPoint> in = rounded_outline(r, radius, scale_, ox_, oy_);
  std::vector<SDL_FPoint> out = rounded_outline(outer, radius + width, scale_, ox_, oy_);
  Item ring{nullptr, 0, {}, 0, false, {}, {}, {}};
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::size_t j = (i + 1) % in.size();
    for (const SDL_FPoint& p : {in[i], out[i], out[j], in[i], out[j], in[j]})
      ring.geometry.push_back({p, c, {0, 0}});
  }
  // The pixels it may touch: the outer outline's box, and one more all round.
  float l = out[0].x, t = out[0].y, r_ = l, b = t;
  for (const SDL_FPoint& p : out) l = std::min(l, p.x), t = std::min(t, p.y), r_ = std::max(r_, p.x), b = std::max(b, p.y);
  ring.bounds = {int(std::floor(l)) - 2, int(std::floor(t)) - 2, int(std::ceil(r_ - l)) + 4, int(std::ceil(b - t)) + 4};
  items_.push_back(std::move(ring));
}

void Renderer::ring(const shell::Rect& r, double radius, double width, Colour c) {
  fill_ring(r, radius, width, {c.r, c.g, c.b, 255});
}

bool Renderer::covers(const SDL_Rect& r) const {
  for (const Item& item : items_) {
    if (!item.texture || item.angle != 0 || item.look.opacity < 1 || item.look.pressed) continue;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (SDL_GetTextureBlendMode(item.texture, &mode) != 0 || mode != SDL_BLENDMODE_NONE) continue;
    // Whole pixels only: an edge that falls inside a pixel is filtered.
    if (std::ceil(item.dst.x) <= r.x && std::ceil(item.dst.y) <= r.y &&
        std::floor(item.dst.x + item.dst.w) >= r.x + r.w && std::floor(item.dst.y + item.dst.h) >= r.y + r.h)
      return true;
  }
  return false;
}

void Renderer::paint(const SDL_Rect* region) {
  for (const Item& item : items_)
    if (!region || overlap(item.bounds, *region)) emit(item);
}

}  // namespace platform
