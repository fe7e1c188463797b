// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork/loader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>

#include "artwork/snack_file.h"
#include "artwork/embedded.h"
#include "artwork/kitchen_file.h"
#include "artwork/yaml_doc.h"
#include "shell/scene_table.h"
#include "shell/stage.h"

namespace artwork {

using shell::Placement;
using shell::PlacementType;
using shell::SourceLoc;
using shell::Symbol;
using shell::SymbolType;

namespace {

[[noreturn]] void fail(const SourceLoc& at, const std::string& what) {
  throw ArtworkError(at.str() + ": " + what);
}

SourceLoc loc(const std::string& file, const YamlNode& n) { return {file, n.line()}; }

// The name by which layers refer to a picture: "pictures/telur.svg" gives "telur". A name without
// a dot stays whole.
std::string stem(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name.substr(0, name.find_last_of('.'));
}

bool starts_with(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ---- pictures ------------------------------------------------------------

double svg_length(const char* text) {
  // 0 stands for no usable length, which read_picture refuses: "120" and "120px" give 120, while
  // "100%", "10mm" and an absent attribute give 0.
  if (!text) return 0;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  return (end && (*end == 0 || std::string_view(end) == "px")) ? v : 0;
}

// The root element's start tag alone, closed on itself ("<svg ...>" becomes
// "<svg .../>"), after any declaration, comment or doctype: a picture's size
// is all the loader needs, and parsing every path of every picture for it
// took most of the start-up. Empty when there is no start tag to be found.
std::string root_start_tag(std::string_view text) {
  constexpr auto npos = std::string_view::npos;
  size_t at = 0;
  // Steps over whatever stands before the root. Each skip lands just inside the closing mark, so
  // the next find('<') goes on behind it; with skip 0 the '<' at hand opens the root tag. A
  // declaration, comment or doctype that is not closed gives the empty result.
  for (;;) {
    at = text.find('<', at);
    if (at == npos) return {};
    std::string_view rest = text.substr(at);
    size_t skip = rest.starts_with("<!--") ? rest.find("-->")
                  : rest.starts_with("<?") ? rest.find("?>")
                  : rest.starts_with("<!") ? rest.find('>')
                                           : 0;
    if (skip == npos) return {};
    if (skip == 0) break;
    at += skip + 1;
  }
  char quote = 0;
  size_t end = at + 1;
  // A '>' inside a quoted value does not end the tag, and a quote of the other sort inside a value
  // does not end the value.
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (end >= text.size()) return {};
  std::string tag(text.substr(at, end - at));
  // "<svg/>" has lost only its '>' so far; dropping the slash too keeps it from being doubled by
  // the "/>" below.
  if (tag.ends_with('/')) tag.pop_back();
  return tag + "/>";
}

// The whole picture is read as XML, so that one cut short or damaged on
// its way into assets/ stops the build here, at its line, rather than being
// drawn with its end missing; its size is then read from the root's start tag.
void check_whole_svg(const SourceFile& f) {
  tinyxml2::XMLDocument whole;
  if (whole.Parse(f.data.data(), f.data.size()) == tinyxml2::XML_SUCCESS) return;
  const int line = whole.ErrorLineNum() > 0 ? whole.ErrorLineNum() : 1;
  std::string_view text = f.data;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  const char* what = text.ends_with("</svg>") ? "damaged" : "cut short, it ends before its </svg>";
  fail({f.path, line}, std::string("not a whole SVG, ") + what + " (" + whole.ErrorName() + ")");
}

shell::Picture read_picture(const SourceFile& f) {
  tinyxml2::XMLDocument doc;
  SourceLoc at{f.path, 1};
  check_whole_svg(f);
  const std::string tag = root_start_tag(f.data);
  if (tag.empty()) fail(at, "not a readable SVG: no start tag");
  if (doc.Parse(tag.data(), tag.size()) != tinyxml2::XML_SUCCESS)
    fail(at, std::string("not a readable SVG: ") + doc.ErrorStr());
  const tinyxml2::XMLElement* svg = doc.RootElement();
  if (!svg || std::string_view(svg->Name()) != "svg") fail(at, "the root element is not <svg>");
  double w = svg_length(svg->Attribute("width"));
  double h = svg_length(svg->Attribute("height"));
  if (w <= 0 || h <= 0) fail(at, "the <svg> needs a width and a height in plain units");
  return {stem(f.path), f.path, w, h};
}

// ---- placements ----------------------------------------------------------

struct Context {
  const std::string& file;
  const char* span_key;  // "frames" in symbols, "screens" in scenes
  int frames;            // frames of the timeline the placement is on
  const shell::Library* lib = nullptr;  // its pictures, for keyed layers' natural sizes
  // In a scene: the snacks' buttons that a layer {snacks: game_button} stands for.
  const std::map<std::string, std::vector<Placement>>* snack_buttons = nullptr;
  // In a scene: where the symbols that its layers make go (the stickers).
  std::map<std::string, Symbol, std::less<>>* symbols = nullptr;
};

// The whole text must be one int: "5.0", "+5" and numbers out of range fail. A minus passes, so
// the range that makes sense is tested elsewhere.
int as_int(const std::string& file, const YamlNode& n, const char* what) {
  std::string t = n.scalar();
  int v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (!n.is_scalar() || t.empty() || ec != std::errc() || end != t.data() + t.size())
    fail(loc(file, n), std::string(what) + " must be a whole number");
  return v;
}

double as_number(const std::string& file, const YamlNode& n, const char* what) {
  std::string t = n.scalar();
  char* end = nullptr;
  double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
  if (!n.is_scalar() || t.empty() || *end != 0) fail(loc(file, n), std::string(what) + " must be a number");
  return v;
}

bool as_bool(const std::string& file, const YamlNode& n, const char* what) {
  std::string t = n.scalar();
  if (t == "true" || t == "yes") return true;
  if (t == "false" || t == "no") return false;
  fail(loc(file, n), std::string(what) + " must be true or false");
}

std::string as_text(const std::string& file, const YamlNode& n, const char* what) {
  if (!n.is_scalar()) fail(loc(file, n), std::string(what) + " must be a text");
  return n.scalar();
}

std::pair<double, double> as_pair(const std::string& file, const YamlNode& n, const char* what) {
  std::vector<YamlNode> items = n.items();
  if (!n.is_sequence() || items.size() != 2) fail(loc(file, n), std::string(what) + " must be a pair [a, b]");
  return {as_number(file, items[0], what), as_number(file, items[1], what)};
}

shell::Align as_align(const std::string& file, const YamlNode& n) {
  std::string a = as_text(file, n, "align");
  if (a == "left") return shell::Align::Left;
  if (a == "center") return shell::Align::Center;
  if (a == "right") return shell::Align::Right;
  fail(loc(file, n), "align must be left, center or right");
}

// frames: N or [first, last] in a symbol, screens: ... in a scene.
void read_span(const Context& cx, const YamlNode& span, Placement& p) {
  if (span.is_sequence()) {
    auto [a, b] = as_pair(cx.file, span, cx.span_key);
    p.first = static_cast<int>(a), p.last = static_cast<int>(b);
  } else {
    p.first = p.last = as_int(cx.file, span, cx.span_key);
  }
  if (p.first < 1 || p.last < p.first || p.last > cx.frames)
    fail(loc(cx.file, span), std::string(cx.span_key) + " must lie within 1.." + std::to_string(cx.frames));
}

Placement read_placement(const Context& cx, const YamlNode& n) {
  SourceLoc at = loc(cx.file, n);
  if (!n.is_map()) fail(at, "a layer must be a map");
  static const std::set<std::string> kinds{"symbol", "picture", "label", "textbox"};
  static const std::set<std::string> others{"name", "at", "size", "frames", "screens",
                                            "font", "bold", "color", "align", "opacity", "keys",
                                            "with", "without"};
  Placement p;
  p.where = at;
  int kind_count = 0;
  for (const auto& kv : n.pairs()) {
    std::string key = kv.first.scalar();
    if (kinds.count(key)) {
      ++kind_count;
      if (key == "symbol") p.type = PlacementType::Symbol, p.ref = as_text(cx.file, kv.second, "symbol");
      if (key == "picture") p.type = PlacementType::Picture, p.ref = as_text(cx.file, kv.second, "picture");
      if (key == "label") p.type = PlacementType::Label, p.text = as_text(cx.file, kv.second, "label");
      if (key == "textbox") p.type = PlacementType::TextBox, p.text = as_text(cx.file, kv.second, "textbox");
    } else if (!others.count(key) ||
               ((key == "frames" || key == "screens") && key != cx.span_key)) {
      fail(loc(cx.file, kv.first), "unknown key '" + key + "'");
    }
  }
  if (kind_count != 1) fail(at, "a layer needs exactly one of symbol, picture, label, textbox");

  if (n["name"]) p.name = as_text(cx.file, n["name"], "name");
  if (n["at"]) std::tie(p.x, p.y) = as_pair(cx.file, n["at"], "at");
  if (n["size"]) std::tie(p.w, p.h) = as_pair(cx.file, n["size"], "size");
  if (n["font"]) p.style.size = as_number(cx.file, n["font"], "font");
  if (n["bold"]) p.style.bold = as_bool(cx.file, n["bold"], "bold");
  if (n["color"]) p.style.color = as_text(cx.file, n["color"], "color");
  if (n["align"]) p.style.align = as_align(cx.file, n["align"]);
  if (n["opacity"]) {
    p.opacity = as_number(cx.file, n["opacity"], "opacity");
    if (p.opacity < 0 || p.opacity > 1) fail(loc(cx.file, n["opacity"]), "opacity must lie within 0..1");
  }

  if (n["with"] && n["without"]) fail(at, "a layer follows one element: with or without, not both");
  for (const char* key : {"with", "without"})
    if (n[key]) {
      p.with = as_text(cx.file, n[key], key);
      p.with_hidden = std::string_view(key) == "without";
      if (p.with.empty()) fail(loc(cx.file, n[key]), "with and without name an element of the screen");
      if (!p.name.empty()) fail(at, "a layer that follows another element is decoration: it has no name");
    }

  p.first = 1;
  p.last = cx.frames;
  if (const YamlNode span = n[cx.span_key]) read_span(cx, span, p);
  if (p.type == PlacementType::TextBox && p.name.empty()) fail(at, "a textbox needs a name");
  if ((p.type == PlacementType::Label || p.type == PlacementType::TextBox) && (p.w <= 0 || p.h <= 0))
    fail(at, "a text needs a size [width, height]");
  if (p.type == PlacementType::Picture && !p.name.empty())
    fail(at, "a picture cannot carry a name: place it in a symbol");
  if (const YamlNode keys = n["keys"]; keys && std::string_view(cx.span_key) != "frames")
    fail(loc(cx.file, keys), "keys are for layers inside a symbol, not on a scene's stage");
  return p;
}

// ---- keyed layers ----------------------------------------------------------

// The values in force at a key: those it gives, and the rest carried over.
struct KeyValues {
  // Scale 1 and rotate 0 leave a picture as it is; the layer itself has no such keys, so read_keys
  // starts from these.
  double x = 0, y = 0, opacity = 1, scale = 1, rotate = 0;
};

struct Key {
  int frame = 0;
  KeyValues v;
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The keys, each with every value filled in: what a key leaves out it keeps
// from the key before it, and the first key from the layer itself.
std::vector<Key> read_keys(const Context& cx, const Placement& p, const YamlNode& keys) {
  if (!keys.is_sequence() || keys.items().empty())
    fail(loc(cx.file, keys), "keys must be a list of maps, each with a frame");
  std::vector<Key> out;
  // held runs through the loop and changes only where a key says so. For a layer at [10, 20] with
  // a bare key at frame 1, one at frame 5 with 'at: [30, 20]' and one at frame 9 with 'opacity:
  // 0', the third key gets x 30, y 20 and opacity 0.
  KeyValues held{p.x, p.y, p.opacity, 1, 0};
  for (const YamlNode& k : keys.items()) {
    if (!k.is_map()) fail(loc(cx.file, k), "a key must be a map with a frame");
    for (const auto& kv : k.pairs()) {
      std::string name = kv.first.scalar();
      SourceLoc where = loc(cx.file, kv.first);
      if (name != "frame" && name != "at" && name != "opacity" && name != "scale" && name != "rotate")
        fail(where, "unknown key '" + name + "' in a key (frame, at, opacity, scale, rotate)");
      if ((name == "scale" || name == "rotate") && p.type != PlacementType::Picture)
        fail(where, "'" + name + "' is for picture layers; " +
                        (p.type == PlacementType::Symbol ? "a symbol layer" : "a text") +
                        " tweens only at and opacity");
    }
    const YamlNode frame = k["frame"];
    if (!frame) fail(loc(cx.file, k), "a key needs a frame");
    Key key;
    key.frame = as_int(cx.file, frame, "frame");
    if (key.frame < p.first || key.frame > p.last)
      fail(loc(cx.file, frame), "frame " + std::to_string(key.frame) + " lies outside the layer's frames " +
                                    std::to_string(p.first) + ".." + std::to_string(p.last));
    // values_at walks the list by rising frames, so the order is settled here; an equal frame
    // fails too.
    if (!out.empty() && key.frame <= out.back().frame)
      fail(loc(cx.file, frame), "keys must go in increasing frame order");
    if (k["at"]) std::tie(held.x, held.y) = as_pair(cx.file, k["at"], "at");
    if (k["opacity"]) {
      held.opacity = as_number(cx.file, k["opacity"], "opacity");
      if (held.opacity < 0 || held.opacity > 1) fail(loc(cx.file, k["opacity"]), "opacity must lie within 0..1");
    }
    if (k["scale"]) {
      held.scale = as_number(cx.file, k["scale"], "scale");
      // Put this way round, the test also refuses nan, which strtod can read.
      if (!(held.scale > 0)) fail(loc(cx.file, k["scale"]), "scale must be above 0");
    }
    if (k["rotate"]) held.rotate = as_number(cx.file, k["rotate"], "rotate");
    key.v = held;
    out.push_back(key);
  }
  return out;
}

// Before the first key and after the last the nearest key's values hold; between two keys each
// value moves in a straight line. With x 10 at frame 1 and x 30 at frame 5, frame 2 has t = 1/4
// and x 15. keys must not be empty, which read_keys sees to.
KeyValues values_at(const std::vector<Key>& keys, int frame) {
  if (frame <= keys.front().frame) return keys.front().v;
  if (frame >= keys.back().frame) return keys.back().v;
  // The loop ends on the last key at or before frame. The return above for the last key keeps i +
  // 1 inside the list and the divisor above 0.
  size_t i = 0;
  while (keys[i + 1].frame <= frame) ++i;
  const KeyValues &a = keys[i].v, &b = keys[i + 1].v;
  double t = double(frame - keys[i].frame) / (keys[i + 1].frame - keys[i].frame);
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.opacity, b.opacity, t), lerp(a.scale, b.scale, t),
          lerp(a.rotate, b.rotate, t)};
}

// A keyed layer becomes one placement per frame of its span, with the values
// of that frame: the engine and the renderer see plain placements.
void expand_keys(const Context& cx, const Placement& p, const YamlNode& keys_node, std::vector<Placement>& out) {
  std::vector<Key> keys = read_keys(cx, p, keys_node);
  // Each frame of a keyed layer is a placement of its own, hence an element
  // made anew on every frame: a name would lose what scripts did to it.
  if (!p.name.empty()) fail(p.where, "a keyed layer cannot carry a name");
  // A picture scales about its centre: the size it is scaled from is the
  // placement's size, or else the picture's own (a missing picture is left
  // to the reference check).
  double w = p.w, h = p.h;
  if (p.type == PlacementType::Picture && (w <= 0 || h <= 0) && cx.lib)
    if (const shell::Picture* pic = cx.lib->picture(p.ref)) w = pic->w, h = pic->h;
  // The extremes among the keys are those of the whole span, since values between two keys do not
  // pass beyond them.
  auto [least, most] = std::minmax_element(keys.begin(), keys.end(),
                                           [](const Key& a, const Key& b) { return a.v.scale < b.v.scale; });
  const bool resized = least->v.scale != most->v.scale;
  for (int f = p.first; f <= p.last; ++f) {
    KeyValues v = values_at(keys, f);
    Placement q = p;
    q.first = q.last = f;
    q.x = v.x, q.y = v.y;
    q.opacity = v.opacity;
    if (p.type == PlacementType::Picture) {
      q.rotation = v.rotate;
      // The corner moves by half the change in size, so the centre stays put: at x 50 with width
      // 100, scale 0.5 gives width 50 and x 75, centre 100 as before. At scale 1 the size is left
      // as given, and check() fills it in if there is none.
      if (v.scale != 1 && w > 0 && h > 0) {
        q.w = w * v.scale, q.h = h * v.scale;
        q.x += (w - q.w) / 2, q.y += (h - q.h) / 2;
      }
      // Each frame gets the same raster size, that of the largest scale: width 100 with scales
      // from 0.5 to 2 gives raster_w 200 throughout. When all keys have one scale it is left
      // alone.
      if (resized && w > 0 && h > 0) q.raster_w = w * most->v.scale, q.raster_h = h * most->v.scale;
    }
    out.push_back(std::move(q));
  }
}

// The box a symbol's first frame draws about its registration point, its
// pictures at their own sizes where the layers give none.
shell::Rect drawn_box(const shell::Library& lib, const Symbol& s, int depth = 0) {
  shell::Rect box{};
  bool any = false;
  for (const Placement& p : s.placements) {
    if (!p.covers(1)) continue;
    shell::Rect part{p.x, p.y, p.x + p.w, p.y + p.h};
    if (p.type == PlacementType::Picture && (p.w <= 0 || p.h <= 0))
      if (const shell::Picture* pic = lib.picture(p.ref)) part = {p.x, p.y, p.x + pic->w, p.y + pic->h};
    if (p.type == PlacementType::Symbol) {
      const Symbol* child = lib.symbol(p.ref);
      if (!child || depth > 16) continue;
      part = drawn_box(lib, *child, depth + 1).moved(p.x, p.y);
    }
    if (part.empty()) continue;
    box = any ? box.united(part) : part;
    any = true;
  }
  return box;
}

// What a snack's button carries beside it on its list, each instance named
// after the snack: {snacks: game_stars} puts under each game button, side by
// side and centred, its best quiz's stars (bintangkuis_<snack>) and its best
// kitchen's (bintangmasak_<snack>); {snacks: cooked_marks} puts at each
// recipe button's top right corner, outside it, the mark of a snack cooked
// (dimasak_<snack>).
struct BesideButtons {
  const char* layer;
  const char* buttons;
  std::string_view suffix;  // of the buttons' names after the snack's: lumpia2
  bool below;  // else at the right of the top
  std::vector<std::pair<const char*, const char*>> rows;  // instance prefix, symbol
};
const BesideButtons kBesideButtons[] = {
    {"game_stars", "game_button", "2", true, {{"bintangkuis_", "bintang_kuis"}, {"bintangmasak_", "bintang_masak"}}},
    {"cooked_marks", "recipe_button", "", false, {{"dimasak_", "tanda_dimasak"}}},
};

void place_beside_buttons(const Context& cx, const BesideButtons& kind, const SourceLoc& at,
                          std::vector<Placement>& out) {
  // Whether they fit on the stage and clear of the list's other controls is
  // checked with the snacks' buttons (check_snack_buttons).
  auto buttons = cx.snack_buttons->find(kind.buttons);
  if (buttons == cx.snack_buttons->end() || !cx.lib)
    fail(at, std::string("this scene has no ") + kind.buttons + "s for {snacks: " + kind.layer + "}");
  constexpr double kGap = 12, kApart = 1;
  std::vector<shell::Rect> boxes;
  double width = -kGap;
  for (const auto& [prefix, symbol] : kind.rows) {
    const Symbol* s = cx.lib->symbol(symbol);
    if (!s) fail(at, std::string("no symbol named '") + symbol + "'");
    boxes.push_back(drawn_box(*cx.lib, *s));
    width += boxes.back().r - boxes.back().l + kGap;
  }
  for (const Placement& button : buttons->second) {
    const Symbol* face = cx.lib->symbol(button.ref);
    if (!face) fail(button.where, "no symbol named '" + button.ref + "'");
    const shell::Rect box = drawn_box(*cx.lib, *face).moved(button.x, button.y);
    const std::string snack = button.name.substr(0, button.name.size() - kind.suffix.size());
    double x = kind.below ? (box.l + box.r - width) / 2 : box.r + kApart;
    const double y = kind.below ? box.b + kApart : box.t;
    for (std::size_t i = 0; i < kind.rows.size(); ++i) {
      Placement p = button;
      p.type = PlacementType::Symbol;
      p.name = kind.rows[i].first + snack;
      p.ref = kind.rows[i].second;
      p.where = button.where;  // the snack's own: the checks of its buttons cover it
      p.x = x - boxes[i].l;
      p.y = y - boxes[i].t;
      p.w = p.h = 0;
      x += boxes[i].r - boxes[i].l + kGap;
      out.push_back(std::move(p));
    }
  }
}

// A snack's sticker in the sticker book: its dish in grey (frame 1) until it
// is cooked, then in colour (frame 2), with its name under it; `scale` 1 is
// a cell of 200 x 200.
Symbol sticker(const shell::Snack& snack, double scale) {
  Symbol s;
  s.name = "stiker_" + snack.name;
  s.frames = 2;
  s.stops = {1, 2};
  s.where = {snack.file, 1};
  for (int frame : {1, 2}) {
    Placement dish;
    dish.ref = "dish_" + snack.name + (frame == 1 ? "_abu" : "");
    dish.x = 8 * scale, dish.y = 8 * scale, dish.w = 184 * scale, dish.h = 138 * scale;
    dish.first = dish.last = frame;
    dish.where = s.where;
    s.placements.push_back(std::move(dish));
  }
  Placement name;
  name.type = PlacementType::Label;
  name.text = snack.title;
  name.x = 0, name.y = 148 * scale, name.w = 200 * scale, name.h = 46 * scale;
  name.style.size = 24 * scale;
  name.style.bold = true;
  name.first = 1, name.last = 2;
  name.where = s.where;
  s.placements.push_back(std::move(name));
  return s;
}

// {snacks: stickers, at: [X, Y], columns: N, step: [DX, DY], within: [W, H]}:
// each snack's sticker (stiker_<snack>) in the snacks' order, row by row from
// X, Y. More snacks than fit in W x H make every sticker smaller, with more
// to a row, so that a new snack always finds its place in the book.
void place_stickers(const Context& cx, const YamlNode& n, std::vector<Placement>& out) {
  if (!cx.lib || !cx.symbols) fail(loc(cx.file, n), "stickers stand on a scene");
  const auto [x, y] = as_pair(cx.file, n["at"], "at");
  const auto [dx, dy] = as_pair(cx.file, n["step"], "step");
  const auto [w, h] = as_pair(cx.file, n["within"], "within");
  int columns = as_int(cx.file, n["columns"], "columns");
  if (columns < 1 || dx <= 0 || dy <= 0) fail(loc(cx.file, n), "stickers need columns and a step above 0");
  const int count = int(cx.lib->snacks.size());
  double scale = 1;
  while (count > 0 && std::ceil(double(count) / columns) * dy * scale > h) {
    scale *= 0.9;
    columns = std::max(columns, int(w / (dx * scale)));
  }
  int i = 0;
  for (const shell::Snack& snack : cx.lib->snacks) {
    if (cx.lib->picture("dish_" + snack.name) && cx.lib->picture("dish_" + snack.name + "_abu"))
      (*cx.symbols)["stiker_" + snack.name] = sticker(snack, scale);
    Placement p;
    p.type = PlacementType::Symbol;
    p.name = p.ref = "stiker_" + snack.name;
    p.where = loc(cx.file, n);
    p.x = x + (i % columns) * dx * scale;
    p.y = y + (i / columns) * dy * scale;
    p.first = 1;
    p.last = cx.frames;
    if (const YamlNode span = n[cx.span_key]) read_span(cx, span, p);
    ++i;
    out.push_back(std::move(p));
  }
}

std::vector<Placement> read_layers(const Context& cx, const YamlNode& layers) {
  std::vector<Placement> out;
  if (!layers) return out;
  if (!layers.is_sequence()) fail(loc(cx.file, layers), "layers must be a list");
  for (const auto& n : layers.items()) {
    if (const YamlNode which = n["snacks"]; which && cx.snack_buttons) {
      if (which.scalar() == "stickers") {
        place_stickers(cx, n, out);
        continue;
      }
      if (n.pairs().size() != 1) fail(loc(cx.file, n), "{snacks: ...} stands alone in its layer");
      auto beside = std::find_if(std::begin(kBesideButtons), std::end(kBesideButtons),
                                 [&which](const BesideButtons& b) { return which.scalar() == b.layer; });
      if (beside != std::end(kBesideButtons)) {
        place_beside_buttons(cx, *beside, loc(cx.file, which), out);
        continue;
      }
      auto buttons = cx.snack_buttons->find(as_text(cx.file, which, "snacks"));
      if (buttons == cx.snack_buttons->end())
        fail(loc(cx.file, which), "this scene has no snack buttons named '" + which.scalar() + "'");
      out.insert(out.end(), buttons->second.begin(), buttons->second.end());
      continue;
    }
    Placement p = read_placement(cx, n);
    if (const YamlNode keys = n["keys"]) expand_keys(cx, p, keys, out);
    else out.push_back(std::move(p));
  }
  return out;
}

// ---- snacks, symbols and scenes ------------------------------------------

// "snacks/bolu/lesson.yaml" -> "bolu"; "" for a file outside the snacks' folders.
std::string snack_folder(const std::string& path) {
  constexpr std::string_view kRoot = "snacks/";
  if (!starts_with(path, kRoot)) return {};
  auto slash = path.find('/', kRoot.size());
  return slash == std::string::npos ? std::string() : path.substr(kRoot.size(), slash - kRoot.size());
}

// What a snack's folder holds besides its pictures: "snack.yaml",
// "kitchen.yaml", "recipe.yaml" (the recipe card generator's data), or a
// file of symbols or a scene.
std::string in_snack_folder(const std::string& path) {
  std::string folder = snack_folder(path);
  return folder.empty() ? std::string() : path.substr(7 + folder.size() + 1);
}

// A recipe viewer: a first frame left empty, then one frame per snack of
// the category, each showing that snack's card.
void add_recipe_cards(const std::string& file, const YamlNode& key, Symbol& s, const shell::Library& lib) {
  const std::string category = as_text(file, key, "recipe_cards");
  bool known = false;
  for (int c = 0; c < shell::kCategoryCount; ++c) known = known || shell::category_name(shell::Category(c)) == category;
  if (!known) fail(loc(file, key), "recipe_cards must be tepung, beras or umbi");
  s.frames = 1;
  for (const shell::Snack& snack : lib.snacks) {
    if (shell::category_name(snack.category) != category) continue;
    Placement p;
    p.type = PlacementType::Symbol;
    p.name = "kartu_" + snack.name;
    p.ref = snack.recipe.card;
    p.first = p.last = ++s.frames;
    p.where = {snack.file, snack.line};
    s.placements.push_back(std::move(p));
  }
}

void read_symbols(const SourceFile& f, shell::Library& lib) {
  YamlDocument doc(f.data);
  const YamlNode symbols = doc.root()["symbols"];
  if (!symbols || !symbols.is_map()) fail({f.path, 1}, "expected a map 'symbols:'");
  for (const auto& kv : symbols.pairs()) {
    Symbol s;
    s.name = kv.first.scalar();
    s.where = loc(f.path, kv.first);
    const YamlNode& n = kv.second;
    if (!n.is_map()) fail(s.where, "symbol '" + s.name + "' must be a map");
    for (const auto& key : n.pairs()) {
      std::string k = key.first.scalar();
      if (k != "type" && k != "class" && k != "frames" && k != "stops" && k != "layers" && k != "recipe_cards")
        fail(loc(f.path, key.first), "unknown key '" + k + "'");
    }
    if (n["class"]) {
      s.clip_class = as_text(f.path, n["class"], "class");
      auto known = [&s](const shell::ClipClass& c) { return s.clip_class == c.name; };
      if (std::none_of(std::begin(shell::kClipClasses), std::end(shell::kClipClasses), known))
        fail(loc(f.path, n["class"]), "no clip class named '" + s.clip_class + "'");
    }
    std::string type = n["type"] ? as_text(f.path, n["type"], "type") : "clip";
    if (type == "button") s.type = SymbolType::Button;
    else if (type == "clip") s.type = SymbolType::Clip;
    else fail(loc(f.path, n["type"]), "type must be button or clip");
    if (n["frames"]) s.frames = as_int(f.path, n["frames"], "frames");
    if (s.frames < 1) fail(s.where, "a symbol needs at least one frame");
    if (s.type == SymbolType::Button && s.frames != 1) fail(s.where, "a button has one frame");
    if (const YamlNode stops = n["stops"]) {
      if (!stops.is_sequence()) fail(loc(f.path, stops), "stops must be a list of frames");
      for (const auto& st : stops.items()) s.stops.push_back(as_int(f.path, st, "stops"));
    }
    if (const YamlNode cards = n["recipe_cards"]) {
      if (n["frames"] || n["layers"]) fail(loc(f.path, cards), "a viewer of recipe cards has no frames or layers of its own");
      add_recipe_cards(f.path, cards, s, lib);
    } else {
      s.placements = read_layers({f.path, "frames", s.frames, &lib}, n["layers"]);
    }
    if (lib.symbols.count(s.name)) fail(s.where, "symbol '" + s.name + "' is defined twice");
    lib.symbols.emplace(s.name, std::move(s));
  }
}

// The snacks' buttons by the scene they stand on and the key that places them.
using SnackButtons = std::map<std::string, std::map<std::string, std::vector<Placement>>>;

void read_scene(const SourceFile& f, shell::Library& lib, const SnackButtons& buttons, std::set<std::string>& seen) {
  YamlDocument yaml(f.data);
  YamlNode doc = yaml.root();
  SourceLoc at{f.path, 1};
  if (!doc["scene"]) fail(at, "expected 'scene:' with the scene's name");
  std::string name = as_text(f.path, doc["scene"], "scene");
  const shell::Scene* scene = lib.scenes.find(name);
  if (!scene) fail(loc(f.path, doc["scene"]), "no scene named '" + name + "' in the scene table");
  if (scene_file(name) != f.path) fail(at, "scene '" + name + "' belongs in " + scene_file(name));
  if (!seen.insert(name).second) fail(at, "scene '" + name + "' is given twice");
  Context cx{f.path, "screens", scene->screens, &lib};
  cx.symbols = &lib.symbols;
  auto own = buttons.find(name);
  static const std::map<std::string, std::vector<Placement>> kNone;
  cx.snack_buttons = own == buttons.end() ? &kNone : &own->second;
  for (Placement p : read_layers(cx, doc["layers"])) {
    // Scene-local screens become frames of the stage.
    p.first += scene->first_global - 1;
    p.last += scene->first_global - 1;
    lib.stage.placements.push_back(std::move(p));
  }
}

// Every snack's own file and its kitchen's table, paired by folder and put in
// the snacks' order; the scene table follows from them.
SnackButtons read_snacks(const std::vector<SourceFile>& files, shell::Library& lib) {
  std::map<std::string, SnackFile> snacks;
  for (const SourceFile& f : files) {
    const std::string folder = snack_folder(f.path), own = in_snack_folder(f.path);
    if (own == "snack.yaml") snacks.emplace(folder, read_snack_file(f.path, f.data, folder));
    if (own == "kitchen.yaml") {
      auto table = std::make_shared<shell::KitchenTable>(read_kitchen_table(f.path, f.data));
      if (table->snack != folder)
        fail(table->where, "the table of snacks/" + folder + " is for '" + table->snack + "'");
      lib.kitchens.emplace(folder, std::move(table));
    }
  }
  for (const auto& [folder, table] : lib.kitchens)
    if (!snacks.count(folder))
      fail(table->where, "a kitchen without its snack: snacks/" + folder + "/snack.yaml is missing");
  std::vector<SnackFile*> ordered;
  for (auto& [folder, f] : snacks) {
    auto kitchen = lib.kitchens.find(folder);
    if (kitchen == lib.kitchens.end())
      fail({f.snack.file, 1}, "a snack without its kitchen: snacks/" + folder + "/kitchen.yaml is missing");
    f.snack.steps = int(kitchen->second->steps.size());
    ordered.push_back(&f);
  }
  std::sort(ordered.begin(), ordered.end(), [](const SnackFile* a, const SnackFile* b) { return a->order < b->order; });
  // The orders number the quizzes (scorebox1 ...): 1, 2, 3 ... without a gap.
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (i > 0 && ordered[i]->order == ordered[i - 1]->order)
      fail(ordered[i]->order_at, "order " + std::to_string(ordered[i]->order) + " is " + ordered[i - 1]->snack.name +
                                     "'s too");
    if (ordered[i]->order != int(i) + 1)
      fail(ordered[i]->order_at, "the snacks' orders run 1, 2, 3 ... without a gap: expected " + std::to_string(i + 1));
  }
  SnackButtons buttons;
  for (SnackFile* f : ordered) {
    buttons["game"]["game_button"].push_back(f->game_button);
    buttons["resep"]["recipe_button"].push_back(f->recipe_button);
    lib.snacks.push_back(std::move(f->snack));
  }
  lib.scenes = shell::SceneTable(lib.snacks);
  return buttons;
}

// The snacks' buttons stand wholly on the stage, each clear of the others and
// of every other control of its list: a list too full for one more snack
// says so here rather than hiding a button under another.
void check_snack_buttons(const shell::Library& lib) {
  for (const char* scene : {"game", "resep"}) {
    const shell::Scene* s = lib.scenes.find(scene);
    for (int f = s->first_global; f < s->first_global + s->screens; ++f) {
      std::vector<const Placement*> controls;
      for (const Placement& p : lib.stage.placements)
        if (p.covers(f) && !p.name.empty() && p.type == PlacementType::Symbol) controls.push_back(&p);
      auto snacks_own = [](const Placement* p) { return p->where.file.starts_with("snacks/"); };
      for (std::size_t i = 0; i < controls.size(); ++i) {
        const Placement* a = controls[i];
        if (!snacks_own(a)) continue;  // a snack's button
        const shell::Rect box = drawn_box(lib, *lib.symbol(a->ref)).moved(a->x, a->y);
        if (box.l < 0 || box.t < 0 || box.r > shell::kStageUnitsWide || box.b > shell::kStageUnitsHigh)
          fail(a->where, a->name + " stands off the stage on " + shell::to_string(lib.scenes.address_of(f)));
        // Two snacks' buttons that meet: the later snack is the one without room.
        for (std::size_t j = 0; j < controls.size(); ++j) {
          const Placement* b = controls[j];
          if (j == i || (j > i && snacks_own(b))) continue;
          const shell::Rect other = drawn_box(lib, *lib.symbol(b->ref)).moved(b->x, b->y);
          if (box.l < other.r && other.l < box.r && box.t < other.b && other.t < box.b)
            fail(a->where, a->name + " overlaps " + b->name + " on " + shell::to_string(lib.scenes.address_of(f)) +
                               ": the list has no room for it there");
        }
      }
    }
  }
}

// Every reference resolves, names are unique on each frame, sizes are known.
void check(shell::Library& lib) {
  auto resolve = [&lib](Placement& p) {
    if (p.type == PlacementType::Symbol && !lib.symbol(p.ref))
      fail(p.where, "no symbol named '" + p.ref + "'");
    if (p.type == PlacementType::Picture) {
      const shell::Picture* pic = lib.picture(p.ref);
      if (!pic) fail(p.where, "no picture named '" + p.ref + "' (pictures/" + p.ref + ".svg)");
      if (p.w <= 0 || p.h <= 0) p.w = pic->w, p.h = pic->h;
    }
  };
  for (auto& [name, s] : lib.symbols) {
    for (Placement& p : s.placements) {
      resolve(p);
      if (p.type == PlacementType::Symbol && p.ref == name) fail(p.where, "a symbol cannot contain itself");
    }
    for (int st : s.stops)
      if (st < 1 || st > s.frames) fail(s.where, "stop on a frame the symbol does not have");
  }
  for (Placement& p : lib.stage.placements) resolve(p);
  // A name is unique on one screen (only the stage's direct layers are checked
  // here; the scripts' own checks cover what clips carry inside).
  for (int f = 1; f <= lib.stage.frames; ++f) {
    std::set<std::string> names;
    for (const Placement& p : lib.stage.placements)
      if (p.covers(f) && !p.name.empty() && !names.insert(p.name).second)
        fail(p.where, "name '" + p.name + "' is placed twice on " +
                          shell::to_string(lib.scenes.address_of(f)));
  }
  check_snack_buttons(lib);
}

}  // namespace

std::string scene_file(std::string_view scene) {
  constexpr std::string_view cooking = "masak ";
  if (scene.starts_with(cooking)) return "snacks/" + std::string(scene.substr(cooking.size())) + "/kitchen_scene.yaml";
  std::string f(scene);
  if (!shell::is_shell_scene(f)) return "snacks/" + f + "/lesson.yaml";
  return "scenes/" + f + ".yaml";
}

shell::Library load(const std::vector<SourceFile>& files) {
  shell::Library lib;
  std::set<std::string> scenes;
  auto each = [&files](auto&& wanted, auto&& read) {
    for (const SourceFile& f : files) {
      if (!wanted(f.path)) continue;
      try {
        read(f);
      } catch (const ArtworkError&) {
        throw;
      } catch (const std::runtime_error& e) {  // a YAML syntax error: "LINE: problem"
        throw ArtworkError(f.path + ":" + e.what());
      }
    }
  };
  // Shared files lie in pictures/, symbols/ and scenes/; a snack's own in
  // snacks/<snack>/: pictures/, its snack.yaml and kitchen.yaml, and files of
  // symbols or a scene.
  auto shared = [](std::string_view dir, std::string_view ext) {
    return [dir, ext](const std::string& p) { return starts_with(p, dir) && ends_with(p, ext); };
  };
  auto snack_pictures = [](const std::string& p) {
    return starts_with(in_snack_folder(p), "pictures/") && ends_with(p, ".svg");
  };
  // A snack's other YAML files say what they are by their first key.
  auto snack_data = [](const std::string& p) {
    std::string own = in_snack_folder(p);
    return ends_with(own, ".yaml") && own.find('/') == std::string::npos && own != "snack.yaml" &&
           own != "kitchen.yaml" && own != "recipe.yaml";
  };
  auto holds = [](std::string_view key) {
    return [key](const SourceFile& f) {
      YamlDocument doc(f.data);
      YamlNode root = doc.root();
      if (!root.is_map() || (!root["scene"] && !root["symbols"]))
        fail({f.path, 1}, "expected 'scene:' or 'symbols:' in a snack's own file");
      return bool(root[key]);
    };
  };
  auto either = [](auto a, auto b) { return [a, b](const std::string& p) { return a(p) || b(p); }; };
  each(either(shared("pictures/", ".svg"), snack_pictures), [&lib](const SourceFile& f) {
    shell::Picture pic = read_picture(f);
    if (!lib.pictures.emplace(pic.name, pic).second) fail({f.path, 1}, "picture '" + pic.name + "' is drawn twice");
  });
  SnackButtons buttons;
  try {
    buttons = read_snacks(files, lib);
  } catch (const ArtworkError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw ArtworkError(std::string("snacks/: ") + e.what());
  }
  lib.stage.name = "stage";
  lib.stage.frames = lib.scenes.screen_count();
  each(shared("symbols/", ".yaml"), [&lib](const SourceFile& f) { read_symbols(f, lib); });
  each(snack_data, [&](const SourceFile& f) {
    if (holds("symbols")(f)) read_symbols(f, lib);
  });
  each(shared("scenes/", ".yaml"), [&](const SourceFile& f) { read_scene(f, lib, buttons, scenes); });
  each(snack_data, [&](const SourceFile& f) {
    if (holds("scene")(f)) read_scene(f, lib, buttons, scenes);
  });
  for (const shell::Scene& s : lib.scenes.scenes())
    if (!scenes.count(s.name)) throw ArtworkError(scene_file(s.name) + ": missing (every scene needs its file)");
  each([](const std::string& p) { return p == kQuizFile; },
       [&lib](const SourceFile& f) { lib.quizzes = read_quiz_file(f.path, f.data); });
  // The catalogues: locale/<code>.mo, a code of letters (and "_", "-").
  each([](const std::string& p) { return starts_with(p, "locale/") && ends_with(p, ".mo"); },
       [&lib](const SourceFile& f) {
         std::string code = f.path.substr(7, f.path.size() - 10);
         bool good = !code.empty() && code != shell::kSourceLanguage;
         for (char c : code) good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
         if (!good) fail({f.path, 1}, "'" + code + "' is no language code for a catalogue");
         std::string why;
         std::optional<shell::Catalogue> c = shell::Catalogue::read_mo(f.data, why);
         if (!c) fail({f.path, 1}, "cannot be read: " + why);
         lib.languages.emplace(code, std::move(*c));
       });
  check(lib);
  return lib;
}

// The embedded files go through load() like any others, so all its checks run on each call.
shell::Library load_embedded() {
  std::vector<SourceFile> files;
  for (const EmbeddedFile& f : embedded_files()) files.push_back({std::string(f.path), f.data});
  return load(files);
}

}  // namespace artwork
