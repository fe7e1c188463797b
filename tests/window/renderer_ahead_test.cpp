// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made before they are needed: after a tap the next screen's
// pictures are already there, and after a change of window size the screen
// is drawn from its pictures at the old size while the new ones are made on
// the workers, then drawn sharp, as a fresh renderer draws it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/scripts.h"
#include "artwork/loader.h"
#include "platform/headless.h"
#include "platform/renderer.h"
#include "shell/game.h"
#include "tests/window/canvas.h"

namespace {

using Key = platform::Renderer::PictureKey;

// The pictures a frame shows, sized as the renderer rasterises them.
void shown_pictures(const shell::Element& e, double scale, std::set<Key>& keys) {
  // A hidden element ends the walk for its whole subtree, so its children's pictures are not
  // expected even if they are visible themselves.
  if (!e.visible()) return;
  if (e.kind() == shell::Kind::Picture) {
    const shell::Placement& p = e.placement();
    // Rounds to the nearest pixel but never below one: 56 units at 1.5 give 84, and 0.2 units give
    // 1 rather than 0. The keys are looked up exactly, so a size off by one pixel would count as a
    // missing picture.
    auto px = [scale](double u) { return std::max(1, int(std::lround(u * scale))); };
    bool shared = p.raster_w > 0;
    keys.insert({p.ref, px(shared ? p.raster_w : p.w), px(shared ? p.raster_h : p.h)});
  }
  for (const auto& c : e.children()) shown_pictures(*c, scale, keys);
}

bool has_text(const shell::Element& e) {
  if (!e.visible()) return false;
  if (e.kind() == shell::Kind::Text) return true;
  for (const auto& c : e.children())
    if (has_text(*c)) return true;
  return false;
}

// The set has already merged repeats, so a picture shown twice at one size counts once. Starting
// the product with 4ll keeps it in 64 bits; 1920 by 1080 comes to 8,294,400 bytes.
long long bytes_of(const std::set<Key>& keys) {
  long long sum = 0;
  for (const auto& [name, w, h] : keys) sum += 4ll * w * h;
  return sum;
}

using window_test::Canvas;

// The platform is declared before the game because the game is constructed with it, and it is
// attached and the scripts installed before the game starts.
struct Play {
  Play() : game(library(), headless) {
    headless.attach(game);
    app::install_scripts(game);
    game.start();
  }
  // Loaded on the first call and shared by every Play, since the tests build a new one for each
  // case.
  static const shell::Library& library() {
    static const shell::Library lib = artwork::load_embedded();
    return lib;
  }
  // A failed ASSERT here returns from click only, not from the test. The caller notices a tap
  // without effect by comparing the screen before and after.
  void click(const std::string& name) {
    const shell::Element* e = game.stage().find_quiet(name);
    ASSERT_TRUE(e) << name;
    const shell::Rect b = game.stage().box(*e);
    const double x = (b.l + b.r) / 2, y = (b.t + b.b) / 2;
    game.pointer_press(x, y);
    game.pointer_release(x, y);
  }
  platform::HeadlessPlatform headless;
  shell::Game game;
};

struct Tap {
  const char* scene;
  int number;
  const char* control;
};
const Tap kTaps[] = {
    {"menu", 1, "pilihgame"}, {"menu", 1, "resep1"},  {"menu", 1, "bt_tentang"}, {"game", 1, "bolu2"},
    {"resep", 1, "cucur"},    {"bolu", 1, "mainkan"}, {"bolu", 1, "insbol"},     {"masak lumpia", 1, "backgb"},
    {"bolu", 4, "masak"},  // the quiz won, into a kitchen whose screens ahead are many and big
};

TEST(RendererAhead, AfterATapTheNextScreensPicturesAreAlreadyMade) {
  constexpr double kScale = 1.5;
  for (const Tap& tap : kTaps) {
    // Each tap runs twice with a new game and renderer, so nothing cached in one run can help the
    // other.
    for (bool prepared : {false, true}) {
      SCOPED_TRACE(std::string(tap.scene) + "/" + std::to_string(tap.number) + ", " + tap.control +
                   (prepared ? ", prepared" : ", not prepared"));
      Play play;
      ASSERT_TRUE(play.game.navigate(tap.scene, tap.number));
      Canvas canvas(1920, 1080);
      platform::Renderer renderer(canvas.sdl);
      renderer.update(play.game.stage(), kScale, 0, 0);
      if (prepared) {
        renderer.prepare_screens(play.library(), play.game.screens_ahead());
        // Waits for the preparation to end, so the outcome does not depend on how fast the workers
        // are.
        renderer.finish_preparing();
      }
      const int before = play.game.stage().screen().global;
      play.click(tap.control);
      ASSERT_NE(before, play.game.stage().screen().global);
      std::set<Key> wanted;
      // Collected and looked up before the next update, because that update would itself make
      // whatever is missing and hide the gap.
      shown_pictures(play.game.stage().root(), kScale, wanted);
      std::set<Key> missing;
      for (const auto& [name, w, h] : wanted)
        if (!renderer.has_picture(name, w, h)) missing.insert({name, w, h});
      if (!prepared) {
        // Without preparing, the tap does find pictures to make: the case shows something.
        EXPECT_FALSE(missing.empty());
        continue;
      }
      // The message is evaluated only when the check fails, so begin() is not dereferenced on an
      // empty set.
      EXPECT_TRUE(missing.empty()) << missing.size() << " missing, " << std::get<0>(*missing.begin());
      renderer.update(play.game.stage(), kScale, 0, 0);
      EXPECT_EQ(0, renderer.pictures_made());
    }
  }
}

// The kitchens' dashed drop mark (kitchen_tanda) comes out of SDL_image a
// little different from one rasterising to the next, so the screens compared
// pixel for pixel here are screens without it.
TEST(RendererAhead, ANewSizeIsDrawnAtOnceFromTheOldPicturesThenSharp) {
  struct Case {
    const char* scene;
    int number;
    double from, to;
  };
  const Case cases[] = {
      {"menu", 1, 1.0, 1.5},
      {"bolu", 3, 1.5, 1.0},
      {"game", 1, 1.0, 1.5},
      {"resep", 2, 0.75, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + "/" + std::to_string(c.number) + " " + std::to_string(c.from) + " to " +
                 std::to_string(c.to));
    Play play;
    ASSERT_TRUE(play.game.navigate(c.scene, c.number));
    const shell::Stage& stage = play.game.stage();
    // The canvas has the new size from the start: 1.5 gives 1920 by 1080. The update at the old
    // scale only fills the caches and is not painted.
    const int w = int(std::lround(1280 * c.to)), h = int(std::lround(720 * c.to));
    Canvas canvas(w, h);
    platform::Renderer renderer(canvas.sdl);
    renderer.update(stage, c.from, 0, 0);
    ASSERT_GT(renderer.pictures_made(), 0);

    const platform::Renderer::Damage resized = renderer.update(stage, c.to, 0, 0);
    EXPECT_TRUE(resized.all);
    // The count is expected to cover the latest update alone: it was above zero after the first
    // one and must be zero now.
    EXPECT_EQ(0, renderer.pictures_made()) << "rasterised on this thread after the resize";
    canvas.paint(renderer);

    EXPECT_TRUE(renderer.texts_stood_in() || !has_text(stage.root())) << "texts made on this thread after the resize";
    // The finished pictures and texts must both be there before the next update, which swaps them
    // in and reports where they go.
    renderer.finish_preparing();
    renderer.make_texts();
    const platform::Renderer::Damage sharp = renderer.update(stage, c.to, 0, 0);
    EXPECT_FALSE(renderer.texts_stood_in());
    EXPECT_EQ(0, renderer.pictures_made());
    EXPECT_FALSE(sharp.rects.empty()) << "the sharp pictures were not drawn";
    std::set<Key> wanted;
    shown_pictures(stage.root(), c.to, wanted);
    for (const auto& [name, pw, ph] : wanted) EXPECT_TRUE(renderer.has_picture(name, pw, ph)) << name;
    // Only what changed, within the window, is painted over the scaled
    // frame, as the window does.
    const SDL_Rect whole{0, 0, w, h};
    for (const SDL_Rect& damaged : sharp.rects) {
      SDL_Rect r;
      // A damaged region may reach past the canvas, so it is cut to it: x -10 with width 50
      // becomes x 0 with width 40. One wholly outside is skipped.
      if (!SDL_IntersectRect(&damaged, &whole, &r)) continue;
      SDL_RenderSetClipRect(canvas.sdl, &r);
      SDL_SetRenderDrawColor(canvas.sdl, 255, 244, 220, 255);
      // The background goes down first within the clip, otherwise translucent edges would blend
      // with the scaled pixels left from the earlier frame.
      SDL_RenderFillRect(canvas.sdl, &r);
      renderer.paint(&r);
    }
    SDL_RenderSetClipRect(canvas.sdl, nullptr);
    SDL_RenderFlush(canvas.sdl);

    Canvas fresh_canvas(w, h);
    {
      platform::Renderer fresh(fresh_canvas.sdl);
      fresh.update(stage, c.to, 0, 0);
      fresh_canvas.paint(fresh);
    }
    // Both surfaces share size and format, hence pitch, so one comparison covers every row.
    EXPECT_EQ(0, std::memcmp(canvas.surface->pixels, fresh_canvas.surface->pixels,
                             size_t(canvas.surface->pitch) * canvas.surface->h));
  }
}

TEST(RendererAhead, PicturesMadeAheadStayWithinTheBudget) {
  constexpr double kScale = 1.5;
  Play play;
  Canvas canvas(1920, 1080);
  platform::Renderer renderer(canvas.sdl);
  long long most_ahead = 0;
  for (const char* scene : {"menu", "game", "lumpia", "masak lumpia", "masak semar"}) {
    for (int n = 1; n <= Play::library().scenes.find(scene)->screens; ++n) {
      SCOPED_TRACE(std::string(scene) + "/" + std::to_string(n));
      ASSERT_TRUE(play.game.navigate(scene, n));
      renderer.update(play.game.stage(), kScale, 0, 0);
      std::set<Key> now;
      shown_pictures(play.game.stage().root(), kScale, now);
      renderer.prepare_screens(play.library(), play.game.screens_ahead());
      renderer.finish_preparing();
      EXPECT_LE(renderer.cached_picture_bytes(), std::max(platform::Renderer::kPictureBudget, bytes_of(now)));
      EXPECT_LE(renderer.prepared_picture_bytes(), platform::Renderer::kAheadBudget);
      most_ahead = std::max(most_ahead, renderer.prepared_picture_bytes());
    }
  }
  EXPECT_GT(most_ahead, platform::Renderer::kPictureBudget / 4) << "hardly anything was made ahead";
}

// The screens ahead wait packed: a fraction of their pixels in memory,
// though every one of their pictures is at hand.
TEST(RendererAhead, PicturesMadeAheadTakeLittleMemoryUntilShown) {
  constexpr double kScale = 1.5;
  Play play;
  Canvas canvas(1920, 1080);
  platform::Renderer renderer(canvas.sdl);
  renderer.update(play.game.stage(), kScale, 0, 0);
  const long long shown = renderer.cached_picture_bytes();
  renderer.prepare_screens(play.library(), play.game.screens_ahead());
  renderer.finish_preparing();
  EXPECT_EQ(shown, renderer.cached_picture_bytes()) << "no textures made for what is not shown";
  const long long ahead = renderer.prepared_picture_bytes();
  // At least 4 MiB must be ahead for the ratio below to mean anything. With 40 MiB prepared,
  // memory may grow by less than 5 MiB.
  ASSERT_GT(ahead, 4ll << 20);
  EXPECT_LT(renderer.resident_picture_bytes() - shown, ahead / 8);
}

// A screen left alone gives its textures back, keeping their pictures
// packed, and its next frame is unpacked from them, not rasterised anew,
// and looks exactly as before; nothing having changed, it paints nothing. The cases: pictures that came made ahead, and pictures
// this thread rasterised itself (packed afterwards by the workers).
TEST(RendererAhead, AScreenAtRestKeepsOnlyItsPicturesPackedAndDrawsTheSameAfter) {
  constexpr double kScale = 1.5;
  struct Case {
    const char* scene;
    int number;
    const char* tap;  // null: the screen rasterised here; else the screen this leads to, made ahead
  };
  for (const Case& c : {Case{"menu", 1, nullptr}, Case{"masak bolu", 2, nullptr}, Case{"menu", 1, "pilihgame"},
                        Case{"bolu", 1, "mainkan"}}) {
    SCOPED_TRACE(std::string(c.scene) + "/" + std::to_string(c.number) + (c.tap ? std::string(", ") + c.tap : ""));
    Play play;
    ASSERT_TRUE(play.game.navigate(c.scene, c.number));
    const shell::Stage& stage = play.game.stage();
    Canvas canvas(1920, 1080);
    platform::Renderer renderer(canvas.sdl);
    if (c.tap) {
      renderer.update(stage, kScale, 0, 0);
      renderer.prepare_screens(play.library(), play.game.screens_ahead());
      renderer.finish_preparing();
      play.click(c.tap);
    }
    renderer.update(stage, kScale, 0, 0);
    ASSERT_EQ(c.tap == nullptr, renderer.pictures_made() > 0);
    canvas.paint(renderer);
    const std::string before(static_cast<const char*>(canvas.surface->pixels),
                             size_t(canvas.surface->pitch) * canvas.surface->h);
    long long shown = 0;  // what the screen's own textures come to, as a fresh renderer draws it
    {
      Canvas fresh_canvas(1920, 1080);
      platform::Renderer fresh(fresh_canvas.sdl);
      fresh.update(stage, kScale, 0, 0);
      shown = fresh.cached_picture_bytes();
    }
    ASSERT_GT(shown, 4ll << 20);

    // Every texture goes (the screen before's too), and nothing else.
    renderer.finish_preparing();
    const long long textures = renderer.cached_picture_bytes(), resident = renderer.resident_picture_bytes();
    EXPECT_GE(textures, shown);
    EXPECT_EQ(textures, renderer.rest());
    EXPECT_EQ(0, renderer.cached_picture_bytes());
    EXPECT_EQ(resident - textures, renderer.resident_picture_bytes());

    const platform::Renderer::Damage after = renderer.update(stage, kScale, 0, 0);
    EXPECT_FALSE(after.all);
    EXPECT_TRUE(after.rects.empty()) << "the same screen, unpacked again, was painted again";
    EXPECT_EQ(0, renderer.pictures_made()) << "rasterised again after the rest";
    EXPECT_EQ(shown, renderer.cached_picture_bytes());
    canvas.paint(renderer);
    EXPECT_EQ(0, std::memcmp(before.data(), canvas.surface->pixels, before.size()));
    // At rest again with nothing new, it gives the same back.
    EXPECT_EQ(shown, renderer.rest());
  }
}

// The title's pictures come to the window unpacked while it opens: its
// first frame makes none of them and looks as a fresh renderer's does, and
// at rest the ones no frame has drawn go back to their packed bytes.
TEST(RendererAhead, TheTitleFromPicturesUnpackedAheadIsDrawnAsAFreshRendererDrawsIt) {
  Play play;
  ASSERT_TRUE(play.game.navigate("menu", 1));
  const shell::Stage& stage = play.game.stage();
  const auto keys = platform::Renderer::screen_pictures(play.library(), stage.screen().global, 1.0);
  std::vector<platform::Renderer::Packed> pictures;
  long long unpacked = 0;
  for (SDL_Surface* s : platform::Renderer::rasterise_all(keys, 4)) {
    pictures.push_back(platform::Renderer::pack(s));
    platform::Renderer::unpack_ahead(pictures.back());
    ASSERT_TRUE(pictures.back().unpacked);
    unpacked += 4ll * pictures.back().w * pictures.back().h;
  }
  Canvas canvas(1280, 720), fresh_canvas(1280, 720);
  platform::Renderer renderer(canvas.sdl);
  renderer.take_pictures(keys, std::move(pictures), 1.0);
  renderer.update(stage, 1.0, 0, 0);
  EXPECT_EQ(0, renderer.pictures_made());
  canvas.paint(renderer);
  {
    platform::Renderer fresh(fresh_canvas.sdl);
    fresh.update(stage, 1.0, 0, 0);
    fresh_canvas.paint(fresh);
  }
  EXPECT_EQ(0, std::memcmp(canvas.surface->pixels, fresh_canvas.surface->pixels,
                           size_t(canvas.surface->pitch) * canvas.surface->h));
  renderer.finish_preparing();
  const long long textures = renderer.cached_picture_bytes();
  EXPECT_LT(textures, unpacked) << "every picture of the title drawn: the case shows nothing";
  EXPECT_EQ(unpacked, renderer.rest()) << "what went: the textures and the undrawn pictures' pixels";
}

}  // namespace
