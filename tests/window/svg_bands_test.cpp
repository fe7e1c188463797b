// SPDX-License-Identifier: GPL-3.0-or-later
// A band of a big picture leaves out the shapes that cannot reach its rows:
// the reach it finds for a shape must never be too small (else a band
// would lose part of a shape), what it cannot be sure of stays in every
// band, and a band drawn without the shapes it leaves out is, pixel for
// pixel, the band drawn with them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "platform/svg_bands.h"
#include "tests/window/surface.h"

namespace {

namespace bands = platform::svg_bands;

using window_test::Surface;

SDL_Surface* rasterise(const std::string& svg, int w, int h) { return window_test::rasterise_svg(svg, w, h); }

bool row_drawn(const SDL_Surface* s, int y) {
  const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
  for (int x = 0; x < s->w; ++x)
    if (row[x] >> 24) return true;
  return false;
}

std::string picture(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">\n" + body +
         "\n</svg>\n";
}

TEST(SvgBands, AShapesReachCoversEveryRowItDraws) {
  // Shapes whose rows are easy to get wrong: arcs that bulge past their
  // ends, or whose radii are too small and grow, curves whose control
  // points reflect, relative moves after a close, transforms on the shape
  // and on its group, strokes that widen and mitre, inherited strokes.
  const char* cases[] = {
      R"svg(<path d="M10 50 A 30 20 0 0 1 70 50" fill="none" stroke="#000" stroke-width="2"/>)svg",
      R"svg(<path d="M20 40 a 1 1 0 0 0 40 0" fill="#000"/>)svg",
      R"svg(<path d="M10 80 C 20 10 40 10 50 50 S 80 99 90 60" fill="none" stroke="#000"/>)svg",
      R"svg(<path d="m10 50 q 10 -40 20 0 t 20 0 t 20 0" fill="none" stroke="#000" stroke-width="3"/>)svg",
      R"svg(<path d="M10 10 h20 v20 z m 0 40 h 20 v 20 z" fill="#000"/>)svg",
      R"svg(<path d="M10-5 90,5 50.5.5z" fill="#000" transform="translate(0 40)"/>)svg",
      R"svg(<ellipse cx="50" cy="50" rx="40" ry="5" transform="rotate(60 50 50)" fill="#000"/>)svg",
      R"svg(<g transform="translate(0 30) scale(1 0.5)"><rect x="10" y="10" width="30" height="40" fill="#000"/></g>)svg",
      R"svg(<g transform="rotate(-30 50 50)"><g transform="skewX(20)"><circle cx="40" cy="60" r="12" fill="#000"/></g></g>)svg",
      R"svg(<polyline points="10,60 50,20 90,60" fill="none" stroke="#000" stroke-width="8"/>)svg",
      R"svg(<g stroke="#000" stroke-width="10"><line x1="10" y1="50" x2="90" y2="52"/></g>)svg",
      R"svg(<polygon points="50,30 60,45 40,45" fill="#000" transform="matrix(1 0.4 0 2 0 -20)"/>)svg",
  };
  constexpr int kPixels = 400;  // four to a unit
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    const std::string svg = picture(body);
    const std::vector<bands::Shape> shapes = bands::shapes(svg);
    ASSERT_EQ(1u, shapes.size());
    const bands::Shape& s = shapes[0];
    const std::string text = svg.substr(s.from, s.to - s.from);  // the shape's own tag, whole
    EXPECT_TRUE(text.starts_with("<") && text.ends_with("/>") && std::string(body).find(text) != std::string::npos)
        << text;
    EXPECT_LT(s.top, s.bottom);
    EXPECT_LT(s.bottom - s.top, 100.0);  // tight enough to leave it out of some band
    Surface drawn(rasterise(svg, kPixels, kPixels));
    ASSERT_TRUE(drawn.s);
    int first = -1, last = -1;
    for (int y = 0; y < drawn.s->h; ++y)
      if (row_drawn(drawn.s, y)) last = y, first = first < 0 ? y : first;
    ASSERT_GE(first, 0) << "the shape draws nothing";
    const double per_unit = kPixels / 100.0;
    EXPECT_LE(s.top * per_unit, first + 1);
    EXPECT_GE(s.bottom * per_unit, last);
  }
}

TEST(SvgBands, WhatCannotBeToldForSureStaysInEveryBand) {
  const char* cases[] = {
      R"svg(<defs><rect x="0" y="0" width="10" height="10"/></defs><rect x="0" y="0" width="1" height="1" style="fill:#000"/>)svg",
      R"svg(<rect id="used" x="0" y="0" width="10" height="10"/>)svg",
      R"svg(<path d="M10 10 X 20 20" fill="#000"/>)svg",
      R"svg(<path d="M10 10 L 20" fill="#000"/>)svg",
      R"svg(<rect x="0" y="0" width="10" height="10" transform="perspective(3)"/>)svg",
      R"svg(<rect x="0" y="0" width="10" height="ten"/>)svg",
      R"svg(<path d="M0 0 L 10 10"><title>with children</title></path>)svg",
      R"svg(<clipPath><rect x="0" y="0" width="10" height="10"/></clipPath>)svg",
      R"svg(<g transform="bend(2)"><rect x="0" y="0" width="10" height="10"/></g>)svg",
      R"svg(<g stroke-width="wide"><rect x="0" y="0" width="10" height="10"/></g>)svg",
      R"svg(<style>rect { stroke-width: 40 }</style><rect x="0" y="0" width="10" height="10"/>)svg",
      R"svg(<text x="10" y="10">Klepon</text><image x="0" y="0" width="10" height="10"/>)svg",
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(bands::shapes(picture(body)).empty());
  }
}

// The game's pictures that the window cuts into bands at full HD.
struct Big {
  std::string name, svg;
  int w, h;
};
std::vector<Big> big_pictures() {
  std::vector<Big> out;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    const std::string path(f.path);
    if (!path.ends_with(".svg") || path.find("pictures/") == std::string::npos) continue;
    const std::string svg(f.data.data(), f.data.size());
    auto f1 = bands::frame(svg, 1, 1);
    if (!f1) continue;
    const int w = int(std::lround(1.5 * std::stod(f1->width))), h = int(std::lround(1.5 * f1->height));
    if (1ll * w * h < 256 * 1024) continue;
    out.push_back({path, svg, w, h});
  }
  return out;
}

TEST(SvgBands, ABandLeavingOutWhatIsOutsideItsRowsDrawsTheSame) {
  const std::vector<Big> pictures = big_pictures();
  ASSERT_GT(pictures.size(), 10u);
  size_t left_out_most = 0;
  for (const Big& p : pictures) {
    SCOPED_TRACE(p.name);
    const std::optional<bands::Frame> f = bands::frame(p.svg, p.w, p.h);
    ASSERT_TRUE(f);
    const std::vector<bands::Shape> shapes = bands::shapes(p.svg);
    // A thin band at the top, one in the middle, one at the bottom.
    const int thin = std::max(1, f->rows / 30);
    for (int y0 : {0, f->rows / 2 - thin / 2, f->rows - thin}) {
      const std::string without = bands::band(p.svg, *f, shapes, y0, y0 + thin);
      const std::string with_all = bands::band(p.svg, *f, {}, y0, y0 + thin);
      if (without.size() * 2 < with_all.size()) ++left_out_most;
      Surface a(rasterise(without, p.w, thin)), b(rasterise(with_all, p.w, thin));
      ASSERT_TRUE(a.s && b.s);
      ASSERT_EQ(b.s->w, a.s->w);
      ASSERT_EQ(b.s->h, a.s->h);
      for (int y = 0; y < a.s->h; ++y)
        ASSERT_EQ(0, std::memcmp(static_cast<const Uint8*>(a.s->pixels) + std::ptrdiff_t(y) * a.s->pitch,
                                 static_cast<const Uint8*>(b.s->pixels) + std::ptrdiff_t(y) * b.s->pitch,
                                 size_t(a.s->w) * 4))
            << "rows " << y0 << "+" << y;
    }
  }
  // The pictures of many small shapes (borders of flowers, speckled walls)
  // leave out most of them in a thin band: that is the point of it.
  EXPECT_GE(left_out_most, 6u);
}

}  // namespace
