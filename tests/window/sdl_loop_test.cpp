// SPDX-License-Identifier: GPL-3.0-or-later
// The window's main loop on SDL's offscreen video driver (no display
// needed) and its real clock: frame ticks every 40 ms, countdown ticks every
// 1000 ms from their creation, missed frames dropped after a stall while
// countdowns keep every tick, the program's end and exit code, the keys, and
// mouse points mapped through the letterbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <optional>
#include <ostream>
#include <vector>

#include "artwork/loader.h"
#include "platform/sdl_platform.h"
#include "shell/game.h"

namespace {

const shell::Library& library() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
}

struct SdlLoopTest : ::testing::Test {
  platform::SdlPlatform window;
  std::optional<shell::Game> game;
  int frames = 0;
  std::vector<Uint64> ticks;  // ms after run() began, per countdown tick
  Uint64 began = 0;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(window.open(error)) << error;
    game.emplace(library(), window);
    window.attach(*game);
    game->start();
    game->stage().start_watcher("count frames", [this] { ++frames; });
  }

  // A countdown from the start; `on_tick(n)` runs at its n-th tick.
  void countdown(std::function<void(int)> on_tick, int period_ms = 1000) {
    game->timers().start(period_ms, [this, on_tick] {
      ticks.push_back(SDL_GetTicks64() - began);
      on_tick(int(ticks.size()));
    });
  }
  int run() {
    began = SDL_GetTicks64();
    return window.run();
  }
};

TEST_F(SdlLoopTest, TicksFollowTheRealClock) {
  countdown([this](int n) {
    if (n == 3) game->end(7);
  });
  EXPECT_EQ(run(), 7);
  ASSERT_EQ(ticks.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_GE(ticks[k - 1], Uint64(k * 1000 - 2)) << "countdown tick " << k << " too early";
    // Generous: a busy machine (the sanitizers, parallel tests) runs late.
    EXPECT_LE(ticks[k - 1], Uint64(k * 1000 + 1500)) << "countdown tick " << k << " too late";
  }
  // Frames at 40, 80, ... 2960; the one at 3000 comes after the countdown's
  // tick at the same instant, which ended the game. A loaded machine may
  // drop a few after a stall, never add any.
  EXPECT_LE(frames, 74);
  EXPECT_GE(frames, 30);
}

TEST_F(SdlLoopTest, AfterAStallMissedFramesAreDroppedButCountdownTicksAreNot) {
  countdown([this](int n) {
    if (n == 1) SDL_Delay(2500);  // the process stalls
    if (n == 3) game->end(0);
  });
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_GE(ticks[2], 3400u) << "ticks 2 and 3 come at once after the stall";
  // 25 frames up to 1000 ms; none of the 50 that fell due in the stall.
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 27);
}

// F11 turns full screen on and off; Escape only leaves it: in a window it
// does nothing at all, and it never ends the game.
TEST_F(SdlLoopTest, F11TogglesFullScreenAndEscapeOnlyLeavesIt) {
  std::vector<bool> full;
  auto key = [](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  };
  // Each tick's keys, pressed after the full-screen state is read.
  const std::vector<std::vector<SDL_Keycode>> keys{
      {SDLK_ESCAPE, SDLK_F11},  // 1: Escape in a window: nothing; F11: full
      {SDLK_ESCAPE},            // 2: out of full screen
      {SDLK_ESCAPE},            // 3: in a window again: nothing
      {SDLK_F11},               // 4: full
      {SDLK_F11},               // 5: out again
      {}};
  countdown([&](int n) {
    if (n > 1) full.push_back(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_FULLSCREEN);
    if (n <= int(keys.size()))
      for (SDL_Keycode k : keys[n - 1]) key(k);
    if (n == int(keys.size())) game->end(5);
  }, 500);  // long enough for the keys of one tick to be read before the next
  EXPECT_EQ(run(), 5) << "Escape ended nothing";
  EXPECT_EQ(full, (std::vector<bool>{true, false, false, true, false}));
}

struct Closing {
  const char* what;
  Uint32 type;
  Uint8 window_event;
};

void PrintTo(const Closing& c, std::ostream* os) { *os << c.what; }

class SdlLoopClose : public SdlLoopTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(SdlLoopClose, EndsTheProgramWithZero) {
  const Closing c = GetParam();
  countdown([&](int n) {
    SDL_Event e{};
    e.type = c.type;
    e.window.event = c.window_event;
    if (n == 1) SDL_PushEvent(&e);
    if (n == 30) game->end(9);  // far too late, had the close been missed
  }, 100);
  EXPECT_EQ(run(), 0);
  EXPECT_LT(ticks.size(), 30u) << "the close ended the loop, not the late end(9)";
}

INSTANTIATE_TEST_SUITE_P(Each, SdlLoopClose,
                         ::testing::Values(Closing{"quit", SDL_QUIT, 0},
                                           Closing{"close", SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE}),
                         [](const auto& info) { return std::string(info.param.what); });

struct Pointing {
  int window_w, window_h;
  Uint32 which;  // the mouse, or SDL's copy of a touch
  int x, y;      // in the window
  double stage_x, stage_y;
};

void PrintTo(const Pointing& p, std::ostream* os) {
  *os << (p.which == SDL_TOUCH_MOUSEID ? "touch copy" : "mouse") << " at " << p.x << "," << p.y << " in "
      << p.window_w << "x" << p.window_h;
}

class SdlLoopPoint : public SdlLoopTest, public ::testing::WithParamInterface<Pointing> {};

TEST_P(SdlLoopPoint, MouseMovesAreMappedThroughTheLetterbox) {
  const Pointing c = GetParam();
  game->pointer_move(1, 1);
  countdown([&](int tick) {
    if (tick == 1) {
      SDL_SetWindowSize(window.window(), c.window_w, c.window_h);
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.which = c.which;
      e.motion.x = c.x;
      e.motion.y = c.y;
      SDL_PushEvent(&e);
      // Queued after the motion, so the loop ends once it has read it.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }, 100);
  ASSERT_EQ(run(), 0);
  EXPECT_NEAR(game->stage().pointer_x(), c.stage_x, 0.01);
  EXPECT_NEAR(game->stage().pointer_y(), c.stage_y, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Each, SdlLoopPoint,
    ::testing::Values(Pointing{1280, 720, 0, 640, 360, 640, 360},
                      // 1000 / 1280 = 0.78125: the stage is 1000 x 562.5 at y 68
                      Pointing{1000, 700, 0, 500, 68, 640, 0},
                      Pointing{1000, 700, 0, 250, 349, 320, 359.68},
                      // 1280 x 900: scale 1 again, bars of 90 above and below
                      Pointing{1280, 900, 0, 10, 100, 10, 10},
                      // SDL's copies of touches are left to the finger events
                      Pointing{1280, 900, SDL_TOUCH_MOUSEID, 10, 100, 1, 1}),
    [](const auto& info) {
      const Pointing& p = info.param;
      return std::to_string(p.window_w) + "x" + std::to_string(p.window_h) + "_at_" + std::to_string(p.x) + "_" +
             std::to_string(p.y) + (p.which == SDL_TOUCH_MOUSEID ? "_from_touch" : "");
    });

}  // namespace
