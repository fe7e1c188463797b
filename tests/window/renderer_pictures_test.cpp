// SPDX-License-Identifier: GPL-3.0-or-later
// How pictures come out of the rasteriser: a big one is made in bands side
// by side, and must look as it does made whole; a flat shade is kept as one
// pixel; a picture nothing shows through is copied, not blended.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "artwork/embedded.h"
#include "platform/renderer.h"
#include "tests/window/surface.h"

namespace {

using Key = platform::Renderer::PictureKey;

using window_test::Surface;

// The picture as SDL_image makes it in one go, as ARGB8888.
SDL_Surface* whole(const std::string& name, int w, int h) {
  const artwork::EmbeddedFile* f = artwork::embedded_file("pictures/" + name + ".svg");
  return f ? window_test::rasterise_svg(std::string_view(f->data.data(), f->data.size()), w, h) : nullptr;
}

Uint32 pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(static_cast<const void*>(static_cast<const Uint8*>(s->pixels) +
                                                              std::ptrdiff_t(y) * s->pitch))[x];
}

TEST(RendererPictures, ABigPictureMadeInBandsLooksAsItDoesMadeWhole) {
  struct Case {
    const char* name;
    int w, h;  // units
  };
  // Full-stage backgrounds and large cards, at the stage's size, at full
  // HD, at a size whose scale is set by the width, and at twice the stage.
  const Case cases[] = {{"bg_dapur", 1280, 720}, {"about_kartu", 1140, 556}, {"title_banner", 880, 176}};
  for (const Case& c : cases) {
    for (auto [scale_w, scale_h] : {std::pair{1.0, 1.0}, {1.5, 1.5}, {0.7734, 0.774}, {2.0, 2.0}}) {
      const int w = int(std::lround(c.w * scale_w)), h = int(std::lround(c.h * scale_h));
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      for (unsigned threads : {1u, 6u}) {
        std::vector<SDL_Surface*> made = platform::Renderer::rasterise_all({Key{c.name, w, h}}, threads);
        ASSERT_EQ(1u, made.size());
        Surface banded(made[0]), one(whole(c.name, w, h));
        ASSERT_TRUE(banded.s && one.s);
        ASSERT_EQ(one.s->w, banded.s->w);
        ASSERT_EQ(one.s->h, banded.s->h);
        // Where an edge crosses from one band into the next its smoothing
        // may come out a shade apart; a band missing, shifted or scaled
        // would differ along whole rows.
        long differing = 0;
        int worst = 0;
        for (int y = 0; y < one.s->h; ++y)
          for (int x = 0; x < one.s->w; ++x) {
            const Uint32 a = pixel(one.s, x, y), b = pixel(banded.s, x, y);
            if (a == b) continue;
            ++differing;
            for (int shift = 0; shift < 32; shift += 8)
              worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
          }
        EXPECT_LT(differing, long(one.s->w) * one.s->h / 200);
        EXPECT_LE(worst, 96);
      }
    }
  }
}

TEST(RendererPictures, AFlatShadeIsOnePixelAndAnOpaquePictureIsCopied) {
  struct Case {
    const char* name;
    int w, h;
    bool one_pixel;
    SDL_BlendMode mode;
  };
  const Case cases[] = {
      {"dialog_bayangan", 1920, 1080, true, SDL_BLENDMODE_BLEND},  // a see-through dark shade
      {"bg_dapur", 1920, 1080, false, SDL_BLENDMODE_NONE},         // the kitchen wall, edge to edge
      {"btn_main", 280, 104, false, SDL_BLENDMODE_BLEND},          // a rounded button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface made(platform::Renderer::rasterise_all({Key{c.name, c.w, c.h}}, 2).front());
    ASSERT_TRUE(made.s);
    Surface one(whole(c.name, c.w, c.h));
    ASSERT_TRUE(one.s);
    EXPECT_EQ(c.one_pixel, made.s->w == 1 && made.s->h == 1);
    if (c.one_pixel) {
      EXPECT_EQ(pixel(one.s, c.w / 2, c.h / 2), pixel(made.s, 0, 0));
    }
    SDL_BlendMode mode;
    ASSERT_EQ(0, SDL_GetSurfaceBlendMode(made.s, &mode));
    EXPECT_EQ(c.mode, mode);
  }
}

}  // namespace
