// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over the stage's element tree that every renderer shares: which
// pictures and texts are drawn, in which order, where, at which pixel size,
// how opaque, turned how far, and how a control under the pointer or pressed
// looks. A painter (SDL2's textures, the browser's canvas) puts the pixels
// there. Standard library only.
#pragma once

#include <string>

#include "shell/stage.h"

namespace platform {

// How an element is drawn besides its place: lit under the pointer, sunk
// while pressed, and its opacity times that of everything around it.
struct Look {
  bool hover = false, pressed = false;
  double opacity = 1;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // Picture p.ref rasterised at w x h pixels and drawn into r (stage units),
  // turned `angle` degrees clockwise about r's centre; smooth: filtered when
  // it is drawn at another size than it was rasterised at.
  virtual void picture(const shell::Placement& p, int w, int h, const shell::Rect& r, const Look& look,
                       double angle, bool smooth) = 0;
  // Text s in p's style at a font of px pixels, wrapped within wrap_px
  // pixels: its size in pixels, or false when there is nothing to draw.
  virtual bool text_size(const shell::Placement& p, const std::string& s, int px, int wrap_px, int& w,
                         int& h) = 0;
  // Draws that text into r (stage units), which has the size text_size gave.
  virtual void text(const shell::Placement& p, const std::string& s, int px, int wrap_px, const shell::Rect& r,
                    const Look& look) = 0;
  // A band `width` wide just outside r (stage units), its corners rounded by
  // `radius`, in one solid colour.
  struct Colour {
    unsigned char r, g, b;
  };
  virtual void ring(const shell::Rect& r, double radius, double width, Colour c) = 0;
};

// Stage units to whole pixels, at least one.
int to_px(double units, double scale);
// The pixel size a picture is rasterised at: its drawn size, or the one size
// that all frames of a keyed picture which scales share (its largest).
bool shares_raster(const shell::Placement& p);
int raster_w(const shell::Placement& p, double scale);
int raster_h(const shell::Placement& p, double scale);

// Room for other words: a label written in another language than the
// artwork's keeps kTextRoom units clear of its box's sides (its words wrap
// that much narrower), and when its lines would run below its box it is
// drawn at the largest size below its own that they fit (a caption's lines
// within its box exactly, a label's with the room below that its line
// height leaves), unit by unit, but
// never below the smallest the art direction allows a label
// (kSmallestLabel), or, for a caption that the artwork already sets smaller
// than that (the quiz's found ingredients), below kSmallestCaption. In the
// artwork's own words every text is drawn as it always was.
inline constexpr double kTextRoom = 6, kSmallestLabel = 22, kSmallestCaption = 10;
double smallest_size(const shell::Placement& p);
// How far below its box a label's lines may reach (a caption's: not at all).
inline double room_below(const shell::Placement& p) { return p.style.size < kSmallestLabel ? 0 : kTextRoom; }
template <class Fits>
double size_that_fits(const shell::Placement& p, Fits fits) {
  const double floor = smallest_size(p);
  double size = p.style.size;
  while (size - 1 >= floor && !fits(size)) size -= 1;
  return size;
}

// Paints every shown element of the stage, bottom to top, at `scale` pixels
// per stage unit; rectangles are in stage units. Then, over everything, a
// cross on each wrongly tapped element and the ring round the control that
// has the keyboard's focus.
void walk_stage(const shell::Stage& stage, double scale, Painter& painter);

}  // namespace platform
