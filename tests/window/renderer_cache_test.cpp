// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's caches on a long session: every screen of the game drawn in
// turn at full-HD scale, far more pictures than the budget, and the caches
// stay within it (plus what the screen on show needs), and drawing is still
// the same after pictures were let go.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "artwork/embedded.h"
#include "artwork/loader.h"
#include "platform/headless.h"
#include "platform/renderer.h"
#include "shell/game.h"

namespace {

using Key = std::tuple<std::string, int, int>;

// The pictures a frame shows, sized as the renderer rasterises them.
void shown_pictures(const shell::Element& e, double scale, std::set<Key>& keys) {
  if (!e.visible()) return;
  if (e.kind() == shell::Kind::Picture) {
    const shell::Placement& p = e.placement();
    auto px = [scale](double u) { return std::max(1, int(std::lround(u * scale))); };
    bool shared = p.raster_w > 0;  // a keyed picture that scales: one size for all its frames
    keys.insert({p.ref, px(shared ? p.raster_w : p.w), px(shared ? p.raster_h : p.h)});
  }
  for (const auto& c : e.children()) shown_pictures(*c, scale, keys);
}

// How many texts a frame shows.
int shown_texts(const shell::Element& e) {
  if (!e.visible()) return 0;
  int n = e.kind() == shell::Kind::Text ? 1 : 0;
  for (const auto& c : e.children()) n += shown_texts(*c);
  return n;
}

long long bytes_of(const std::set<Key>& keys) {
  long long sum = 0;
  for (const auto& [name, w, h] : keys) sum += 4ll * w * h;
  return sum;
}

TEST(RendererCache, StaysWithinItsBudgetAcrossEveryScreen) {
  constexpr double kScale = 1.5;  // 1920 x 1080
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
  ASSERT_TRUE(surface);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
  ASSERT_TRUE(sdl);
  const shell::Library library = artwork::load_embedded();
  platform::HeadlessPlatform headless;
  shell::Game game(library, headless);
  headless.attach(game);
  game.start();
  {
    platform::Renderer renderer(sdl);
    std::set<Key> ever;
    for (const shell::Scene& scene : library.scenes.scenes()) {
      for (int n = 1; n <= scene.screens; ++n) {
        ASSERT_TRUE(game.navigate(scene.name, n));
        std::set<Key> now;
        shown_pictures(game.stage().root(), kScale, now);
        ever.insert(now.begin(), now.end());
        renderer.draw(game.stage(), kScale, 0, 0);
        EXPECT_LE(renderer.cached_picture_bytes(), std::max(renderer.picture_budget(), bytes_of(now)))
            << scene.name << "/" << n;
        EXPECT_LE(renderer.cached_texts(), platform::Renderer::kTextBudget + 64) << scene.name << "/" << n;
        // Over the texts' budget, only the frame's own texts are kept.
        if (renderer.cached_text_bytes() > renderer.text_budget()) {
          EXPECT_LE(renderer.cached_texts(), size_t(shown_texts(game.stage().root()))) << scene.name << "/" << n;
        }
      }
    }
    ASSERT_GT(bytes_of(ever), 2 * platform::Renderer::kPictureBudget) << "the session outgrew the budget";
    EXPECT_GT(renderer.picture_budget(), 16ll << 20);

    // Back to the title screen, whose pictures were let go long ago: drawn as
    // a fresh renderer draws it.
    ASSERT_TRUE(game.navigate("menu", 1));
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    renderer.draw(game.stage(), kScale, 0, 0);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> again(SDL_DuplicateSurface(surface.get()),
                                                                   SDL_FreeSurface);
    platform::Renderer fresh(sdl);
    SDL_RenderClear(sdl);
    fresh.draw(game.stage(), kScale, 0, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(0, std::memcmp(again->pixels, surface->pixels, size_t(surface->pitch) * surface->h));
  }
  SDL_DestroyRenderer(sdl);
}

// ---- turned and scaled pictures ------------------------------------------------

// A small artwork of the game's own pictures (the renderer draws only those):
// the menu's layers and a few symbols, every other scene empty.
shell::Library small_library(const std::string& menu_layers, const std::string& symbols) {
  static std::deque<std::string> keep;
  keep.clear();
  std::vector<artwork::SourceFile> files;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files())
    if (std::string(f.path).find("pictures/") != std::string::npos) files.push_back({std::string(f.path), f.data});
  keep.push_back("symbols:\n" + symbols);
  files.push_back({"symbols/test.yaml", keep.back()});
  const shell::SceneTable shell_scenes;  // the shell's own scenes alone
  for (const shell::Scene& s : shell_scenes.scenes()) {
    std::string name(s.name);
    keep.push_back("scene: " + name + "\nlayers:\n" + (name == "menu" ? menu_layers : "  []\n"));
    files.push_back({artwork::scene_file(name), keep.back()});
  }
  return artwork::load(files);
}

struct Painted {
  double l = 1e9, t = 1e9, r = -1e9, b = -1e9;  // the box of the painted pixels
  double cx = 0, cy = 0;                        // their centroid
  long n = 0;
};

// What is painted on the white surface within [x0, x1) of it.
Painted painted(const SDL_Surface* s, int x0, int x1) {
  Painted p;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = x0; x < x1; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(row[x], s->format, &r, &g, &b);
      if (r > 245 && g > 245 && b > 245) continue;
      p.l = std::min<double>(p.l, x), p.r = std::max<double>(p.r, x + 1);
      p.t = std::min<double>(p.t, y), p.b = std::max<double>(p.b, y + 1);
      p.cx += x + 0.5, p.cy += y + 0.5, ++p.n;
    }
  }
  if (p.n) p.cx /= p.n, p.cy /= p.n;
  return p;
}

struct Canvas {
  explicit Canvas(double scale)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, int(1280 * scale), int(720 * scale), 32, SDL_PIXELFORMAT_ARGB8888),
                SDL_FreeSurface),
        sdl(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr) {}
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
  SDL_Renderer* sdl;
  ~Canvas() {
    if (sdl) SDL_DestroyRenderer(sdl);
  }
  void clear() {
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    SDL_RenderClear(sdl);
  }
};

TEST(RendererTurn, APictureTurnedAQuarterIsDrawnTurnedAboutItsCentre) {
  // A knife 56 x 223, upright on the left and turned 90 degrees clockwise on
  // the right; its centres at (328, 311.5) and (828, 311.5).
  const shell::Library library = small_library(
      "  - {name: upright, symbol: upright, at: [300, 200]}\n  - {name: turned, symbol: turned, at: [800, 200]}\n",
      "  upright:\n    layers:\n      - picture: getuk_pisau_getuk_1\n"
      "  turned:\n    layers:\n      - {picture: getuk_pisau_getuk_1, keys: [{frame: 1, rotate: 90}]}\n");
  shell::Stage stage(library);
  stage.start();
  Canvas canvas(1.0);
  ASSERT_TRUE(canvas.sdl);
  canvas.clear();
  {
    platform::Renderer renderer(canvas.sdl);
    renderer.draw(stage, 1.0, 0, 0);
  }
  Painted up = painted(canvas.surface.get(), 0, 640);
  Painted turned = painted(canvas.surface.get(), 640, 1280);
  ASSERT_GT(up.n, 1000);
  EXPECT_NEAR(turned.n, up.n, up.n * 0.05);
  EXPECT_GT(up.b - up.t, 3 * (up.r - up.l));          // tall and thin
  EXPECT_GT(turned.r - turned.l, 3 * (turned.b - turned.t));  // wide and flat
  // Turned clockwise about the centre: (dx, dy) from it goes to (-dy, dx).
  const double ux = 328, uy = 311.5, tx = 828, ty = 311.5;
  EXPECT_NEAR(turned.l - tx, -(up.b - uy), 2);
  EXPECT_NEAR(turned.r - tx, -(up.t - uy), 2);
  EXPECT_NEAR(turned.t - ty, up.l - ux, 2);
  EXPECT_NEAR(turned.b - ty, up.r - ux, 2);
  EXPECT_NEAR(turned.cx - tx, -(up.cy - uy), 1.5);
  EXPECT_NEAR(turned.cy - ty, up.cx - ux, 1.5);
  // What is painted lies within the hit box.
  shell::Rect box = stage.box(*stage.find("turned"));
  EXPECT_NEAR(box.l, tx - 111.5, 1e-9);
  EXPECT_NEAR(box.t, ty - 28, 1e-9);
  EXPECT_GE(turned.l, box.l - 1);
  EXPECT_LE(turned.r, box.r + 1);
  EXPECT_GE(turned.t, box.t - 1);
  EXPECT_LE(turned.b, box.b + 1);
}

TEST(RendererTurn, APictureThatScalesIsRasterisedOnceAtItsLargest) {
  // The knife grows to twice its size and shrinks again over nine frames,
  // about its centre at (628, 361.5).
  const shell::Library library = small_library(
      "  - {name: grow, symbol: grow, at: [600, 250]}\n",
      "  grow:\n    frames: 9\n    layers:\n      - picture: getuk_pisau_getuk_1\n"
      "        keys: [{frame: 1, scale: 0.5}, {frame: 5, scale: 2}, {frame: 9, scale: 0.5}]\n");
  shell::Stage stage(library);
  stage.start();
  constexpr double kScale = 1.5;  // 1920 x 1080
  Canvas canvas(kScale);
  ASSERT_TRUE(canvas.sdl);
  platform::Renderer renderer(canvas.sdl);
  const long long one = 4ll * std::lround(56 * 2 * kScale) * std::lround(223 * 2 * kScale);
  std::vector<double> heights;
  for (int f = 1; f <= 9; ++f) {
    canvas.clear();
    renderer.draw(stage, kScale, 0, 0);
    EXPECT_EQ(renderer.cached_picture_bytes(), one) << "frame " << f;
    Painted p = painted(canvas.surface.get(), 0, canvas.surface->w);
    EXPECT_NEAR((p.t + p.b) / 2, 361.5 * kScale, 3) << "frame " << f;  // about the centre
    heights.push_back(p.b - p.t);
    stage.tick();
  }
  // Drawn at the frame's size.
  EXPECT_NEAR(heights[4] / heights[0], 4, 0.2);
  EXPECT_NEAR(heights[2] / heights[0], 2.5, 0.15);
  EXPECT_NEAR(heights[8], heights[0], 1);
}

}  // namespace
