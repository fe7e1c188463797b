#include "platform/renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "artwork/embedded.h"

namespace platform {

namespace {

SDL_Color parse_color(const std::string& hex) {
  SDL_Color c{74, 44, 23, 255};  // the outline brown, when the colour is unreadable
  if (hex.size() == 7 && hex[0] == '#') {
    unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
    c.r = Uint8(v >> 16), c.g = Uint8(v >> 8), c.b = Uint8(v);
  }
  return c;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
  if (!TTF_WasInit()) TTF_Init();
}

Renderer::~Renderer() {
  clear_cache();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

void Renderer::clear_cache() {
  for (auto& [key, t] : pictures_) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  pictures_.clear();
  texts_.clear();
  picture_bytes_ = 0;
}

void Renderer::trim_cache() {
  if (picture_bytes_ > kPictureBudget) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
      if (it->second.used == draws_) {
        ++it;
        continue;
      }
      picture_bytes_ -= it->second.bytes;
      SDL_DestroyTexture(it->second.texture);
      it = pictures_.erase(it);
    }
  }
  if (texts_.size() > kTextBudget) {
    std::erase_if(texts_, [this](const auto& entry) {
      if (entry.second.used == draws_) return false;
      SDL_DestroyTexture(entry.second.texture);
      return true;
    });
  }
}

TTF_Font* Renderer::font(bool bold, int px) {
  auto key = std::make_pair(bold, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const artwork::EmbeddedFile* f =
      artwork::embedded_file(bold ? "fonts/Andika-Bold.ttf" : "fonts/Andika-Regular.ttf");
  TTF_Font* font = nullptr;
  if (f) font = TTF_OpenFontRW(SDL_RWFromConstMem(f->data.data(), int(f->data.size())), 1, px);
  fonts_[key] = font;
  return font;
}

namespace {

// A picture's file: pictures/<name>.svg, or a kitchen's own
// kitchens/<snack>/pictures/<name>.svg.
const artwork::EmbeddedFile* picture_file(const std::string& name) {
  static const std::map<std::string, const artwork::EmbeddedFile*> files = [] {
    std::map<std::string, const artwork::EmbeddedFile*> index;
    for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
      std::string_view path = f.path;
      auto dir = path.rfind("pictures/");
      if (dir == std::string_view::npos || !path.ends_with(".svg")) continue;
      if (dir != 0 && !path.starts_with("kitchens/")) continue;
      std::string_view stem = path.substr(dir + 9, path.size() - dir - 9 - 4);
      index.emplace(std::string(stem), &f);
    }
    return index;
  }();
  auto it = files.find(name);
  return it == files.end() ? nullptr : it->second;
}

SDL_Surface* rasterise(const std::string& name, int w, int h) {
  SDL_Surface* s = nullptr;
  if (const artwork::EmbeddedFile* f = picture_file(name)) {
    SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
    s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
  }
  return s;
}

}  // namespace

SDL_Texture* Renderer::picture(const std::string& name, int w, int h) {
  auto key = std::make_tuple(name, w, h);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    SDL_Texture* texture = nullptr;
    ++pictures_made_;
    if (SDL_Surface* s = rasterise(name, w, h)) {
      texture = SDL_CreateTextureFromSurface(sdl_, s);
      SDL_FreeSurface(s);
    }
    it = keep_picture(key, texture);
  }
  it->second.used = draws_;
  return it->second.texture;
}

std::map<Renderer::PictureKey, Renderer::PictureTexture>::iterator Renderer::keep_picture(const PictureKey& key,
                                                                                           SDL_Texture* texture) {
  long long bytes = texture ? 4ll * std::get<1>(key) * std::get<2>(key) : 0;
  picture_bytes_ += bytes;
  return pictures_.insert_or_assign(key, PictureTexture{texture, bytes, draws_}).first;
}

void Renderer::find_missing(const shell::Element& e, std::vector<PictureKey>& missing) const {
  if (!e.visible()) return;
  const shell::Placement& p = e.placement();
  if (e.kind() == shell::Kind::Picture) {
    PictureKey key{p.ref, raster_w(p, scale_), raster_h(p, scale_)};
    if (!pictures_.count(key) && std::find(missing.begin(), missing.end(), key) == missing.end())
      missing.push_back(std::move(key));
  }
  for (const auto& c : e.children()) find_missing(*c, missing);
}

// A new screen or a new window size can need a dozen pictures at once, and
// rasterising them is most of the time it takes to show them: they are
// rasterised side by side, one thread per core, the biggest first. Only the
// textures are made on this thread, as SDL's renderers require.
void Renderer::rasterise_missing(const shell::Stage& stage) {
  std::vector<PictureKey> missing;
  find_missing(stage.root(), missing);
  if (missing.size() < 2) return;  // picture() makes the one on its own
  pictures_made_ += int(missing.size());
  std::sort(missing.begin(), missing.end(), [](const PictureKey& a, const PictureKey& b) {
    return std::get<1>(a) * std::get<2>(a) > std::get<1>(b) * std::get<2>(b);
  });
  std::vector<SDL_Surface*> surfaces(missing.size(), nullptr);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < missing.size();)
      surfaces[i] = rasterise(std::get<0>(missing[i]), std::get<1>(missing[i]), std::get<2>(missing[i]));
  };
  const size_t helpers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), missing.size()) - 1;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < missing.size(); ++i) {
    SDL_Texture* texture = surfaces[i] ? SDL_CreateTextureFromSurface(sdl_, surfaces[i]) : nullptr;
    if (surfaces[i]) SDL_FreeSurface(surfaces[i]);
    keep_picture(missing[i], texture);
  }
}

SDL_Texture* Renderer::text_texture(const shell::Placement& p, const std::string& s, int px, int w, int& tw,
                                    int& th) {
  auto key = std::make_tuple(s, px, p.style.bold, p.style.color, w, int(p.style.align));
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextTexture made{nullptr, 0, 0, draws_};
    TTF_Font* f = font(p.style.bold, px);
    if (f && !s.empty()) {
      TTF_SetFontWrappedAlign(f, p.style.align == shell::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                 : p.style.align == shell::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
      if (SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), parse_color(p.style.color), w)) {
        made = {SDL_CreateTextureFromSurface(sdl_, surf), surf->w, surf->h, draws_};
        SDL_FreeSurface(surf);
      }
    }
    it = texts_.emplace(key, made).first;
  }
  it->second.used = draws_;
  tw = it->second.w;
  th = it->second.h;
  return it->second.texture;
}

bool Renderer::Item::operator==(const Item& o) const {
  auto same_vertex = [](const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
  };
  if (geometry.size() != o.geometry.size() ||
      !std::equal(geometry.begin(), geometry.end(), o.geometry.begin(), same_vertex))
    return false;
  return texture == o.texture && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h &&
         angle == o.angle && smooth == o.smooth && look.hover == o.look.hover && look.pressed == o.look.pressed &&
         look.opacity == o.look.opacity;
}

void Renderer::draw_texture(SDL_Texture* t, const shell::Rect& r, Look look, double angle, bool smooth) {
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
  items_.push_back({t, dst, angle, smooth, look, SDL_Rect{l, t_, rr - l, b - t_}});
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
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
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
  Damage d;
  const size_t n_old = last_items_.size(), n_new = items_.size();
  size_t head = 0;
  while (head < n_old && head < n_new && last_items_[head] == items_[head]) ++head;
  size_t tail = 0;
  while (tail < n_old - head && tail < n_new - head && last_items_[n_old - 1 - tail] == items_[n_new - 1 - tail]) ++tail;
  std::vector<SDL_Rect> rects;
  if (n_old - tail - head == n_new - tail - head) {
    for (size_t i = head; i < n_new - tail; ++i) {
      if (last_items_[i] == items_[i]) continue;
      rects.push_back(last_items_[i].bounds);
      rects.push_back(items_[i].bounds);
    }
  } else {
    for (size_t i = head; i < n_old - tail; ++i) rects.push_back(last_items_[i].bounds);
    for (size_t i = head; i < n_new - tail; ++i) rects.push_back(items_[i].bounds);
  }
  // Overlapping regions become one, so that nothing is painted twice.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j)
        if (overlap(rects[i], rects[j])) {
          rects[i] = joined(rects[i], rects[j]);
          rects.erase(rects.begin() + long(j));
          merged = true;
        }
  }
  d.rects = std::move(rects);
  return d;
}

void Renderer::picture(const shell::Placement& p, int w, int h, const shell::Rect& r, const Look& look,
                       double angle, bool smooth) {
  draw_texture(picture(p.ref, w, h), r, look, angle, smooth);
}

bool Renderer::text_size(const shell::Placement& p, const std::string& s, int px, int wrap_px, int& w, int& h) {
  return text_texture(p, s, px, wrap_px, w, h) != nullptr;
}

void Renderer::text(const shell::Placement& p, const std::string& s, int px, int wrap_px, const shell::Rect& r,
                    const Look& look) {
  int w = 0, h = 0;
  draw_texture(text_texture(p, s, px, wrap_px, w, h), r, look);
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
  Item ring{nullptr, {}, 0, false, {}, {}, {}};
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

Renderer::Damage Renderer::update(const shell::Stage& stage, double scale, double ox, double oy) {
  if (scale != scale_) clear_cache();
  const bool moved = !placed_ || scale != scale_ || ox != ox_ || oy != oy_;
  scale_ = scale;
  ox_ = ox;
  oy_ = oy;
  ++draws_;
  pictures_made_ = 0;
  rasterise_missing(stage);
  last_items_.swap(items_);
  items_.clear();
  walk_stage(stage, scale_, *this);
  trim_cache();
  Damage d;
  if (moved) d.all = true;
  else d = damage_since_last();
  placed_ = true;
  last_items_.clear();  // its textures may be gone with the trim
  return d;
}

void Renderer::paint(const SDL_Rect* region) {
  for (const Item& item : items_)
    if (!region || overlap(item.bounds, *region)) emit(item);
}

bool save_shot(const shell::Stage& stage, const std::string& file, std::string& error) {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, kStageWidth, kStageHeight, 32, SDL_PIXELFORMAT_ARGB8888),
      SDL_FreeSurface);
  if (!surface) return error = SDL_GetError(), false;
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
  if (!sdl) return error = SDL_GetError(), false;
  {
    Renderer renderer(sdl);
    SDL_SetRenderDrawColor(sdl, 255, 244, 220, 255);  // cream paper under everything
    SDL_RenderClear(sdl);
    renderer.draw(stage, 1.0, 0, 0);
    SDL_RenderPresent(sdl);
  }
  SDL_DestroyRenderer(sdl);
  if (IMG_SavePNG(surface.get(), file.c_str()) != 0) {
    error = "cannot write " + file + ": " + SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace platform
