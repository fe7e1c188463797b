// The renderer's caches on a long session: every screen of the game drawn in
// turn at full-HD scale, far more pictures than the budget, and the caches
// stay within it (plus what the screen on show needs), and drawing is still
// the same after pictures were let go.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>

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
    keys.insert({p.ref, px(p.w), px(p.h)});
  }
  for (const auto& c : e.children()) shown_pictures(*c, scale, keys);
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
    for (const shell::Scene& scene : shell::kScenes) {
      for (int n = 1; n <= scene.screens; ++n) {
        ASSERT_TRUE(game.navigate(scene.name, n));
        std::set<Key> now;
        shown_pictures(game.stage().root(), kScale, now);
        ever.insert(now.begin(), now.end());
        renderer.draw(game.stage(), kScale, 0, 0);
        EXPECT_LE(renderer.cached_picture_bytes(), std::max(platform::Renderer::kPictureBudget, bytes_of(now)))
            << scene.name << "/" << n;
        EXPECT_LE(renderer.cached_texts(), platform::Renderer::kTextBudget + 64) << scene.name << "/" << n;
      }
    }
    ASSERT_GT(bytes_of(ever), 2 * platform::Renderer::kPictureBudget) << "the session outgrew the budget";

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

}  // namespace
