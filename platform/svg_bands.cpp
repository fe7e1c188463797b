// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/svg_bands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::svg_bands {

namespace {

// ---- numbers and attributes ----------------------------------------------------

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Commas and spaces count alike and in any number, so callers need not tell "1,2" from "1 , 2".
void skip_separators(std::string_view s, size_t& at) {
  while (at < s.size() && (is_space(s[at]) || s[at] == ',')) ++at;
}

// An SVG number at `at` (after separators), which it moves past.
bool number(std::string_view s, size_t& at, double& v) {
  skip_separators(s, at);
  // from_chars does not accept a leading plus sign, which SVG allows.
  if (at < s.size() && s[at] == '+') ++at;
  const char* first = s.data() + at;
  // Reading stops at the first character that cannot continue the number, so run-together path
  // data such as "10-5" gives 10 and then -5 on the next call. from_chars also accepts "inf" and
  // "nan", hence the test for a finite value.
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return false;
  at += size_t(end - first);
  return true;
}

// A whole attribute that is one number, in units ("px" allowed).
bool only_number(std::string_view s, double& v) {
  size_t at = 0;
  if (!number(s, at, v)) return false;
  while (at < s.size() && is_space(s[at])) ++at;
  // Other units, such as "50%" or "2em", leave text behind and make the attribute unreadable.
  if (s.substr(at) == "px") at = s.size();
  return at == s.size();
}

// Both views point into the SVG text, which must outlive them.
struct Attribute {
  std::string_view name, value;
};

// The attributes of a start tag's text (after its name, before '>').
bool attributes(std::string_view tag, std::vector<Attribute>& out) {
  // The caller's vector is emptied and reused from tag to tag. When this returns false it may hold
  // the attributes read before the trouble.
  out.clear();
  size_t at = 0;
  for (;;) {
    while (at < tag.size() && is_space(tag[at])) ++at;
    if (at >= tag.size() || tag[at] == '/') return true;
    const size_t name_from = at;
    while (at < tag.size() && !is_space(tag[at]) && tag[at] != '=') ++at;
    const std::string_view name = tag.substr(name_from, at - name_from);
    while (at < tag.size() && is_space(tag[at])) ++at;
    // An attribute without a quoted value fails the whole tag, and the callers then treat the
    // element as one they cannot judge.
    if (at >= tag.size() || tag[at] != '=') return false;
    ++at;
    while (at < tag.size() && is_space(tag[at])) ++at;
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return false;
    const char quote = tag[at++];
    const size_t end = tag.find(quote, at);
    if (end == std::string_view::npos) return false;
    out.push_back({name, tag.substr(at, end - at)});
    at = end + 1;
  }
}

std::optional<std::string_view> find(const std::vector<Attribute>& attrs, std::string_view name) {
  for (const Attribute& a : attrs)
    if (a.name == name) return a.value;
  return std::nullopt;
}

// ---- geometry ------------------------------------------------------------------

struct Box {
  // The inverted infinities make the first point set all four sides, and a box without points
  // stays empty().
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  bool empty() const { return !(x0 <= x1 && y0 <= y1); }
};

// An affine map, as SVG writes one: (a c e / b d f).
using Matrix = std::array<double, 6>;
constexpr Matrix kIdentity{1, 0, 0, 1, 0, 0};

// The product applies n first and then m.
Matrix times(const Matrix& m, const Matrix& n) {
  return {m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
          m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
          m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
}

// A transform list (translate, scale, rotate, skewX, skewY, matrix), applied
// right to left as SVG does.
bool transform(std::string_view s, Matrix& out) {
  out = kIdentity;
  size_t at = 0;
  for (;;) {
    skip_separators(s, at);
    // An empty list is valid and leaves the identity.
    if (at >= s.size()) return true;
    const size_t name_from = at;
    while (at < s.size() && std::isalpha(static_cast<unsigned char>(s[at]))) ++at;
    const std::string_view name = s.substr(name_from, at - name_from);
    while (at < s.size() && is_space(s[at])) ++at;
    if (at >= s.size() || s[at] != '(') return false;
    ++at;
    double v[6];
    int n = 0;
    for (;;) {
      skip_separators(s, at);
      if (at < s.size() && s[at] == ')') break;
      // The count is tested before the read, so a seventh number fails instead of being written
      // past v.
      if (n == 6 || !number(s, at, v[n])) return false;
      ++n;
    }
    ++at;
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    Matrix m;
    if (name == "matrix" && n == 6) {
      m = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      // A missing second number means 0 for translate, but for scale below it repeats the first.
      m = {1, 0, 0, 1, v[0], n == 2 ? v[1] : 0};
    } else if (name == "scale" && (n == 1 || n == 2)) {
      m = {v[0], 0, 0, n == 2 ? v[1] : v[0], 0, 0};
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      const double c = std::cos(v[0] * kRadians), s_ = std::sin(v[0] * kRadians);
      m = {c, s_, -s_, c, 0, 0};
      // Turning about a point moves that point to the origin, turns, and moves it back, so
      // rotate(90 10 0) leaves (10, 0) where it is.
      if (n == 3) m = times(times(Matrix{1, 0, 0, 1, v[1], v[2]}, m), Matrix{1, 0, 0, 1, -v[1], -v[2]});
    } else if (name == "skewX" && n == 1) {
      m = {1, 0, std::tan(v[0] * kRadians), 1, 0, 0};
    } else if (name == "skewY" && n == 1) {
      m = {1, std::tan(v[0] * kRadians), 0, 1, 0, 0};
    } else {
      return false;
    }
    // Multiplying on the right makes the last transform written act first: "translate(10)
    // scale(2)" takes x = 3 to 6 and then to 16.
    out = times(out, m);
  }
}

// The ellipse an arc from (x1, y1) to (x2, y2) lies on, as SVG works it
// out from the radii, the angle and the flags (radii too small for the
// ends grow until they reach), added whole to the box.
bool arc_bounds(double x1, double y1, double x2, double y2, double rx, double ry, double angle, bool large_not_sweep,
                Box& box) {
  // The caller has already added both ends to the box, so a straight line needs nothing more.
  if (rx == 0 || ry == 0 || (x1 == x2 && y1 == y2)) return true;  // a line, or nothing
  const double a = angle * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
  const double hx = (x1 - x2) / 2, hy = (y1 - y2) / 2;
  // Half the vector between the ends, turned into the ellipse's own axes, where its equation has
  // no mixed term.
  const double ux = c * hx + s * hy, uy = -s * hx + c * hy;
  const double grow = ux * ux / (rx * rx) + uy * uy / (ry * ry);
  // For ends 10 apart and both radii 2, grow is 25 / 4 = 6.25, so the radii are multiplied by 2.5
  // and become 5, just enough to reach.
  if (grow > 1) rx *= std::sqrt(grow), ry *= std::sqrt(grow);
  const double num = rx * rx * ry * ry - rx * rx * uy * uy - ry * ry * ux * ux;
  const double den = rx * rx * uy * uy + ry * ry * ux * ux;
  if (!(den > 0)) return false;
  // Two ellipses of these radii pass through both ends, and the sign picks one centre. When the
  // radii only just reach, rounding can take num slightly below zero, which the max keeps out of
  // the root.
  const double k = (large_not_sweep ? 1 : -1) * std::sqrt(std::max(0.0, num / den));
  const double vx = k * rx * uy / ry, vy = -k * ry * ux / rx;
  const double cx = c * vx - s * vy + (x1 + x2) / 2, cy = s * vx + c * vy + (y1 + y2) / 2;
  // The ellipse's own half-width and half-height, and a little more for
  // the curves the rasteriser draws it with.
  const double slack = 1e-3 * std::max(rx, ry);
  // The extent of a turned ellipse along each axis: with radii 10 and 4 at 90 degrees, half_w is 4
  // and half_h is 10, before the slack.
  const double half_w = std::sqrt(rx * rx * c * c + ry * ry * s * s) + slack;
  const double half_h = std::sqrt(rx * rx * s * s + ry * ry * c * c) + slack;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(half_w) || !std::isfinite(half_h)) return false;
  box.add(cx - half_w, cy - half_h);
  box.add(cx + half_w, cy + half_h);
  return true;
}

// The bounds of a path: every point and control point it names (a curve
// lies within them), and for an arc the whole ellipse it lies on.
bool path_bounds(std::string_view d, Box& box) {
  size_t at = 0;
  char command = 0;
  // The current point, the start of the subpath that Z returns to, and the last control point,
  // which S and T reflect.
  double x = 0, y = 0, start_x = 0, start_y = 0, control_x = 0, control_y = 0;
  char last = 0;
  for (;;) {
    skip_separators(d, at);
    if (at >= d.size()) return true;
    // A letter starts a new command. Without one, the numbers that follow repeat the previous
    // command, as in "L 0 0 10 10".
    if (std::isalpha(static_cast<unsigned char>(d[at]))) {
      command = d[at++];
      if (command == 'Z' || command == 'z') {
        x = start_x, y = start_y;
        last = command;
        continue;
      }
    } else if (!command || command == 'Z' || command == 'z') {
      return false;
    }
    const bool relative = std::islower(static_cast<unsigned char>(command));
    const char c = char(std::toupper(static_cast<unsigned char>(command)));
    // x and y change only after the whole segment is read, so all points of a relative curve are
    // offset from the same starting point.
    const double ox = relative ? x : 0, oy = relative ? y : 0;
    auto point = [&](double& px, double& py) {
      if (!number(d, at, px) || !number(d, at, py)) return false;
      px += ox, py += oy;
      return true;
    };
    double x1, y1, x2, y2, px, py;
    switch (c) {
      case 'M':
      case 'L':
        if (!point(px, py)) return false;
        box.add(px, py);
        // Further pairs after a move are lines, so "M 0 0 10 0" moves and then draws. Only the
        // first pair sets the subpath's start.
        if (c == 'M') start_x = px, start_y = py, command = relative ? 'l' : 'L';
        break;
      case 'H':
        if (!number(d, at, px)) return false;
        px += ox, py = y;
        box.add(px, py);
        break;
      case 'V':
        if (!number(d, at, py)) return false;
        py += oy, px = x;
        box.add(px, py);
        break;
      case 'C':
        if (!point(x1, y1) || !point(x2, y2) || !point(px, py)) return false;
        box.add(x1, y1), box.add(x2, y2), box.add(px, py);
        control_x = x2, control_y = y2;
        break;
      case 'S':
        // The first control point mirrors the previous one about the current point: at x = 10 with
        // control_x = 8 it is 12. The test on last is needed because Q and T store their control
        // points in the same variables; after anything but C or S the current point stands in.
        x1 = last == 'C' || last == 'S' ? 2 * x - control_x : x;
        y1 = last == 'C' || last == 'S' ? 2 * y - control_y : y;
        if (!point(x2, y2) || !point(px, py)) return false;
        box.add(x1, y1), box.add(x2, y2), box.add(px, py);
        control_x = x2, control_y = y2;
        break;
      case 'Q':
        if (!point(x1, y1) || !point(px, py)) return false;
        box.add(x1, y1), box.add(px, py);
        control_x = x1, control_y = y1;
        break;
      case 'T':
        x1 = last == 'Q' || last == 'T' ? 2 * x - control_x : x;
        y1 = last == 'Q' || last == 'T' ? 2 * y - control_y : y;
        if (!point(px, py)) return false;
        box.add(x1, y1), box.add(px, py);
        control_x = x1, control_y = y1;
        break;
      case 'A': {
        double rx, ry, angle;
        bool flags[2];
        if (!number(d, at, rx) || !number(d, at, ry) || !number(d, at, angle)) return false;
        // Reading these as numbers would swallow what follows: "0110" here is flag 0, flag 1 and
        // then the coordinate 10.
        for (bool& flag : flags) {  // written as one digit each, perhaps run together
          skip_separators(d, at);
          if (at >= d.size() || (d[at] != '0' && d[at] != '1')) return false;
          flag = d[at++] == '1';
        }
        if (!point(px, py)) return false;
        box.add(px, py);
        // Only whether the flags differ matters, since that alone picks the centre; which part of
        // the ellipse is drawn is not needed when all of it is added.
        if (!arc_bounds(x, y, px, py, std::abs(rx), std::abs(ry), angle, flags[0] != flags[1], box)) return false;
        break;
      }
      default:
        return false;
    }
    x = px, y = py;
    // Kept in upper case, so the tests in S and T cover relative commands too.
    last = c;
  }
}

// An odd count of numbers fails at the missing y, and a list without points fails as an empty box.
bool points_bounds(std::string_view s, Box& box) {
  size_t at = 0;
  for (;;) {
    skip_separators(s, at);
    if (at >= s.size()) return !box.empty();
    double px, py;
    if (!number(s, at, px) || !number(s, at, py)) return false;
    box.add(px, py);
  }
}

// A shape's own bounds, before its stroke and transform; false for one
// that is not a simple shape or whose geometry does not read.
bool shape_bounds(std::string_view name, const std::vector<Attribute>& attrs, Box& box) {
  // A missing attribute takes the fallback and succeeds, while one that is present but unreadable
  // fails, so the shape is kept in every band rather than placed by a guess.
  auto value = [&](std::string_view key, double fallback, double& v) {
    auto a = find(attrs, key);
    if (!a) return v = fallback, true;
    return only_number(*a, v);
  };
  double a, b, c, e;
  if (name == "circle") {
    if (!value("cx", 0, a) || !value("cy", 0, b) || !value("r", 0, c)) return false;
    box.add(a - c, b - c), box.add(a + c, b + c);
  } else if (name == "ellipse") {
    if (!value("cx", 0, a) || !value("cy", 0, b) || !value("rx", 0, c) || !value("ry", 0, e)) return false;
    box.add(a - c, b - e), box.add(a + c, b + e);
  } else if (name == "rect") {
    // Rounded corners are not looked at, since they only take area away from the box.
    if (!value("x", 0, a) || !value("y", 0, b) || !value("width", 0, c) || !value("height", 0, e)) return false;
    box.add(a, b), box.add(a + c, b + e);
  } else if (name == "line") {
    if (!value("x1", 0, a) || !value("y1", 0, b) || !value("x2", 0, c) || !value("y2", 0, e)) return false;
    box.add(a, b), box.add(c, e);
  } else if (name == "polygon" || name == "polyline") {
    auto p = find(attrs, "points");
    if (!p || !points_bounds(*p, box)) return false;
  } else if (name == "path") {
    auto d = find(attrs, "d");
    if (!d || !path_bounds(*d, box)) return false;
  } else {
    return false;
  }
  return !box.empty();
}

// What a shape inherits from the groups around it.
struct Context {
  // Maps the element's coordinates to the units of the root's viewBox, in which the rows of a
  // Shape are given.
  Matrix to_root = kIdentity;
  double stroke = 1;  // the widest stroke-width named on the way
  bool plain = true;  // only groups on the way: no <defs>, <clipPath>, <mask>, nested <svg>...
};

}  // namespace

std::optional<Frame> frame(std::string_view svg, int w, int h) {
  Frame f;
  f.open = svg.find("<svg");
  f.close = f.open == std::string_view::npos ? f.open : svg.find('>', f.open);
  if (f.close == std::string_view::npos) return std::nullopt;
  std::vector<Attribute> attrs;
  if (!attributes(svg.substr(f.open + 4, f.close - f.open - 4), attrs)) return std::nullopt;
  auto width = find(attrs, "width"), height = find(attrs, "height"), box = find(attrs, "viewBox");
  if (!width || !height || !box) return std::nullopt;
  double units_w;
  if (!only_number(*width, units_w) || !only_number(*height, f.height)) return std::nullopt;
  size_t at = 0;
  for (double& v : f.box)
    if (!number(*box, at, v)) return std::nullopt;
  // The proportions must agree within 1e-6. The sizes are tested first, so neither division is by
  // zero.
  if (units_w <= 0 || f.height <= 0 || f.box[2] <= 0 || f.box[3] <= 0 ||
      std::abs(units_w / f.height - f.box[2] / f.box[3]) > 1e-6)
    return std::nullopt;
  f.width = std::string(*width);
  // A 200 x 100 picture asked for at 400 x 150 gets the smaller of 2 and 1.5, so the scale is 1.5
  // and rows is 150. The sums are done in float so that rounding up gives the surface's own row
  // count.
  f.scale = std::min(float(w) / float(units_w), float(h) / float(f.height));
  f.rows = int(std::ceil(float(f.height) * f.scale));
  return f;
}

// Walks the tags once with a stack of Contexts, one for each open element. The shapes come out in
// the order they are written and without overlap, which band() relies on.
std::vector<Shape> shapes(std::string_view svg) {
  std::vector<Shape> out;
  // Style sheets could give a shape a stroke from elsewhere.
  if (svg.find("<style") != std::string_view::npos) return out;
  const size_t root = svg.find("<svg");
  size_t at = root == std::string_view::npos ? root : svg.find('>', root);
  if (at == std::string_view::npos) return out;
  ++at;
  std::vector<Context> open{Context{}};  // the root's own
  std::vector<Attribute> attrs;
  while ((at = svg.find('<', at)) != std::string_view::npos) {
    const size_t from = at;
    // Skipped whole, since a comment may contain tags or a '>' of its own.
    if (svg.compare(at, 4, "<!--") == 0) {
      const size_t end = svg.find("-->", at);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    // A tag ends at the first '>' outside quotes.
    size_t end = at + 1;
    // Only the quote that opened a value closes it, so an apostrophe inside double quotes changes
    // nothing.
    for (char quote = 0; end < svg.size() && (quote || svg[end] != '>'); ++end)
      if (svg[end] == '"' || svg[end] == '\'') quote = quote == svg[end] ? 0 : quote ? quote : svg[end];
    if (end >= svg.size()) break;
    at = end + 1;
    if (svg[from + 1] == '!' || svg[from + 1] == '?') continue;
    if (svg[from + 1] == '/') {
      // The root's Context is never popped, so back() is valid even after the root's own end tag.
      if (open.size() > 1) open.pop_back();
      continue;
    }
    const bool closed = svg[end - 1] == '/';
    size_t name_end = from + 1;
    while (name_end < end && !is_space(svg[name_end]) && svg[name_end] != '/') ++name_end;
    const std::string_view name = svg.substr(from + 1, name_end - from - 1);
    // A copy, so an element's transform and stroke do not leak into its siblings.
    Context here = open.back();
    const bool read = attributes(svg.substr(name_end, end - name_end - (closed ? 1 : 0)), attrs);
    Matrix own = kIdentity;
    double stroke = 1;
    auto t = read ? find(attrs, "transform") : std::nullopt;
    auto sw = read ? find(attrs, "stroke-width") : std::nullopt;
    if (!read || (t && !transform(*t, own)) || (sw && !only_number(*sw, stroke)) || find(attrs, "style")) {
      here.plain = false;  // what cannot be read is never left out, nor what is inside it
    } else {
      here.to_root = times(here.to_root, own);
      // The widest width wins even where the shape names a thinner one: 4 on the group and 2 on
      // the shape gives 4. That can only make the bounds too large, which costs work but no
      // pixels.
      here.stroke = std::max(here.stroke, std::abs(stroke));
    }
    if (!closed) {
      // Whatever sits inside any element other than a group is kept, because it may be a
      // definition or be clipped, masked or reused elsewhere.
      if (name != "g") here.plain = false;
      open.push_back(here);
      continue;
    }
    Box box;
    // Failing any of these tests leaves the shape off the list, which means it is drawn in every
    // band.
    if (!here.plain || find(attrs, "id") || !shape_bounds(name, attrs, box)) continue;
    // A stroke reaches out half its width, a mitred corner up to the
    // default mitre limit of four half-widths.
    const double reach = 2 * here.stroke;
    Shape s{from, at, INFINITY, -INFINITY};
    for (double x : {box.x0 - reach, box.x1 + reach})
      for (double y : {box.y0 - reach, box.y1 + reach}) {
        // All four corners are mapped, because after a turn or a skew any of them can be the
        // highest. The reach was added before mapping, so the transform scales the stroke too:
        // width 3 under scale(2) reaches 12 units.
        const Matrix& m = here.to_root;
        const double ry = m[1] * x + m[3] * y + m[5];
        s.top = std::min(s.top, ry), s.bottom = std::max(s.bottom, ry);
      }
    // An overflowing transform gives no usable rows, so such a shape stays in every band.
    if (std::isfinite(s.top) && std::isfinite(s.bottom)) out.push_back(s);
  }
  return out;
}

std::string band(std::string_view svg, const Frame& f, const std::vector<Shape>& leave_out, int y0, int y1) {
  // Two steps lead from pixel rows to viewBox units: rows to picture units through the scale, then
  // to the viewBox. With scale 1.5, height 100 and a viewBox 200 high from 0, rows 30 to 60 are 20
  // units high and show the viewBox from 40 to 80.
  const double per_row = 1.0 / f.scale, box_per_unit = f.box[3] / f.height;
  const double units = (y1 - y0) * per_row;
  const double top = f.box[1] + y0 * per_row * box_per_unit, height = units * box_per_unit;
  char attrs[200];
  std::snprintf(attrs, sizeof attrs,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%s\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"",
                f.width.c_str(), units, f.box[0], top, f.box[2], height);
  std::string out(svg.substr(0, f.open));
  out += attrs;
  // Two rows of slack on either side: a shape that ends just outside the
  // band's rows adds nothing to them.
  const double slack = 2 * per_row * box_per_unit;
  // Copying resumes at the root tag's own '>', which closes the tag just written without one.
  size_t copied = f.close;
  for (const Shape& s : leave_out) {
    // The list must be in the order of the text, as shapes() returns it; an entry starting before
    // what is already copied is passed over and stays in the band.
    if (s.from < copied || (s.bottom >= top - slack && s.top <= top + height + slack)) continue;
    out.append(svg.substr(copied, s.from - copied));
    copied = s.to;
  }
  out.append(svg.substr(copied));
  return out;
}

}  // namespace platform::svg_bands
