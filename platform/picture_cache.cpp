// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures' textures, within their budget, and the pictures packed with
// LZ4 that wait to become textures; a picture not yet made at the scale
// drawn stands in from another size.
#include "platform/renderer.h"

#include "platform/built_in_pictures.h"
#include "platform/cores.h"
#include "platform/picture_disk_cache.h"

#include <lz4.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Pixels are packed in blocks of this many bytes, each behind its packed
// length (four bytes, little-endian): packing needs room for one block, not
// for a whole picture's pixels once more.
constexpr int kPackBlock = 256 << 10;

// The pixels a texture holds (a flat picture holds one).
long long texture_bytes(SDL_Texture* t) {
  int w = 0, h = 0;
  if (!t || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0) return 0;
  return 4ll * w * h;
}

}  // namespace

bool Renderer::has_picture(const std::string& name, int w, int h) const {
  const PictureKey key{name, w, h};
  return pictures_.count(key) > 0 || packed_.count(key) > 0;
}

long long Renderer::prepared_picture_bytes() const {
  long long bytes = 0;
  for (const auto& [key, p] : packed_) bytes += 4ll * p.w * p.h;
  return bytes;
}

long long Renderer::resident_picture_bytes() const {
  long long bytes = picture_bytes_;
  for (const auto& [key, p] : packed_) bytes += (long long)p.bytes.size();
  for (const auto& [key, t] : pictures_) bytes += (long long)t.packed.bytes.size();
  return bytes;
}

Renderer::Packed Renderer::pack(SDL_Surface* surface) {
  Packed p;
  if (!surface) return p;
  p.w = surface->w;
  p.h = surface->h;
  SDL_GetSurfaceBlendMode(surface, &p.mode);
  const int row = surface->w * 4, size = row * surface->h;
  std::string rows;
  const char* pixels = static_cast<const char*>(surface->pixels);
  if (surface->pitch != row) {  // rows packed close first
    rows.resize(size_t(size));
    for (int y = 0; y < surface->h; ++y) std::memcpy(&rows[size_t(y) * row], pixels + std::ptrdiff_t(y) * surface->pitch, size_t(row));
    pixels = rows.data();
  }
  std::vector<char> block(size_t(LZ4_compressBound(kPackBlock)));
  for (int at = 0; at < size; at += kPackBlock) {
    const int n = std::min(kPackBlock, size - at);
    const int packed = LZ4_compress_default(pixels + at, block.data(), n, int(block.size()));
    if (packed <= 0) {
      p.bytes.clear();
      break;
    }
    for (int shift = 0; shift < 32; shift += 8) p.bytes.push_back(char(unsigned(packed) >> shift));
    p.bytes.append(block.data(), size_t(packed));
  }
  p.bytes.shrink_to_fit();
  SDL_FreeSurface(surface);
  return p;
}

bool Renderer::unpack_pixels(const Packed& p, char* into) {
  const long long size = 4ll * p.w * p.h;
  size_t from = 0;
  for (long long at = 0; at < size; at += kPackBlock) {
    if (p.bytes.size() - from < 4) return false;
    unsigned packed = 0;
    for (int i = 0; i < 4; ++i) packed |= unsigned(static_cast<unsigned char>(p.bytes[from + size_t(i)])) << (8 * i);
    from += 4;
    if (packed > p.bytes.size() - from) return false;
    const int n = int(std::min<long long>(kPackBlock, size - at));
    if (LZ4_decompress_safe(p.bytes.data() + from, into + at, int(packed), n) != n) return false;
    from += packed;
  }
  return from == p.bytes.size();
}

void Renderer::unpack_ahead(Packed& p) {
  if (p.bytes.empty() || p.unpacked) return;
  std::shared_ptr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888),
                                 SDL_FreeSurface);
  if (s && s->pitch == p.w * 4 && unpack_pixels(p, static_cast<char*>(s->pixels))) p.unpacked = std::move(s);
}

const Renderer::PictureTexture* Renderer::stand_in(const std::string& name) {
  PictureTexture* best = nullptr;
  for (auto it = pictures_.lower_bound(std::make_tuple(name, 0, 0));
       it != pictures_.end() && std::get<0>(it->first) == name; ++it)
    if (it->second.texture && it->second.scale != raster_scale() && (!best || it->second.bytes > best->bytes))
      best = &it->second;
  if (!best) return nullptr;
  best->used = draws_;
  return best;
}

std::pair<SDL_Texture*, std::uint64_t> Renderer::picture(const std::string& name, int w, int h, bool* stood_in) {
  auto key = std::make_tuple(name, w, h);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    if (const PictureTexture* t = stand_in(name)) {  // its own is on its way
      if (stood_in) *stood_in = true;
      scaled_stand_ins_ = true;
      return {t->texture, t->id};
    }
    ++pictures_made_;
    keep_rasterised(key, rasterise_all({key}, 1).front());
    it = pictures_.find(key);
  }
  it->second.used = draws_;
  return {it->second.texture, it->second.id};
}

std::map<Renderer::PictureKey, Renderer::PictureTexture>::iterator Renderer::keep_picture(const PictureKey& key,
                                                                                           SDL_Texture* texture,
                                                                                           Packed packed) {
  const long long bytes = texture_bytes(texture);
  if (auto old = pictures_.find(key); old != pictures_.end()) {
    picture_bytes_ -= old->second.bytes;
    discard(old->second.texture);
  }
  picture_bytes_ += bytes;
  const std::uint64_t id = packed.id ? packed.id : ++next_source_;
  return pictures_
      .insert_or_assign(key, PictureTexture{texture, id, bytes, draws_, raster_scale(), std::move(packed)})
      .first;
}

void Renderer::keep_rasterised(const PictureKey& key, SDL_Surface* surface) {
  SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(sdl_, surface) : nullptr;
  keep_picture(key, texture, Packed{});
  if (!texture) {
    if (surface) SDL_FreeSurface(surface);
    return;
  }
  // Behind a fast run of screens not prepared, the pixels waiting are
  // bounded (as the textures are): those beyond it are let go unpacked,
  // and their textures simply do not rest.
  const long long bytes = 4ll * surface->w * surface->h;
  const long long room = picture_budget();
  {
    std::lock_guard lock(mutex_);
    if (to_pack_bytes_ + bytes > room) {
      SDL_FreeSurface(surface);
      return;
    }
    to_pack_bytes_ += bytes;
    to_pack_.emplace_back(key, surface);
  }
  start_workers();
  work_cv_.notify_one();
}

void Renderer::find_missing(const shell::Element& e, std::vector<PictureKey>& missing) const {
  if (!e.visible()) return;
  const shell::Placement& p = e.placement();
  if (e.kind() == shell::Kind::Picture) {
    PictureKey key{p.ref, raster_w(p, raster_scale()), raster_h(p, raster_scale())};
    if (!pictures_.count(key) && std::find(missing.begin(), missing.end(), key) == missing.end())
      missing.push_back(std::move(key));
  }
  for (const auto& c : e.children()) find_missing(*c, missing);
}

namespace {

// fn(0) ... fn(n - 1), on every core, the caller's thread among them.
template <class Fn>
void on_every_core(size_t n, Fn&& fn) {
  side_by_side(n, usable_cores(), std::forward<Fn>(fn));
}

}  // namespace

// Packed pictures become textures side by side: each unpacked straight
// into its texture's pixels (locked on this thread, as SDL requires, and
// written by the others meanwhile). Those that do not come out stay in
// `keys`; `counted`, if given, counts those that do.
void Renderer::unpack_all(std::vector<PictureKey>& keys, std::vector<std::optional<Packed>>& packed, int* counted) {
  struct Into {
    SDL_Texture* texture = nullptr;
    char* pixels = nullptr;
    bool ok = false;
  };
  std::vector<Into> into(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!packed[i] || packed[i]->bytes.empty()) continue;
    SDL_Texture* t =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, packed[i]->w, packed[i]->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
      if (pitch == packed[i]->w * 4) {
        into[i] = {t, static_cast<char*>(pixels)};
        continue;
      }
      SDL_UnlockTexture(t);
    }
    if (t) SDL_DestroyTexture(t);
  }
  on_every_core(keys.size(), [&](size_t i) {
    if (into[i].pixels) into[i].ok = unpack_pixels(*packed[i], into[i].pixels);
  });
  std::vector<PictureKey> left;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (into[i].texture) SDL_UnlockTexture(into[i].texture);
    if (!into[i].ok) {
      if (into[i].texture) SDL_DestroyTexture(into[i].texture);
      left.push_back(std::move(keys[i]));
      continue;
    }
    SDL_SetTextureBlendMode(into[i].texture, packed[i]->mode);
    if (counted) ++*counted;
    packed[i]->unpacked.reset();
    keep_picture(keys[i], into[i].texture, std::move(*packed[i]));
  }
  keys = std::move(left);
}

std::optional<Renderer::Packed> Renderer::load_made(const PictureKey& key) const {
  if (built_in_)
    if (std::optional<Packed> built = built_in_->load(key)) return built;
  return disk_cache_ ? disk_cache_->load(key) : std::nullopt;
}

// Those of the pictures the build or the disk has are read side by side, then unpacked;
// the others stay in `keys`.
void Renderer::take_from_disk(std::vector<PictureKey>& keys) {
  std::vector<std::optional<Packed>> found(keys.size());
  on_every_core(keys.size(), [&](size_t i) { found[i] = load_made(keys[i]); });
  unpack_all(keys, found, &pictures_from_disk_);
}

// The pictures that wait packed: those unpacked already (the title's) are
// copied into their textures, the others unpacked side by side.
void Renderer::take_packed(std::vector<PictureKey>& keys) {
  std::vector<PictureKey> packed_keys, left;
  std::vector<std::optional<Packed>> packed;
  for (PictureKey& key : keys) {
    auto it = packed_.find(key);
    if (it == packed_.end()) {
      left.push_back(std::move(key));
    } else if (it->second.unpacked) {
      Packed p = std::move(it->second);
      packed_.erase(it);
      SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl_, p.unpacked.get());
      p.unpacked.reset();  // its texture has the pixels now
      if (!texture) {
        packed.emplace_back(std::move(p));  // unpacked again, below
        packed_keys.push_back(std::move(key));
        continue;
      }
      SDL_SetTextureBlendMode(texture, p.mode);
      keep_picture(key, texture, std::move(p));
    } else {
      packed.emplace_back(std::move(it->second));
      packed_.erase(it);
      packed_keys.push_back(std::move(key));
    }
  }
  unpack_all(packed_keys, packed, nullptr);
  // One that did not unpack is made anew, as if it had never been packed.
  for (PictureKey& key : packed_keys) left.push_back(std::move(key));
  keys = std::move(left);
}

// A new screen or a new window size can need a dozen pictures at once, and
// rasterising them is most of the time it takes to show them: they are
// rasterised side by side, one thread per core, the biggest first. Only the
// textures are made on this thread, as SDL's renderers require.
// After a change of scale the pictures at the old size stand in, drawn
// scaled, and the workers make the new ones.
void Renderer::rasterise_missing(const shell::Stage& stage) {
  std::vector<PictureKey> missing, later;
  find_missing(stage.root(), missing);
  // What the workers finished for this frame is taken as it is; the rest of
  // their work waits for the window's quiet moments.
  if (!missing.empty()) {
    adopt_prepared(&missing);
    take_packed(missing);
  }
  std::erase_if(missing, [&](const PictureKey& key) {
    for (auto it = pictures_.lower_bound(std::make_tuple(std::get<0>(key), 0, 0));
         it != pictures_.end() && std::get<0>(it->first) == std::get<0>(key); ++it)
      if (it->second.texture && it->second.scale != raster_scale()) {
        later.push_back(key);
        return true;
      }
    return false;
  });
  queue_urgent(later);
  claim(missing);
  if (missing.empty()) return;
  if (disk_cache_ || built_in_) take_from_disk(missing);
  if (missing.empty()) return;
  pictures_made_ += int(missing.size());
  // On every core: a screen reached before its pictures were made ahead
  // waits for them, and its frame is what a child sees next.
  std::vector<SDL_Surface*> surfaces = rasterise_all(missing, usable_cores());
  for (size_t i = 0; i < missing.size(); ++i) keep_rasterised(missing[i], surfaces[i]);
}

}  // namespace platform
