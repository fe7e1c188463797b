// SPDX-License-Identifier: GPL-3.0-or-later
// A big SVG picture rasterised in horizontal bands, side by side. SDL_image
// draws an SVG at one scale, the smaller of width and height asked for over
// the picture's own, and makes a surface of the picture's size at that scale
// rounded up. A band is the same SVG with its root tag showing only the
// units of some of those rows, so that at the same scale its pixels are the
// whole picture's.
//
// SDL_image's rasteriser walks every row of the surface for every shape,
// even where the shape has none. A band therefore leaves out the shapes
// that cannot reach its rows: its cost is then that of its own shapes over
// its own rows, and thin bands of a picture of many small shapes (a card's
// border of flowers) come to a fraction of the whole picture's work. What
// is left out is found from bounds that are never too small (a curve's
// control points, a stroke's widest mitre), so a band's pixels are those it
// would have with every shape in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::svg_bands {

// The root tag of a picture and how SDL_image sizes it for w x h pixels.
struct Frame {
  size_t open = 0, close = 0;  // the root tag, from "<svg" to its '>'
  std::string width;           // as written
  double height = 0;           // the picture's own size, in units
  double box[4] = {};          // its viewBox
  float scale = 0;             // as SDL_image works it out for w x h
  int rows = 0;                // the rows of the surface it makes
};
// None for a root tag a band could not be cut from (no size or viewBox, or a
// viewBox of another shape than the picture, which would be centred in each band).
std::optional<Frame> frame(std::string_view svg, int w, int h);

// The shapes a band may leave out: where each is written, and the rows of
// the viewBox (top to bottom, in its units) it can reach at most. A shape
// whose reach cannot be told for sure (one inside <defs>, a gradient's
// stop, an element with children, an id another could refer to) is not
// among them, and stays in every band.
struct Shape {
  size_t from = 0, to = 0;  // its text, from '<' to just after "/>"
  double top = 0, bottom = 0;
};
std::vector<Shape> shapes(std::string_view svg);

// The SVG showing rows [y0, y1) of the frame's rows only, without the
// shapes (of those given) that cannot reach them.
std::string band(std::string_view svg, const Frame& f, const std::vector<Shape>& leave_out, int y0, int y1);

}  // namespace platform::svg_bands
