#include "platform/renderer.h"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <memory>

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

int to_px(double units, double scale) { return std::max(1, int(std::lround(units * scale))); }

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
  if (!TTF_WasInit()) TTF_Init();
}

Renderer::~Renderer() {
  clear_cache();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

void Renderer::clear_cache() {
  for (auto& [key, t] : pictures_) SDL_DestroyTexture(t);
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  pictures_.clear();
  texts_.clear();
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

SDL_Texture* Renderer::picture(const std::string& name, int w, int h) {
  auto key = std::make_tuple(name, w, h);
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  if (const artwork::EmbeddedFile* f = artwork::embedded_file("pictures/" + name + ".svg")) {
    SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
    if (SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h)) {
      texture = SDL_CreateTextureFromSurface(sdl_, s);
      SDL_FreeSurface(s);
    }
    SDL_RWclose(rw);
  }
  pictures_[key] = texture;
  return texture;
}

SDL_Texture* Renderer::text(const shell::Placement& p, const std::string& s, int w, int& tw, int& th) {
  int px = to_px(p.style.size, scale_);
  auto key = std::make_tuple(s, px, p.style.bold, p.style.color, w, int(p.style.align));
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextTexture made{nullptr, 0, 0};
    TTF_Font* f = font(p.style.bold, px);
    if (f && !s.empty()) {
      TTF_SetFontWrappedAlign(f, p.style.align == shell::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                 : p.style.align == shell::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
      if (SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), parse_color(p.style.color), w)) {
        made = {SDL_CreateTextureFromSurface(sdl_, surf), surf->w, surf->h};
        SDL_FreeSurface(surf);
      }
    }
    it = texts_.emplace(key, made).first;
  }
  tw = it->second.w;
  th = it->second.h;
  return it->second.texture;
}

void Renderer::draw_texture(SDL_Texture* t, const shell::Rect& r, Look look) {
  if (!t) return;
  SDL_FRect dst{float(ox_ + r.l * scale_), float(oy_ + r.t * scale_),
                float((r.r - r.l) * scale_), float((r.b - r.t) * scale_)};
  if (look.pressed) {
    // Pressed controls sink a little and darken.
    dst.y += float(3 * scale_);
    SDL_SetTextureColorMod(t, 215, 215, 215);
  }
  SDL_SetTextureAlphaMod(t, Uint8(std::lround(255 * look.opacity)));
  SDL_RenderCopyF(sdl_, t, nullptr, &dst);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  if (look.hover && !look.pressed) {
    // Controls under the pointer brighten: the same picture once more, added.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(t, Uint8(std::lround(50 * look.opacity)));
    SDL_RenderCopyF(sdl_, t, nullptr, &dst);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
}

void Renderer::draw_node(const shell::Stage& stage, const shell::Element& e, Look look) {
  if (!e.visible()) return;
  if (&e == hover_) look.hover = true;
  if (&e == pressed_) look.pressed = true;
  const shell::Placement& p = e.placement();
  look.opacity *= p.opacity;
  double x = stage.stage_x(e), y = stage.stage_y(e);
  switch (e.kind()) {
    case shell::Kind::Picture: {
      shell::Rect r{x, y, x + p.w, y + p.h};
      draw_texture(picture(p.ref, to_px(p.w, scale_), to_px(p.h, scale_)), r, look);
      break;
    }
    case shell::Kind::Label:
    case shell::Kind::Text: {
      int tw = 0, th = 0;
      const std::string& s = e.kind() == shell::Kind::Text ? e.text() : p.text;
      SDL_Texture* t = text(p, s, to_px(p.w, scale_), tw, th);
      if (!t) break;
      double w = tw / scale_, h = th / scale_;
      double left = p.style.align == shell::Align::Left    ? x
                    : p.style.align == shell::Align::Right ? x + p.w - w
                                                           : x + (p.w - w) / 2;
      double top = y + (p.h - h) / 2;  // texts sit in the middle of their box
      draw_texture(t, {left, top, left + w, top + h}, look);
      break;
    }
    case shell::Kind::Control:
    case shell::Kind::Clip:
      for (const auto& c : e.children()) draw_node(stage, *c, look);
      break;
  }
}

void Renderer::draw(const shell::Stage& stage, double scale, double ox, double oy) {
  if (scale != scale_) clear_cache();
  scale_ = scale;
  ox_ = ox;
  oy_ = oy;
  hover_ = stage.hover_target();
  pressed_ = stage.pressed_target();
  for (const auto& c : stage.root().children()) draw_node(stage, *c, {});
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
