// SPDX-License-Identifier: GPL-3.0-or-later
// Every static text of the artwork fits the box it was given, as the
// renderer wraps it in Andika, and keeps some room around its letters:
// nothing a child should read spills over or touches the edge of the pill or
// tile it is written on.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "platform/stage_walk.h"
#include "tests/play.h"

namespace {

// The room a label's letters keep from the edges of their box (on the sides
// the text is not aligned to) and from every edge of the pill or tile under it.
constexpr double kMargin = 6;

// What the renderer draws for a label: the wrapped text's surface and where
// its letters fall on the stage (the inked pixels, not the line boxes).
struct Drawn {
  int w = 0, h = 0;  // the surface, as the renderer sizes the text
  shell::Rect ink;   // the letters on the stage; empty when nothing is inked
  std::vector<std::pair<double, double>> inked;  // every inked pixel's corner on the stage
};

// Wrapped at the box's width, or, for words in another language, at
// `wrap` (narrower, as the renderer keeps them clear of the sides).
bool drawn(const shell::Placement& p, Drawn& out, double wrap = 0) {
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  const artwork::EmbeddedFile* f =
      artwork::embedded_file(p.style.bold ? "fonts/Andika-Bold.ttf" : "fonts/Andika-Regular.ttf");
  if (!f) return false;
  TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(f->data.data(), int(f->data.size())), 1,
                                  std::max(1, int(std::lround(p.style.size))));
  if (!font) return false;
  TTF_SetFontWrappedAlign(font, p.style.align == shell::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : p.style.align == shell::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                       : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, p.text.c_str(), SDL_Color{0, 0, 0, 255},
                                                  std::max(1, int(std::lround(wrap > 0 ? wrap : p.w))));
  TTF_CloseFont(font);
  if (!s) return false;
  out = Drawn{s->w, s->h, {}, {}};
  // Placed in the box as the renderer places it: by its alignment across,
  // in the middle of the box down.
  double left = p.style.align == shell::Align::Left    ? p.x
                : p.style.align == shell::Align::Right ? p.x + p.w - s->w
                                                       : p.x + (p.w - s->w) / 2;
  double top = p.y + (p.h - s->h) / 2;
  int l = s->w, t = s->h, r = -1, b = -1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 cr, cg, cb, ca;
      SDL_GetRGBA(row[x], s->format, &cr, &cg, &cb, &ca);
      if (ca < 64) continue;  // the faint edge of antialiasing is not a letter yet
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      out.inked.emplace_back(left + x, top + y);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  if (r >= 0) out.ink = {left + l, top + t, left + r + 1, top + b + 1};
  return true;
}

// The pill or tile a label is written on: the smallest picture below it in
// the same timeline, on one of its frames, under the middle of its letters.
// A picture as big as half the stage is a backdrop, not a tile.
const shell::Placement* backing(const std::vector<shell::Placement>& layers, const shell::Placement& label,
                                const shell::Rect& ink) {
  const shell::Placement* best = nullptr;
  double cx = (ink.l + ink.r) / 2, cy = (ink.t + ink.b) / 2;
  for (const shell::Placement& p : layers) {
    if (&p == &label) break;
    if (p.type != shell::PlacementType::Picture || p.rotation != 0 || p.opacity <= 0) continue;
    if (p.last < label.first || p.first > label.last) continue;
    if (p.w * p.h >= 1280 * 720 / 2) continue;
    if (!shell::Rect{p.x, p.y, p.x + p.w, p.y + p.h}.contains(cx, cy)) continue;
    if (!best || p.w * p.h < best->w * best->h) best = &p;
  }
  return best;
}

// The face of a pill or tile as drawn: the pixels reached from the point
// under the middle of the text without crossing the dark outline every pill
// and tile is drawn with, nor the clear outside. A gradient, a soft
// highlight or a shadow inside the outline is still face.
// SDL_image keeps a picture's proportions when it rasterises it, and the
// renderer stretches that raster over the placement's box: so does the face.
struct Face {
  int w = 0, h = 0;
  double sx = 1, sy = 1;  // raster pixels per stage unit
  std::vector<char> in;
  bool at(double x, double y) const {
    int px = int(std::floor(x * sx)), py = int(std::floor(y * sy));
    return px >= 0 && py >= 0 && px < w && py < h && in[size_t(py) * w + px];
  }
};

bool face(const shell::Placement& tile, int seed_x, int seed_y, Face& out) {
  const shell::Picture* pic = play::library().picture(tile.ref);
  const artwork::EmbeddedFile* f = pic ? artwork::embedded_file(pic->file) : nullptr;
  if (!f) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, int(std::lround(tile.w)), int(std::lround(tile.h)));
  SDL_RWclose(rw);
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out = {s->w, s->h, s->w / tile.w, s->h / tile.h, std::vector<char>(size_t(s->w) * s->h, 0)};
  seed_x = int(std::floor(seed_x * out.sx)), seed_y = int(std::floor(seed_y * out.sy));
  auto px = [&](int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[size_t(y) * (s->pitch / 4) + x];
  };
  // Half clear is still the face of a glassy panel; the outline is #4A2C17
  // and its antialiased edge.
  auto face_pixel = [](Uint32 c) {
    if ((c >> 24) < 96) return false;
    const int outline[3] = {0x17, 0x2C, 0x4A};  // blue, green, red
    for (int i = 0; i < 3; ++i)
      if (std::abs(int((c >> (8 * i)) & 255) - outline[i]) > 64) return true;
    return false;
  };
  SDL_LockSurface(s);
  std::vector<std::pair<int, int>> todo;
  if (seed_x >= 0 && seed_y >= 0 && seed_x < s->w && seed_y < s->h && face_pixel(px(seed_x, seed_y))) {
    out.in[size_t(seed_y) * s->w + seed_x] = 1;
    todo.emplace_back(seed_x, seed_y);
  }
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& st : steps) {
      int nx = x + st[0], ny = y + st[1];
      if (nx < 0 || ny < 0 || nx >= s->w || ny >= s->h || out.in[size_t(ny) * s->w + nx]) continue;
      if (!face_pixel(px(nx, ny))) continue;
      out.in[size_t(ny) * s->w + nx] = 1;
      todo.emplace_back(nx, ny);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

// Whether every inked pixel keeps the margin to the face's edge all round;
// when not, where on the tile the first one that does not is.
bool clear_of_edges(const Drawn& d, const shell::Placement& tile, const Face& f, std::string& where) {
  const double r = kMargin, q = kMargin * 0.7071;
  const double around[9][2] = {{0, 0}, {r, 0}, {-r, 0}, {0, r}, {0, -r}, {q, q}, {q, -q}, {-q, q}, {-q, -q}};
  for (size_t i = 0; i < d.inked.size(); ++i) {
    auto [x, y] = d.inked[i];
    for (const auto& a : around)
      if (!f.at(x + 0.5 + a[0] - tile.x, y + 0.5 + a[1] - tile.y)) {
        where = "(" + std::to_string(int(x - tile.x)) + ", " + std::to_string(int(y - tile.y)) + ")";
        return false;
      }
  }
  return true;
}

// What is wrong with how a label's text sits, one line per fault; empty when
// it breathes: the letters within the box, clear of the box's open sides, and
// clear of every edge of the pill or tile under them.
std::vector<std::string> faults(const std::vector<shell::Placement>& layers, const shell::Placement& label,
                                double wrap = 0) {
  std::vector<std::string> out;
  if (label.text.empty()) return out;
  Drawn d;
  if (!drawn(label, d, wrap)) return {"cannot be drawn"};
  // A few units of slack: the font's line height includes room below the letters.
  if (d.h > label.h + 6) out.push_back("runs below its box");
  if (d.w > label.w + 2) out.push_back("runs past its box");
  if (d.ink.empty()) return out;
  const shell::Rect box{label.x, label.y, label.x + label.w, label.y + label.h};
  const double left_room = label.style.align == shell::Align::Left ? 0 : kMargin;
  const double right_room = label.style.align == shell::Align::Right ? 0 : kMargin;
  if (d.ink.l < box.l + left_room) out.push_back("touches its box's left side");
  if (d.ink.r > box.r - right_room) out.push_back("touches its box's right side");
  if (d.ink.t < box.t || d.ink.b > box.b) out.push_back("leaves its box up or down");
  if (const shell::Placement* under = backing(layers, label, d.ink)) {
    Face f;
    int cx = int(std::floor((d.ink.l + d.ink.r) / 2 - under->x)), cy = int(std::floor((d.ink.t + d.ink.b) / 2 - under->y));
    if (!face(*under, cx, cy, f)) out.push_back("sits on " + under->ref + ", which cannot be drawn");
    else if (std::string where; !clear_of_edges(d, *under, f, where))
      out.push_back("comes too near the edge of " + under->ref + " at " + where + " of its " +
                    std::to_string(int(under->w)) + " x " + std::to_string(int(under->h)));
  }
  return out;
}

shell::Placement label(const std::string& text, double x, double y, double w, double h, double size,
                       shell::Align align = shell::Align::Center) {
  shell::Placement p;
  p.type = shell::PlacementType::Label;
  p.text = text;
  p.x = x, p.y = y, p.w = w, p.h = h;
  p.style.size = size;
  p.style.bold = true;
  p.style.align = align;
  return p;
}

// A real picture of the artwork placed at x, y in its own size or the one given.
shell::Placement picture(const std::string& ref, double x, double y, double w, double h) {
  shell::Placement p;
  p.type = shell::PlacementType::Picture;
  p.ref = ref;
  p.x = x, p.y = y, p.w = w, p.h = h;
  return p;
}

// The check itself tells a crowded label from one with room, on small
// fixtures: a pill, a tile, and a plain box.
TEST(TextFit, TheMarginCheckTellsCrowdedFromRoomy) {
  struct Case {
    const char* what;
    std::vector<shell::Placement> layers;  // the label last
    bool crowded;
  };
  const Case cases[] = {
      {"a long name filling the name-tag pill",
       {picture("kitchen_label", 0, 0, 180, 46), label("Minyak Goreng", 0, 0, 180, 42, 22)},
       true},
      {"the long name smaller on the pill",
       {picture("kitchen_label", 0, 0, 180, 46), label("Minyak Goreng", 0, 0, 180, 42, 17)},
       false},
      {"a short name on the pill", {picture("kitchen_label", 0, 0, 180, 46), label("Air", 0, 0, 180, 42, 22)}, false},
      {"a name low on the pill, its letters on the outline",
       {picture("kitchen_label", 0, 0, 180, 46), label("Air", 0, 14, 180, 42, 22)},
       true},
      {"two lines on a quiz card's bottom edge",
       {picture("quiz_kartu", 0, 0, 148, 152), label("Pewarna\nHijau", 8, 74, 132, 70, 22)},
       true},
      {"one line on the quiz card", {picture("quiz_kartu", 0, 0, 148, 152), label("Telur", 8, 74, 132, 70, 22)}, false},
      {"a left line running to its box's end",
       {label("200 gram rebung, iris tipis", 0, 0, 300, 34, 24, shell::Align::Left)},
       true},
      {"a left line with room at its end", {label("200 gram rebung", 0, 0, 300, 34, 24, shell::Align::Left)}, false},
      {"a centred name touching its box's sides", {label("Gula Merah", 0, 0, 120, 42, 22)}, true},
      {"a line taller than its box", {label("Lupis", 0, 0, 200, 14, 24)}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> f = faults(c.layers, c.layers.back());
    EXPECT_EQ(!f.empty(), c.crowded) << c.what << (f.empty() ? "" : ": " + f.front());
  }
}

// A read-aloud speaker stands beside a label's words: a longer line in
// another language would run under it.
std::vector<std::string> speaker_faults(const std::vector<shell::Placement>& layers, const shell::Placement& label,
                                        double wrap = 0) {
  Drawn d;
  if (label.text.empty() || !drawn(label, d, wrap) || d.ink.empty()) return {};
  std::vector<std::string> out;
  for (const shell::Placement& q : layers) {
    if (q.type != shell::PlacementType::Symbol || !q.name.starts_with("dengar")) continue;
    if (q.last < label.first || q.first > label.last) continue;
    const shell::Rect speaker{q.x, q.y, q.x + 64, q.y + 64};
    if (d.ink.l < speaker.r && speaker.l < d.ink.r && d.ink.t < speaker.b && speaker.t < d.ink.b)
      out.push_back("runs under the speaker " + q.name);
  }
  return out;
}

// In Indonesian as written, and in every language of the build as its
// catalogue words it: a language whose words do not fit fails here.
TEST(TextFit, EveryLabelFitsItsBoxInEveryLanguage) {
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  const shell::Library& lib = play::library();
  std::vector<const std::vector<shell::Placement>*> timelines{&lib.stage.placements};
  for (const auto& [name, s] : lib.symbols) timelines.push_back(&s.placements);
  std::vector<std::pair<std::string, const shell::Catalogue*>> languages{{"id", nullptr}};
  for (const auto& [code, catalogue] : lib.languages) languages.emplace_back(code, &catalogue);

  for (const auto& [code, catalogue] : languages) {
    int checked = 0;
    for (const auto* written : timelines) {
      std::vector<shell::Placement> layers = *written;
      // Other words than the artwork's: wrapped clear of the box's sides,
      // and smaller where they would run below it, as the renderer draws them.
      std::vector<bool> reworded(layers.size(), false);
      for (std::size_t i = 0; i < layers.size(); ++i) {
        shell::Placement& p = layers[i];
        if (!catalogue || (p.type != shell::PlacementType::Label && p.type != shell::PlacementType::TextBox)) continue;
        const std::string words = catalogue->translate(p.text);
        if (p.type == shell::PlacementType::Label && words != p.text) {
          reworded[i] = true;
          shell::Placement at = p;
          at.text = words;
          p.style.size = platform::size_that_fits(p, [&](double size) {
            at.style.size = size;
            Drawn d;
            return drawn(at, d, at.w - 2 * platform::kTextRoom) && d.h <= at.h + platform::room_below(at);
          });
        }
        p.text = words;
      }
      for (std::size_t i = 0; i < layers.size(); ++i) {
        const shell::Placement& p = layers[i];
        if (p.type != shell::PlacementType::Label) continue;
        const double wrap = reworded[i] ? p.w - 2 * platform::kTextRoom : 0;
        std::vector<std::string> all = faults(layers, p, wrap);
        for (std::string& f : speaker_faults(layers, p, wrap)) all.push_back(std::move(f));
        for (const std::string& f : all) ADD_FAILURE() << code << ": " << p.where.str() << " \"" << p.text << "\" " << f;
        ++checked;
      }
    }
    EXPECT_GT(checked, 100) << code;
  }
  EXPECT_GE(languages.size(), 2u);  // the game's own and English at least
}

}  // namespace
