// SPDX-License-Identifier: GPL-3.0-or-later
// Painting only what changed: after each tick the renderer names the regions
// that differ from the last frame, and painting just those over the last
// frame leaves exactly the picture that painting everything would.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/scripts.h"
#include "artwork/loader.h"
#include "platform/headless.h"
#include "platform/renderer.h"
#include "shell/game.h"

namespace {

constexpr double kScale = 1.5;  // 1920 x 1080

struct Canvas {
  Canvas()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface),
        sdl(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr) {}
  ~Canvas() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
  }
  void paper(const SDL_Rect* r) {
    SDL_SetRenderDrawColor(sdl, 255, 244, 220, 255);
    SDL_RenderFillRect(sdl, r);
  }
  // The whole picture afresh.
  void paint_all(const shell::Stage& stage) {
    SDL_RenderSetClipRect(sdl, nullptr);
    paper(nullptr);
    renderer->draw(stage, kScale, 0, 0);
    SDL_RenderFlush(sdl);
  }
  // Only what changed, as the window does it; the area painted.
  long paint_changes(const shell::Stage& stage) {
    const platform::Renderer::Damage d = renderer->update(stage, kScale, 0, 0);
    long area = 0;
    if (d.all) {
      paper(nullptr);
      renderer->paint(nullptr);
      area = 1920l * 1080;
    }
    for (const SDL_Rect& r : d.rects) {
      SDL_RenderSetClipRect(sdl, &r);
      paper(&r);
      renderer->paint(&r);
      area += long(r.w) * r.h;
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderFlush(sdl);
    return area;
  }
  bool same_as(const Canvas& o) const {
    return std::memcmp(surface->pixels, o.surface->pixels, size_t(surface->pitch) * surface->h) == 0;
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
  SDL_Renderer* sdl;
  std::unique_ptr<platform::Renderer> renderer{sdl ? new platform::Renderer(sdl) : nullptr};
};

struct Session {
  Session() : game(library, headless) {
    headless.attach(game);
    app::install_scripts(game);
    game.start();
  }
  shell::Library library = artwork::load_embedded();
  platform::HeadlessPlatform headless;
  shell::Game game;
};

TEST(RendererDamage, PaintingOnlyWhatChangedGivesTheWholePicture) {
  struct Case {
    const char* scene;
    int screen;
    bool moves;  // something on it moves by itself
  };
  const Case cases[] = {
      {"masak lumpia", 3, true}, {"bolu", 3, true}, {"menu", 1, false},
  };
  Session s;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + "/" + std::to_string(c.screen));
    ASSERT_TRUE(s.game.navigate(c.scene, c.screen));
    Canvas partial, whole;
    ASSERT_TRUE(partial.sdl && whole.sdl);
    EXPECT_EQ(partial.paint_changes(s.game.stage()), 1920l * 1080) << "the first frame is painted whole";
    long painted = 0;
    int frames_changed = 0;
    for (int frame = 0; frame < 40; ++frame) {
      s.headless.advance(shell::kFrameMs);
      const long area = partial.paint_changes(s.game.stage());
      painted += area;
      frames_changed += area > 0;
      whole.paint_all(s.game.stage());
      ASSERT_TRUE(partial.same_as(whole)) << "after frame " << frame;
    }
    if (c.moves) {
      EXPECT_GT(frames_changed, 0);
      EXPECT_LT(painted, 40l * 1920 * 1080 / 4) << "far less than the whole stage each time";
    } else {
      EXPECT_EQ(painted, 0) << "a screen at rest paints nothing";
    }
  }
}

TEST(RendererDamage, APointerOverAControlRepaintsThatControlOnly) {
  Session s;
  const shell::Stage& stage = s.game.stage();
  Canvas partial;
  partial.paint_changes(stage);
  // A control that the pointer at its middle lights up.
  shell::Element* button = nullptr;
  shell::Rect box;
  for (shell::Element* e : stage.elements()) {
    if (e->kind() != shell::Kind::Control || !stage.is_shown(e)) continue;
    box = stage.box(*e);
    s.game.pointer_move((box.l + box.r) / 2, (box.t + box.b) / 2);
    if (stage.hover_target() == e) {
      button = e;
      break;
    }
  }
  ASSERT_NE(button, nullptr) << "the title has a control";
  s.game.pointer_move(-1, -1);  // away, and painted so
  ASSERT_EQ(stage.hover_target(), nullptr);
  partial.paint_changes(stage);
  s.game.pointer_move((box.l + box.r) / 2, (box.t + box.b) / 2);
  const platform::Renderer::Damage d = partial.renderer->update(stage, kScale, 0, 0);
  ASSERT_FALSE(d.all);
  ASSERT_FALSE(d.rects.empty());
  for (const SDL_Rect& r : d.rects) {
    // Within the control's box, in pixels, give or take the margin.
    EXPECT_GE(r.x, box.l * kScale - 4);
    EXPECT_GE(r.y, box.t * kScale - 4);
    EXPECT_LE(r.x + r.w, box.r * kScale + 4);
    EXPECT_LE(r.y + r.h, box.b * kScale + 4 + 3 * kScale);  // a pressed control sinks 3 units
  }
}

}  // namespace

namespace {

// A right card tapped in the quiz: the card goes and its tick comes at the
// top, and the score changes. Those places are painted again, the cards
// between them in the drawing order are not; and the picture is still the
// whole one.
TEST(RendererDamage, ACardThatGoesAndATickThatComesRepaintThoseOnly) {
  Session s;
  ASSERT_TRUE(s.game.navigate("bolu", 3));
  shell::Stage& stage = s.game.stage();
  Canvas partial, whole;
  partial.paint_changes(stage);
  const shell::Element* card = stage.find_quiet("putihtelur");
  ASSERT_TRUE(card);
  const shell::Rect box = stage.box(*card);
  s.game.pointer_press((box.l + box.r) / 2, (box.t + box.b) / 2);
  partial.paint_changes(stage);
  s.game.pointer_release((box.l + box.r) / 2, (box.t + box.b) / 2);
  ASSERT_FALSE(stage.is_shown(card)) << "the right card is taken";
  const platform::Renderer::Damage d = partial.renderer->update(stage, kScale, 0, 0);
  ASSERT_FALSE(d.all);
  // Cards still standing, in the rows above and below the tapped one.
  for (const char* untouched : {"lada", "kuningtelur", "terigu", "saustomat"}) {
    const shell::Element* other = stage.find_quiet(untouched);
    ASSERT_TRUE(other && stage.is_shown(other)) << untouched;
    const shell::Rect o = stage.box(*other);
    const SDL_Rect inner{int(o.l * kScale) + 8, int(o.t * kScale) + 8, int((o.r - o.l) * kScale) - 16,
                         int((o.b - o.t) * kScale) - 16};
    for (const SDL_Rect& r : d.rects) EXPECT_FALSE(SDL_HasIntersection(&r, &inner)) << untouched << " repainted";
  }
  for (const SDL_Rect& r : d.rects) {
    SDL_RenderSetClipRect(partial.sdl, &r);
    partial.paper(&r);
    partial.renderer->paint(&r);
  }
  SDL_RenderSetClipRect(partial.sdl, nullptr);
  SDL_RenderFlush(partial.sdl);
  whole.paint_all(stage);
  EXPECT_TRUE(partial.same_as(whole));
}

}  // namespace
