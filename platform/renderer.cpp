// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's frame: update() walks the stage and works out the damage,
// and the caches let go of what a frame no longer uses. The rest of the
// renderer is in files of its own: picture_raster.cpp (SVG to pixels, in
// bands), picture_cache.cpp (textures and packed pictures),
// picture_workers.cpp (pictures made ahead), text.cpp and painting.cpp (what
// a frame puts on the output, what changed, the focus ring).
#include "platform/renderer.h"

#include "platform/built_in_pictures.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <memory>

#ifdef __linux__
#include <unistd.h>
#endif

namespace platform {

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
  if (!TTF_WasInit()) TTF_Init();
}

Renderer::~Renderer() {
  stop_workers();
  clear_cache();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

namespace {

// The machine's memory in bytes; 0 when it cannot be told.
long long machine_memory() {
#ifdef __linux__
  static const long long bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && page > 0 ? 1ll * pages * page : 0ll;
  }();
  return bytes;
#else
  return 0;
#endif
}

}  // namespace

long long Renderer::picture_budget() const {
  const double s = raster_scale() > 0 ? raster_scale() : 1.0;
  const long long stage = (long long)(4.0 * kStageWidth * s * kStageHeight * s);
  long long budget = std::clamp(3 * stage, 16ll << 20, kPictureBudget);
  if (const long long memory = machine_memory()) budget = std::min(budget, std::max(16ll << 20, memory / 16));
  return budget;
}

long long Renderer::text_budget() const {
  const double s = raster_scale() > 0 ? raster_scale() : 1.0;
  return std::max(4ll << 20, (long long)(4.0 * kStageWidth * s * kStageHeight * s));
}

long long Renderer::ahead_budget() const {
  const long long memory = machine_memory();
  return memory ? std::min(kAheadBudget, std::max(32ll << 20, memory / 8)) : kAheadBudget;
}

void Renderer::discard(SDL_Texture* t) {
  if (t) discarded_.push_back(t);
}

void Renderer::destroy_discarded() {
  for (SDL_Texture* t : discarded_) SDL_DestroyTexture(t);
  discarded_.clear();
}

void Renderer::clear_cache() {
  destroy_discarded();
  for (auto& [key, t] : old_texts_) SDL_DestroyTexture(t.texture);
  old_texts_.clear();
  texts_wanted_.clear();
  for (auto& [key, t] : pictures_) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  pictures_.clear();
  texts_.clear();
  picture_bytes_ = 0;
  text_bytes_ = 0;
}

std::map<Renderer::PictureKey, Renderer::PictureTexture>::iterator Renderer::let_go(
    std::map<PictureKey, PictureTexture>::iterator it, bool now) {
  PictureTexture& t = it->second;
  if (!t.packed.bytes.empty() && t.scale == raster_scale() && packed_scale_ == t.scale) {
    t.packed.id = t.id;  // unpacked again, it is the same picture to the frames' comparison
    packed_.insert_or_assign(it->first, std::move(t.packed));
  }
  picture_bytes_ -= t.bytes;
  if (now) SDL_DestroyTexture(t.texture);
  else discard(t.texture);
  return pictures_.erase(it);
}

void Renderer::trim_cache() {
  auto drop_pictures = [this](auto&& unwanted) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
      if (it->second.used == draws_ || !unwanted(*it)) ++it;
      else it = let_go(it, false);
    }
  };
  // Pictures made for an earlier window size go once nothing is drawn from them.
  drop_pictures([this](const auto& entry) { return entry.second.scale != raster_scale(); });
  // Over budget, the pictures made ahead go last.
  const long long budget = picture_budget();
  if (picture_bytes_ > budget)
    drop_pictures([this](const auto& entry) { return !ahead_keys_.count(entry.first); });
  if (picture_bytes_ > budget) drop_pictures([](const auto&) { return true; });
  if (texts_.size() > kTextBudget || text_bytes_ > text_budget()) {
    std::erase_if(texts_, [this](const auto& entry) {
      if (entry.second.used == draws_) return false;
      discard(entry.second.texture);
      text_bytes_ -= 4ll * entry.second.w * entry.second.h;
      return true;
    });
  }
}

long long Renderer::rest() {
  adopt_prepared();
  long long freed = 0;
  // Pictures unpacked ahead that no frame has drawn (the title's hidden
  // ones) go back to their packed bytes alone.
  for (auto& [key, p] : packed_) {
    if (p.unpacked) freed += 4ll * p.w * p.h;
    p.unpacked.reset();
  }
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    PictureTexture& t = it->second;
    // A picture of another scale stands in only until its own is made: it
    // has nothing to come back for.
    const bool other_scale = t.scale != raster_scale();
    const bool kept_packed = !t.packed.bytes.empty() && packed_scale_ == t.scale;
    if (!t.texture || !(other_scale || kept_packed)) {
      ++it;
      continue;
    }
    freed += t.bytes;
    it = let_go(it, true);
  }
  if (built_in_) built_in_->release_pages();  // the pages of the build's pictures read so far
  return freed;
}

Renderer::Damage Renderer::update(const shell::Stage& stage, double scale, double ox, double oy) {
  if (scale != scale_) {
    // The texts at the old size stand in for theirs, as pictures do, until
    // make_texts(); a second change of scale before that keeps the first ones.
    if (old_texts_.empty()) {
      old_texts_ = std::move(texts_);
    } else {
      for (auto& [key, t] : texts_) discard(t.texture);
    }
    texts_.clear();
    text_bytes_ = 0;
    texts_wanted_.clear();
    pack_for(raster_limit_ > 0 ? std::min(scale, raster_limit_) : scale);
    std::lock_guard lock(mutex_);
    ahead_.clear();
  }
  const bool moved = !placed_ || scale != scale_ || ox != ox_ || oy != oy_;
  scale_ = scale;
  ox_ = ox;
  oy_ = oy;
  ++draws_;
  pictures_made_ = 0;
  pictures_from_disk_ = 0;
  scaled_stand_ins_ = false;
  texts_wanted_.clear();
  rasterise_missing(stage);
  last_items_.swap(items_);
  items_.clear();
  walk_stage(stage, scale_, *this);
  trim_cache();
  Damage d;
  if (moved) d.all = true;
  else d = damage_since_last();
  placed_ = true;
  last_items_.clear();
  // Textures let go of since the last update lived on until the lists were
  // compared, so that no new texture could take an address that the last
  // frame's list still names.
  destroy_discarded();
  return d;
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
