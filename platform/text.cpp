// SPDX-License-Identifier: GPL-3.0-or-later
// Texts with SDL2_ttf in Andika, kept as textures until the scale changes;
// just after a change the old ones stand in, scaled, for a frame.
#include "platform/renderer.h"

#include <cmath>
#include <cstdlib>

#include "artwork/embedded.h"

namespace platform {

namespace {

// Turns strings into SDL textures and keeps them by text, size, style and wrap width, so measuring
// a text and then drawing it renders it once. While textures from the former scale remain in
// old_texts_, a lookup that misses answers with a matching one resized and notes the real request
// in texts_wanted_. make_texts() then renders those requests and discards the old set, so it has
// to run after the frame that used them.
SDL_Color parse_color(const std::string& hex) {
  SDL_Color c{74, 44, 23, 255};  // the outline brown, when the colour is unreadable
  if (hex.size() == 7 && hex[0] == '#') {
    unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
    // "#2E4C8C" gives red 0x2E, green 0x4C and blue 0x8C, each cast keeping the low eight bits.
    c.r = Uint8(v >> 16), c.g = Uint8(v >> 8), c.b = Uint8(v);
  }
  return c;
}

}  // namespace

TTF_Font* Renderer::font(bool bold, int px) {
  auto key = std::make_pair(bold, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const artwork::EmbeddedFile* f =
      artwork::embedded_file(bold ? "fonts/Andika-Bold.ttf" : "fonts/Andika-Regular.ttf");
  TTF_Font* font = nullptr;
  // SDL reads the font from the embedded bytes without copying them, so they must stay in place
  // while it is open. The 1 hands the stream to the font to close.
  if (f) font = TTF_OpenFontRW(SDL_RWFromConstMem(f->data.data(), int(f->data.size())), 1, px);
  // A failed opening is kept as null too, so it is not tried again for each text.
  fonts_[key] = font;
  return font;
}

SDL_Texture* Renderer::text_texture(const shell::Placement& p, const std::string& s, int px, int w, int& tw,
                                    int& th, std::uint64_t* source) {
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
      // A text 200 wide at 20 px, wanted at 30 px, is reported as 300 wide. Its wrap width is not
      // compared, so its lines may break elsewhere until the real one is made.
      const double k = double(px) / opx;
      tw = int(std::lround(old.w * k));
      th = int(std::lround(old.h * k));
      old.used = draws_;
      texts_wanted_.push_back(WantedText{p, s, px, w});
      if (source) *source = old.id;
      return old.texture;
    }
  }
  if (it == texts_.end()) {
    TextTexture made{nullptr, ++next_source_, 0, 0, draws_};
    TTF_Font* f = font(p.style.bold, px);
    if (f && !s.empty()) {
      // The alignment is a setting of the shared font, so it is set before each rendering.
      TTF_SetFontWrappedAlign(f, p.style.align == shell::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                 : p.style.align == shell::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
      if (SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), parse_color(p.style.color), w)) {
        made = {SDL_CreateTextureFromSurface(sdl_, surf), made.id, surf->w, surf->h, draws_};
        SDL_FreeSurface(surf);
      }
    }
    text_bytes_ += 4ll * made.w * made.h;
    // An empty or failed text is stored as well, with a null texture that text_size() reports as
    // nothing to draw.
    it = texts_.emplace(key, made).first;
  }
  it->second.used = draws_;
  tw = it->second.w;
  th = it->second.h;
  if (source) *source = it->second.id;
  return it->second.texture;
}

bool Renderer::text_size(const shell::Placement& p, const std::string& s, int px, int wrap_px, int& w, int& h) {
  return text_texture(p, s, px, wrap_px, w, h) != nullptr;
}

void Renderer::text(const shell::Placement& p, const std::string& s, int px, int wrap_px, const shell::Rect& r,
                    const Look& look) {
  int w = 0, h = 0;
  std::uint64_t source = 0;
  SDL_Texture* t = text_texture(p, s, px, wrap_px, w, h, &source);
  draw_texture(t, source, r, look);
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

}  // namespace platform
