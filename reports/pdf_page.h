// What the printed pages share: a PDF document of one page drawn with cairo
// into a file that is written whole (reports/atomic_file.h), text set with
// pango in Andika, the game's colours, and pictures drawn from their SVG
// with librsvg (as paths: they print sharp at any size). For reports/ only.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>

#include "reports/atomic_file.h"

namespace reports::pdf {

// Paper sizes in points (1/72 inch).
inline constexpr double kA4Short = 595.2756, kA4Long = 841.8898;

struct Colour {
  double r, g, b;
};
// The game's palette (art direction): the outline's brown, cream paper,
// terracotta, turmeric, pandan green, coconut brown, indigo, palm sugar.
inline constexpr Colour kBrown{0x4A / 255.0, 0x2C / 255.0, 0x17 / 255.0};
inline constexpr Colour kCream{0xFF / 255.0, 0xF4 / 255.0, 0xDC / 255.0};
inline constexpr Colour kTerracotta{0xC8 / 255.0, 0x55 / 255.0, 0x3D / 255.0};
inline constexpr Colour kTurmeric{0xF2 / 255.0, 0xA5 / 255.0, 0x41 / 255.0};
inline constexpr Colour kPandan{0x5B / 255.0, 0x8C / 255.0, 0x2A / 255.0};
inline constexpr Colour kCoconut{0x6B / 255.0, 0x42 / 255.0, 0x26 / 255.0};
inline constexpr Colour kIndigo{0x2E / 255.0, 0x4C / 255.0, 0x8C / 255.0};
inline constexpr Colour kPalmSugar{0x8B / 255.0, 0x4A / 255.0, 0x1C / 255.0};

void set_colour(cairo_t* cr, Colour c);

// One page of a PDF going to `sink`, `width` x `height` points.
class Page {
 public:
  Page(FileSink& sink, double width, double height, const std::string& title);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  cairo_t* cr() const { return cr_; }
  // Ends the page and the document; false with the reason when cairo or
  // the sink failed.
  bool finish(std::string& error);

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  // Fonts of the page's own, let go with it (the shared default map would
  // keep every font it ever loaded, per thread, for good).
  PangoFontMap* fonts_ = nullptr;
  PangoContext* context_ = nullptr;
};

// A paragraph of plain text (never markup: a child's name is only letters)
// in Andika, `size` units high, wrapped to `width` (0: one line).
struct Text {
  std::string text;
  double size = 12;
  bool bold = false;
  Colour colour = kBrown;
  PangoAlignment align = PANGO_ALIGN_LEFT;
  double width = 0;
  std::size_t bold_bytes = 0;  // the first bytes in bold (an ingredient's amount)
};

class Layout {
 public:
  // On a Page's cairo_t.
  Layout(cairo_t* cr, const Text& text);
  ~Layout();
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  double width() const;   // as set
  double height() const;  // of its lines
  int lines() const;
  double baseline() const;  // of its first line, from its top
  // Draws it with its top-left corner at x, y.
  void draw(double x, double y) const;

 private:
  cairo_t* cr_;
  Colour colour_;
  PangoLayout* layout_ = nullptr;
};

// Draws an SVG picture into the box x, y, w, h (keeping its proportions,
// centred). False with the reason when librsvg cannot read it.
bool draw_svg(cairo_t* cr, std::string_view svg, double x, double y, double w, double h, std::string& error);

}  // namespace reports::pdf
