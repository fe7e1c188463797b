// Draws the stage with SDL2: SVG pictures rasterised by SDL2_image at the
// real pixel size (sharp at any window size; a keyed picture that scales once,
// at its largest, and filtered down), texts with SDL2_ttf in Andika,
// both cached until the scale changes, within a memory budget. Pictures a
// frame needs anew are rasterised on several threads at once. The window and
// the driver's shot use this one renderer, so a shot is what the window shows.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/stage_walk.h"
#include "shell/stage.h"

namespace platform {

inline constexpr int kStageWidth = 1280;
inline constexpr int kStageHeight = 720;

// The walk over the stage lives in stage_walk; this class paints with SDL2.
class Renderer : private Painter {
 public:
  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the stage into the rectangle of the output with its top-left at
  // (ox, oy) and `scale` pixels per stage unit; the caller clears and presents.
  void draw(const shell::Stage& stage, double scale, double ox, double oy) {
    update(stage, scale, ox, oy);
    paint(nullptr);
  }

  // The same in two halves, so that a window which keeps its last picture
  // paints again only what changed. update() works out what the stage shows
  // (making the pictures it needs) and answers where, in output pixels, that
  // differs from what it showed at the last update: everything after a
  // change of scale or place, nothing when the stage looks as it did.
  struct Damage {
    bool all = false;
    std::vector<SDL_Rect> rects;  // when not all: apart from each other
  };
  Damage update(const shell::Stage& stage, double scale, double ox, double oy);
  // Paints what the last update() found: everything, or only what reaches
  // into `region` (the caller clips the output to it).
  void paint(const SDL_Rect* region);

  // What the caches may hold before they let go of what the last frame did
  // not use: every picture of the game at full-HD scale comes to some 180 MB,
  // and score and timer boxes leave a new text behind at every change.
  static constexpr long long kPictureBudget = 64ll << 20;  // bytes of pixels
  static constexpr size_t kTextBudget = 256;                // texts
  long long cached_picture_bytes() const { return picture_bytes_; }
  size_t cached_texts() const { return texts_.size(); }
  // How many pictures the last draw had to rasterise itself.
  int pictures_made() const { return pictures_made_; }

 private:
  // Painter
  void picture(const shell::Placement& p, int w, int h, const shell::Rect& r, const Look& look, double angle,
               bool smooth) override;
  bool text_size(const shell::Placement& p, const std::string& s, int px, int wrap_px, int& w, int& h) override;
  void text(const shell::Placement& p, const std::string& s, int px, int wrap_px, const shell::Rect& r,
            const Look& look) override;
  void ring(const shell::Rect& r, double radius, double width, Colour c) override;
  // A band `width` wide just outside r, its corners rounded by `radius`.
  void fill_ring(const shell::Rect& r, double radius, double width, SDL_Color c);
  // angle: degrees clockwise about r's centre; smooth: filter when scaling.
  void draw_texture(SDL_Texture* t, const shell::Rect& r, Look look, double angle = 0, bool smooth = false);
  // One texture as a draw puts it on the output.
  struct Item {
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    bool smooth;
    Look look;
    SDL_Rect bounds;  // every pixel it may touch
    std::vector<SDL_Vertex> geometry = {};  // instead of a texture: triangles of their own colour
    bool operator==(const Item& o) const;
  };
  void emit(const Item& item);
  Damage damage_since_last() const;
  using PictureKey = std::tuple<std::string, int, int>;  // name, pixel width, pixel height
  struct PictureTexture {
    SDL_Texture* texture;
    long long bytes;
    unsigned long used;  // the draw that used it last
  };
  struct TextTexture {
    SDL_Texture* texture;
    int w, h;
    unsigned long used;
  };
  SDL_Texture* picture(const std::string& name, int w, int h);
  std::map<PictureKey, PictureTexture>::iterator keep_picture(const PictureKey& key, SDL_Texture* texture);
  void find_missing(const shell::Element& e, std::vector<PictureKey>& missing) const;
  void rasterise_missing(const shell::Stage& stage);
  SDL_Texture* text_texture(const shell::Placement& p, const std::string& s, int px, int w, int& tw, int& th);
  TTF_Font* font(bool bold, int px);
  void clear_cache();
  void trim_cache();  // after a draw, when over budget: drops what it did not use

  SDL_Renderer* sdl_;
  double scale_ = 0, ox_ = 0, oy_ = 0;
  unsigned long draws_ = 0;
  int pictures_made_ = 0;
  std::vector<Item> items_, last_items_;  // this update's and the one before
  bool placed_ = false;                   // last_items_ lie at scale_, ox_, oy_
  std::map<PictureKey, PictureTexture> pictures_;
  long long picture_bytes_ = 0;
  std::map<std::tuple<std::string, int, bool, std::string, int, int>, TextTexture> texts_;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

// Renders the stage to a 1280 x 720 PNG with the software renderer.
bool save_shot(const shell::Stage& stage, const std::string& file, std::string& error);

}  // namespace platform
