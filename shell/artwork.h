// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork model the engine plays: symbols (named timelines of frames),
// their placements, and the pictures they draw. Loaded from the scene data by
// artwork/loader; this header holds only the shapes, no parsing and no drawing.
#pragma once

#include <map>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language.h"
#include "shell/scene_table.h"
#include "shell/snacks.h"

namespace shell {

// The name of a scene file that entries were written in. Thousands of
// placements come from a few dozen files, so each name is kept once for the
// whole program and a FileName is a pointer to it: copying one allocates
// nothing, and two are the same name when they point at the same text.
// Names, once made, stay until the program ends; making one is safe from
// any thread.
class FileName {
 public:
  FileName() = default;  // no file: ""
  FileName(std::string_view name);
  FileName(const std::string& name) : FileName(std::string_view(name)) {}
  FileName(const char* name) : FileName(std::string_view(name)) {}

  const std::string& str() const;
  bool empty() const { return text_ == nullptr; }
  bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }
  bool operator==(const FileName& o) const { return text_ == o.text_; }

 private:
  const std::string* text_ = nullptr;  // null for ""
};
std::ostream& operator<<(std::ostream& out, const FileName& f);

// Where an entry of the scene data was written, for messages that point at it.
struct SourceLoc {
  FileName file;
  int line = 0;
  std::string str() const { return file.str() + ":" + std::to_string(line); }
  bool operator==(const SourceLoc&) const = default;
};

// What every ingredient quiz shares (lessons/quiz.yaml); each snack's
// answer key is its own (Snack::quiz).
struct Quizzes {
  // How far the won screen moves the quiz's score box: right, down.
  double won_score_dx = 0, won_score_dy = 0;
  bool operator==(const Quizzes&) const = default;
};

struct Rect {
  double l = 0, t = 0, r = 0, b = 0;
  bool empty() const { return r <= l || b <= t; }
  bool contains(double x, double y) const { return x >= l && x < r && y >= t && y < b; }
  Rect moved(double dx, double dy) const { return {l + dx, t + dy, r + dx, b + dy}; }
  Rect united(const Rect& o) const;
};

enum class Align { Left, Center, Right };

struct TextStyle {
  double size = 24;
  bool bold = false;
  std::string color = "#4A2C17";
  Align align = Align::Center;
  bool operator==(const TextStyle&) const = default;
};

enum class PlacementType {
  Symbol,   // an instance of a library symbol: a control or a clip
  Picture,  // an SVG picture, drawn with its top-left corner at x, y
  Label,    // static text in the box x, y, w, h
  TextBox,  // text that actions can replace, in the box x, y, w, h
};

// One child of a timeline, continuing over the frames first..last.
struct Placement {
  PlacementType type = PlacementType::Picture;
  std::string name;  // instance name; empty for pure decoration
  std::string ref;   // symbol or picture name
  std::string text;  // labels and text boxes
  double x = 0, y = 0;
  double w = 0, h = 0;  // picture's drawn size; text box
  int first = 1, last = 1;
  double opacity = 1;  // 0 (clear) to 1 (solid), for the whole placement
  double rotation = 0;  // pictures: degrees clockwise about the centre of x, y, w, h
  // A keyed picture that scales is one placement per frame at many sizes; they
  // all name the one size to rasterise it at (the largest), so the frames share
  // a texture that the renderer scales down. 0: rasterise at w, h.
  double raster_w = 0, raster_h = 0;
  TextStyle style;
  // A piece of decoration that follows a named element of its screen: drawn
  // only while that element is shown (`with`), or only while it is hidden
  // (`without`, with_hidden). Empty: drawn as the timeline says.
  std::string with;
  bool with_hidden = false;
  SourceLoc where;

  bool covers(int frame) const { return frame >= first && frame <= last; }
  bool operator==(const Placement&) const = default;
};

enum class SymbolType { Button, Clip };

// The clips whose own frames reveal a next arrow, known to the cooking games
// by class; any number of drawings may share one class. A mixing clip rests
// on each of its frames and plays its stirring child on frames 2 to 6; the
// others run on their own from frame 2. Every class rests on frame 1.
struct ClipClass {
  const char* name;
  const char* stirring;  // mixing clips: the child whose animation plays on each stroke
  int reveal_frame;      // the frame that shows the arrow
  const char* arrow;
  bool stops_there;      // a plate or finishing clip comes to rest on that frame
};
inline constexpr ClipClass kClipClasses[] = {
    {"adonan_230", "adonputer1", 6, "p4", true},
    {"adonandawtbelum_269", "adukan", 6, "p4", true},
    {"adonancopy3_284", "adonputer1", 6, "p8", true},
    {"pisaulandepcopy_299", nullptr, 6, "p3", false},
    {"pisaulandepcopy2_304", nullptr, 6, "p6", false},
    {"Symbol7_286", nullptr, 27, "p10", true},
    {"Symbol8_288", nullptr, 20, "p11", true},
};

struct Symbol {
  std::string name;
  std::string clip_class;  // one of kClipClasses, or empty
  SymbolType type = SymbolType::Clip;
  int frames = 1;
  std::vector<Placement> placements;  // bottom to top
  std::vector<int> stops;             // frames on which the clip comes to rest by itself
  SourceLoc where;

  bool stops_on(int frame) const;
  // Frame actions follow the class; a symbol without one answers to its name.
  const std::string& behaviour() const { return clip_class.empty() ? name : clip_class; }
  bool operator==(const Symbol&) const = default;
};

struct Picture {
  std::string name;
  std::string file;  // path under assets/, e.g. "pictures/title_sky.svg"
  double w = 0, h = 0;
  bool operator==(const Picture&) const = default;
};

struct KitchenTable;

struct Library {
  std::map<std::string, Symbol, std::less<>> symbols;
  std::map<std::string, Picture, std::less<>> pictures;
  // The snacks in the timeline's order, one per folder snacks/<snack>/, and
  // the scene table made from them.
  std::vector<Snack> snacks;
  SceneTable scenes;
  Symbol stage;  // the root timeline: one frame per screen
  // The cooking games' tables, by snack (snacks/<snack>/kitchen.yaml).
  std::map<std::string, std::shared_ptr<const KitchenTable>, std::less<>> kitchens;

  const Symbol* symbol(std::string_view name) const;
  const Picture* picture(std::string_view name) const;
  // The snack of that name and its index in the timeline's order, or nothing.
  const Snack* snack(std::string_view name) const;
  int snack_index(std::string_view name) const;  // -1 for none

  Quizzes quizzes;  // the ingredient quizzes' answer keys
  // The languages besides Indonesian, by code: each one's catalogue
  // (locale/<code>.mo, compiled from po/<code>.po by the build).
  std::map<std::string, Catalogue, std::less<>> languages;
};

}  // namespace shell
