// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stage_walk.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Draws the stage by visiting its element tree in child order, so later siblings land on top of
// earlier ones. Each visible element takes its parent's Look, folds in its own opacity and pointer
// state, and becomes painter calls: places stay in stage units while raster and font sizes become
// pixels through the scale. Texts are measured by the painter before they are placed, because
// their box depends on the size that comes back. The overlays are painted after the whole tree, so
// nothing covers them.
int to_px(double units, double scale) { return std::max(1, int(std::lround(units * scale))); }

bool shares_raster(const shell::Placement& p) { return p.raster_w > 0 && p.raster_h > 0; }
// With raster_w 120, w 80 and scale 1.5 this gives 180, not 120, so frames of different drawn
// sizes keep one raster size.
int raster_w(const shell::Placement& p, double scale) { return to_px(shares_raster(p) ? p.raster_w : p.w, scale); }
int raster_h(const shell::Placement& p, double scale) { return to_px(shares_raster(p) ? p.raster_h : p.h, scale); }

// A label of size 30 may shrink to 22, while a caption of size 16 may go down to 10.
double smallest_size(const shell::Placement& p) {
  return p.style.size >= kSmallestLabel ? kSmallestLabel : kSmallestCaption;
}

namespace {

struct Walk {
  const shell::Stage& stage;
  double scale;
  Painter& painter;
  const shell::Element* hover;
  const shell::Element* pressed;

  // The look is taken by value, so what an element adds reaches its children but not its siblings.
  void node(const shell::Element& e, Look look) {
    if (!e.visible()) return;
    if (&e == hover) look.hover = true;
    if (&e == pressed) look.pressed = true;
    const shell::Placement& p = e.placement();
    // Opacity multiplies down the tree: 0.5 inside 0.8 is drawn at 0.4.
    look.opacity *= p.opacity;
    double x = stage.stage_x(e), y = stage.stage_y(e);
    switch (e.kind()) {
      case shell::Kind::Picture:
        painter.picture(p, raster_w(p, scale), raster_h(p, scale), {x, y, x + p.w, y + p.h}, look, p.rotation,
                        p.rotation != 0 || shares_raster(p));
        break;
      case shell::Kind::Label:
      case shell::Kind::Text: {
        const std::string& s = e.text();
        int px = to_px(p.style.size, scale), tw = 0, th = 0;
        int wrap = to_px(p.w, scale);
        if (e.kind() == shell::Kind::Label && s != p.text) {
          // Other words than the artwork's keep clear of the box's sides,
          // and are made smaller when they would run below it.
          wrap = to_px(p.w - 2 * kTextRoom, scale);
          const int high = to_px(p.h + room_below(p), scale);
          px = to_px(size_that_fits(p, [&](double units) {
                       return painter.text_size(p, s, to_px(units, scale), wrap, tw, th) && th <= high;
                     }),
                     scale);
        }
        // Measured again because size_that_fits() can stop at the smallest size without trying it,
        // which leaves tw and th from the size above.
        if (!painter.text_size(p, s, px, wrap, tw, th)) break;
        double w = tw / scale, h = th / scale;
        double left = p.style.align == shell::Align::Left    ? x
                      : p.style.align == shell::Align::Right ? x + p.w - w
                                                             : x + (p.w - w) / 2;
        double top = y + (p.h - h) / 2;  // texts sit in the middle of their box
        painter.text(p, s, px, wrap, {left, top, left + w, top + h}, look);
        break;
      }
      case shell::Kind::Control:
      case shell::Kind::Clip:
        for (const auto& c : e.children()) node(*c, look);
        break;
    }
  }
};

}  // namespace

void walk_overlays(const shell::Stage& stage, double scale, Painter& painter) {
  static const shell::Placement cross = [] {
    shell::Placement p;
    p.ref = "tanda_salah";
    return p;
  }();
  for (const shell::Element* e : stage.wrong_marks()) {
    shell::Rect b = stage.box(*e);
    if (b.empty()) continue;
    // About as big as the item, within reason, over its middle.
    double size = std::clamp(std::min(b.r - b.l, b.b - b.t) * 0.6, 56.0, 88.0);
    // The clamp makes a 100 x 80 item's cross 56 units instead of 48, and a 200 x 200 item's 88
    // instead of 120.
    double x = (b.l + b.r - size) / 2, y = (b.t + b.b - size) / 2;
    painter.picture(cross, to_px(size, scale), to_px(size, scale), {x, y, x + size, y + size}, {}, 0, false);
  }
  const shell::Element* e = stage.focused();
  if (!e) return;
  shell::Rect b = stage.box(*e);
  if (b.empty()) return;
  // Indigo between two white edges, a little outside the control, so that it
  // shows on the cream paper, the wooden table and the dark buttons alike.
  constexpr double kGap = 6, kEdge = 2.5, kBand = 6, kRadius = 22;
  const Painter::Colour indigo{0x2E, 0x4C, 0x8C}, white{255, 255, 255};
  shell::Rect r{b.l - kGap, b.t - kGap, b.r + kGap, b.b + kGap};
  // A ring lies outside the rectangle given, so the white covers 0 to 2.5 units beyond r, the
  // indigo 2.5 to 8.5 and the outer white 8.5 to 11. The radii grow by the same steps to keep the
  // corners concentric.
  painter.ring({r.l - kEdge, r.t - kEdge, r.r + kEdge, r.b + kEdge}, kRadius + kEdge, kBand, indigo);
  painter.ring(r, kRadius, kEdge, white);
  double o = kEdge + kBand;
  painter.ring({r.l - o, r.t - o, r.r + o, r.b + o}, kRadius + o, kEdge, white);
}

void walk_stage(const shell::Stage& stage, double scale, Painter& painter) {
  Walk walk{stage, scale, painter, stage.hover_target(), stage.pressed_target()};
  for (const auto& c : stage.root().children()) walk.node(*c, {});
  walk_overlays(stage, scale, painter);
}

}  // namespace platform
