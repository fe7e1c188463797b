// The artwork model the engine plays: symbols (named timelines of frames),
// their placements, and the pictures they draw. Loaded from the scene data by
// artwork/loader; this header holds only the shapes, no parsing and no drawing.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace shell {

// Where an entry of the scene data was written, for messages that point at it.
struct SourceLoc {
  std::string file;
  int line = 0;
  std::string str() const { return file + ":" + std::to_string(line); }
};

// One ingredient quiz's answer key (lessons/answer_keys.yaml): the cards that
// are the snack's ingredients, in check-mark order (the first one taken shows
// cek1), and the cards that are not.
struct QuizKey {
  std::vector<std::string> correct;
  std::vector<std::string> distractors;
  SourceLoc where;
};

struct Quizzes {
  std::map<std::string, QuizKey, std::less<>> keys;  // by snack scene
  // How far the won screen moves the quiz's score box: right, down.
  double won_score_dx = 0, won_score_dy = 0;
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
  TextStyle style;
  SourceLoc where;

  bool covers(int frame) const { return frame >= first && frame <= last; }
};

enum class SymbolType { Button, Clip };

struct Symbol {
  std::string name;
  SymbolType type = SymbolType::Clip;
  int frames = 1;
  std::vector<Placement> placements;  // bottom to top
  std::vector<int> stops;             // frames on which the clip comes to rest by itself
  SourceLoc where;

  bool stops_on(int frame) const;
};

struct Picture {
  std::string name;
  std::string file;  // path under assets/, e.g. "pictures/title_sky.svg"
  double w = 0, h = 0;
};

struct Library {
  std::map<std::string, Symbol, std::less<>> symbols;
  std::map<std::string, Picture, std::less<>> pictures;
  Symbol stage;  // the root timeline: one frame per screen

  const Symbol* symbol(std::string_view name) const;
  const Picture* picture(std::string_view name) const;

  Quizzes quizzes;  // the ingredient quizzes' answer keys
};

}  // namespace shell
