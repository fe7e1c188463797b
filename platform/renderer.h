// Draws the stage with SDL2: SVG pictures rasterised by SDL2_image at the
// real pixel size (sharp at any window size), texts with SDL2_ttf in Andika,
// both cached until the scale changes. The window and the driver's shot use
// this one renderer, so a shot is what the window shows.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "shell/stage.h"

namespace platform {

inline constexpr int kStageWidth = 1280;
inline constexpr int kStageHeight = 720;

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the stage into the rectangle of the output with its top-left at
  // (ox, oy) and `scale` pixels per stage unit; the caller clears and presents.
  void draw(const shell::Stage& stage, double scale, double ox, double oy);

 private:
  struct Look {
    bool hover = false, pressed = false;
    double opacity = 1;
  };
  void draw_node(const shell::Stage& stage, const shell::Element& e, Look look);
  void draw_texture(SDL_Texture* t, const shell::Rect& r, Look look);
  SDL_Texture* picture(const std::string& name, int w, int h);
  SDL_Texture* text(const shell::Placement& p, const std::string& s, int w, int& tw, int& th);
  TTF_Font* font(bool bold, int px);
  void clear_cache();

  SDL_Renderer* sdl_;
  double scale_ = 0, ox_ = 0, oy_ = 0;
  const shell::Element* hover_ = nullptr;
  const shell::Element* pressed_ = nullptr;
  std::map<std::tuple<std::string, int, int>, SDL_Texture*> pictures_;
  struct TextTexture {
    SDL_Texture* texture;
    int w, h;
  };
  std::map<std::tuple<std::string, int, bool, std::string, int, int>, TextTexture> texts_;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

// Renders the stage to a 1280 x 720 PNG with the software renderer.
bool save_shot(const shell::Stage& stage, const std::string& file, std::string& error);

}  // namespace platform
