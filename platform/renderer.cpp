#include "platform/renderer.h"

#include <SDL2/SDL_image.h>
#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "artwork/embedded.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
  stop_workers();
  clear_cache();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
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
}

void Renderer::trim_cache() {
  auto drop_pictures = [this](auto&& unwanted) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
      if (it->second.used == draws_ || !unwanted(*it)) {
        ++it;
        continue;
      }
      picture_bytes_ -= it->second.bytes;
      discard(it->second.texture);
      it = pictures_.erase(it);
    }
  };
  // Pictures made for an earlier window size go once nothing is drawn from them.
  drop_pictures([this](const auto& entry) { return entry.second.scale != scale_; });
  // Over budget, the pictures made ahead go last.
  if (picture_bytes_ > kPictureBudget)
    drop_pictures([this](const auto& entry) { return !ahead_keys_.count(entry.first); });
  if (picture_bytes_ > kPictureBudget) drop_pictures([](const auto&) { return true; });
  if (texts_.size() > kTextBudget) {
    std::erase_if(texts_, [this](const auto& entry) {
      if (entry.second.used == draws_) return false;
      discard(entry.second.texture);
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

namespace {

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
  p.bytes.resize(size_t(LZ4_compressBound(size)));
  const int packed = LZ4_compress_default(pixels, p.bytes.data(), size, int(p.bytes.size()));
  p.bytes.resize(size_t(std::max(packed, 0)));
  p.bytes.shrink_to_fit();
  SDL_FreeSurface(surface);
  return p;
}

SDL_Texture* Renderer::unpack(const Packed& p) {
  if (p.bytes.empty()) return nullptr;
  const int size = p.w * p.h * 4;
  auto unpacked = [&](char* into) { return LZ4_decompress_safe(p.bytes.data(), into, int(p.bytes.size()), size) == size; };
  SDL_Texture* t = nullptr;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
    // The software renderer's texture is its pixels: unpacked straight into
    // them, with no copy between.
    t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p.w, p.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
      const bool ok = pitch == p.w * 4 && unpacked(static_cast<char*>(pixels));
      SDL_UnlockTexture(t);
      if (!ok) {
        SDL_DestroyTexture(t);
        t = nullptr;
      }
    }
  } else if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (s->pitch == p.w * 4 && unpacked(static_cast<char*>(s->pixels))) t = SDL_CreateTextureFromSurface(sdl_, s);
    SDL_FreeSurface(s);
  }
  if (t) SDL_SetTextureBlendMode(t, p.mode);
  return t;
}

bool Renderer::make_packed(const PictureKey& key) {
  auto it = packed_.find(key);
  if (it == packed_.end()) return false;
  SDL_Texture* texture = unpack(it->second);
  packed_.erase(it);
  keep_picture(key, texture);
  return true;
}

SDL_Texture* Renderer::stand_in(const std::string& name) {
  PictureTexture* best = nullptr;
  for (auto it = pictures_.lower_bound(std::make_tuple(name, 0, 0));
       it != pictures_.end() && std::get<0>(it->first) == name; ++it)
    if (it->second.texture && it->second.scale != scale_ && (!best || it->second.bytes > best->bytes))
      best = &it->second;
  if (!best) return nullptr;
  best->used = draws_;
  return best->texture;
}

SDL_Texture* Renderer::picture(const std::string& name, int w, int h, bool* stood_in) {
  auto key = std::make_tuple(name, w, h);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    if (SDL_Texture* t = stand_in(name)) {  // its own is on its way
      if (stood_in) *stood_in = true;
      scaled_stand_ins_ = true;
      return t;
    }
    SDL_Texture* texture = nullptr;
    ++pictures_made_;
    if (SDL_Surface* s = rasterise_all({key}, 1).front()) {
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
  const long long bytes = texture_bytes(texture);
  if (auto old = pictures_.find(key); old != pictures_.end()) {
    picture_bytes_ -= old->second.bytes;
    discard(old->second.texture);
  }
  picture_bytes_ += bytes;
  return pictures_.insert_or_assign(key, PictureTexture{texture, bytes, draws_, scale_}).first;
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
// After a change of scale the pictures at the old size stand in, drawn
// scaled, and the workers make the new ones.
void Renderer::rasterise_missing(const shell::Stage& stage) {
  std::vector<PictureKey> missing, later;
  find_missing(stage.root(), missing);
  // What the workers finished for this frame is taken as it is; the rest of
  // their work waits for the window's quiet moments.
  if (!missing.empty()) {
    adopt_prepared(&missing);
    std::erase_if(missing, [this](const PictureKey& k) { return make_packed(k); });
  }
  std::erase_if(missing, [&](const PictureKey& key) {
    for (auto it = pictures_.lower_bound(std::make_tuple(std::get<0>(key), 0, 0));
         it != pictures_.end() && std::get<0>(it->first) == std::get<0>(key); ++it)
      if (it->second.texture && it->second.scale != scale_) {
        later.push_back(key);
        return true;
      }
    return false;
  });
  queue_urgent(later);
  claim(missing);
  if (missing.empty()) return;
  pictures_made_ += int(missing.size());
  std::vector<SDL_Surface*> surfaces = rasterise_all(missing, std::max(1u, std::thread::hardware_concurrency()));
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
  if (it == texts_.end() && !old_texts_.empty()) {
    // Just after a change of scale, the text at the old size stands in,
    // scaled, and its own is made once the frame is out (make_texts()).
    for (auto& [old_key, old] : old_texts_) {
      const auto& [os, opx, obold, ocolor, ow, oalign] = old_key;
      if (os != s || obold != p.style.bold || ocolor != p.style.color || oalign != int(p.style.align) || opx <= 0 ||
          !old.texture)
        continue;
      const double k = double(px) / opx;
      tw = int(std::lround(old.w * k));
      th = int(std::lround(old.h * k));
      old.used = draws_;
      texts_wanted_.push_back(WantedText{p, s, px, w});
      return old.texture;
    }
  }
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
  SDL_Texture* t = picture(p.ref, w, h, &stood_in);
  draw_texture(t, r, look, angle, smooth && !stood_in);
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

bool Renderer::make_texts() {
  if (texts_wanted_.empty()) {
    for (auto& [key, t] : old_texts_) discard(t.texture);
    old_texts_.clear();
    return false;
  }
  auto wanted = std::move(texts_wanted_);
  texts_wanted_.clear();
  auto stand_ins = std::move(old_texts_);
  old_texts_.clear();
  int w = 0, h = 0;
  for (const auto& [p, s, px, wrap] : wanted) text_texture(p, s, px, wrap, w, h);
  for (auto& [key, t] : stand_ins) discard(t.texture);
  return true;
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
    texts_wanted_.clear();
    pack_for(scale);
    std::lock_guard lock(mutex_);
    ahead_.clear();
  }
  const bool moved = !placed_ || scale != scale_ || ox != ox_ || oy != oy_;
  scale_ = scale;
  ox_ = ox;
  oy_ = oy;
  ++draws_;
  pictures_made_ = 0;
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

// ---- pictures made ahead ----------------------------------------------------

std::vector<Renderer::PictureKey> Renderer::screen_pictures(const shell::Library& library, int global, double scale,
                                                           bool later_frames) {
  std::vector<PictureKey> out;
  // A screen enters with every clip and control on its frame 1; scripts and
  // taps may move them to their other frames.
  auto walk = [&](auto&& self, const std::vector<shell::Placement>& placements, int frame, int depth) -> void {
    for (const shell::Placement& p : placements) {
      if (frame > 0 && !p.covers(frame)) continue;
      if (p.type == shell::PlacementType::Picture) {
        out.emplace_back(p.ref, raster_w(p, scale), raster_h(p, scale));
      } else if (p.type == shell::PlacementType::Symbol && depth < 16) {
        if (const shell::Symbol* s = library.symbol(p.ref)) self(self, s->placements, later_frames ? 0 : 1, depth + 1);
      }
    }
  };
  walk(walk, library.stage.placements, global, 0);
  return out;
}

void Renderer::on_prepared(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
}

void Renderer::start_workers() {
  if (!workers_.empty()) return;
  // Two at most, and behind the window's own thread, so that drawing the
  // screen shown keeps its pace while they work.
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < std::min(cores - 1, 2u); ++i) workers_.emplace_back([this] {
#ifdef __linux__
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    work();
  });
}

void Renderer::stop_workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    urgent_.clear();
    ahead_.clear();
  }
  work_cv_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  done_.clear();
}

void Renderer::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_cv_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !ahead_.empty(); });
    if (stopping_) return;
    const bool urgent = !urgent_.empty();
    std::deque<PictureKey>& queue = urgent ? urgent_ : ahead_;
    PictureKey key = std::move(queue.front());
    queue.pop_front();
    in_flight_.insert(key);
    lock.unlock();
    Packed packed = pack(rasterise_all({key}, 1).front());
    lock.lock();
    in_flight_.erase(key);
    done_.push_back({std::move(key), std::move(packed)});
    done_cv_.notify_all();
    // The window hears once the shown screen's pictures are all there, and
    // once everything is.
    const bool idle = in_flight_.empty() && urgent_.empty() && ahead_.empty();
    if (notify_ && ((urgent && urgent_.empty()) || idle)) notify_();
  }
}

void Renderer::queue_urgent(const std::vector<PictureKey>& keys) {
  if (keys.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (const PictureKey& key : keys) {
      std::erase(ahead_, key);
      if (!in_flight_.count(key) && std::find(urgent_.begin(), urgent_.end(), key) == urgent_.end())
        urgent_.push_back(key);
    }
  }
  start_workers();
  work_cv_.notify_all();
}

void Renderer::claim(std::vector<PictureKey>& keys) {
  if (keys.empty()) return;
  {
    std::unique_lock lock(mutex_);
    for (const PictureKey& key : keys) {
      std::erase(urgent_, key);
      std::erase(ahead_, key);
    }
    done_cv_.wait(lock, [&] {
      return std::none_of(keys.begin(), keys.end(), [&](const PictureKey& k) { return in_flight_.count(k) > 0; });
    });
  }
  adopt_prepared(&keys);
  std::erase_if(keys, [this](const PictureKey& k) { return make_packed(k) || pictures_.count(k) > 0; });
}

bool Renderer::adopt_prepared(const std::vector<PictureKey>* only) {
  std::vector<Prepared> ready;
  {
    std::lock_guard lock(mutex_);
    if (!only) {
      ready.swap(done_);
    } else {
      auto wanted = [only](const Prepared& p) { return std::find(only->begin(), only->end(), p.key) != only->end(); };
      auto split = std::stable_partition(done_.begin(), done_.end(), [&](const Prepared& p) { return !wanted(p); });
      ready.assign(std::make_move_iterator(split), std::make_move_iterator(done_.end()));
      done_.erase(split, done_.end());
    }
  }
  // Kept packed until a draw needs them (rasterise_missing()).
  for (Prepared& p : ready) {
    if (pictures_.count(p.key)) continue;
    packed_.insert_or_assign(std::move(p.key), std::move(p.packed));
  }
  return !ready.empty();
}

void Renderer::pack_for(double scale) {
  if (packed_scale_ != scale) packed_.clear();
  packed_scale_ = scale;
}

void Renderer::take_pictures(const std::vector<PictureKey>& keys, std::vector<Packed> pictures, double scale) {
  pack_for(scale);
  for (size_t i = 0; i < keys.size() && i < pictures.size(); ++i)
    if (!pictures_.count(keys[i])) packed_.insert_or_assign(keys[i], std::move(pictures[i]));
}

void Renderer::finish_preparing() {
  {
    std::unique_lock lock(mutex_);
    done_cv_.wait(lock, [this] { return in_flight_.empty() && urgent_.empty() && ahead_.empty(); });
  }
  adopt_prepared();
}

void Renderer::prepare_screens(const shell::Library& library, const std::vector<int>& screens) {
  if (scale_ <= 0) return;
  adopt_prepared();
  std::vector<PictureKey> wanted;
  std::set<PictureKey> keys;
  // What the screens show as they are entered comes first, then what their
  // clips show on their other frames.
  for (bool later_frames : {false, true})
    for (int global : screens)
      for (PictureKey& key : screen_pictures(library, global, scale_, later_frames))
        if (keys.insert(key).second) wanted.push_back(std::move(key));
  ahead_keys_ = std::move(keys);
  pack_for(scale_);
  std::erase_if(packed_, [this](const auto& entry) { return !ahead_keys_.count(entry.first); });
  auto bytes = [](const PictureKey& k) { return 4ll * std::get<1>(k) * std::get<2>(k); };
  {
    std::lock_guard lock(mutex_);
    ahead_.clear();
    // Room beside what waits packed and what the workers make already.
    long long room = kAheadBudget;
    for (const auto& [key, p] : packed_) room -= bytes(key);
    for (const PictureKey& k : in_flight_) room -= bytes(k);
    for (const PictureKey& k : urgent_) room -= bytes(k);
    for (const PictureKey& key : wanted) {
      if (pictures_.count(key) || packed_.count(key) || in_flight_.count(key) ||
          std::find(urgent_.begin(), urgent_.end(), key) != urgent_.end())
        continue;
      if (bytes(key) > room) continue;  // a smaller one further on may still fit
      room -= bytes(key);
      ahead_.push_back(key);
    }
  }
  if (ahead_.empty()) return;
  start_workers();
  work_cv_.notify_all();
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
