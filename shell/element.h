// SPDX-License-Identifier: GPL-3.0-or-later
// A live instance on the stage: a control, a clip, a text box, or a piece of
// decoration (picture, static text). Elements are created and changed only by
// the Stage, which keeps the rules of the timeline; everyone else reads them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/artwork.h"

namespace shell {

enum class Kind { Control, Clip, Text, Picture, Label };
enum class Event { Click, Press, Release };

const char* kind_name(Kind k);  // "control", "clip", "text", "picture", "label"

// Something a binding, a watcher or a timer runs. The id tells two actions
// apart: binding the same id to the same element and event again keeps one.
struct Action {
  std::string id;
  std::function<void()> run;
};

struct Binding {
  Event event;
  Action action;
};

class Element {
 public:
  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  bool visible() const { return visible_; }
  double x() const { return x_; }
  double y() const { return y_; }
  int frame() const { return frame_; }
  bool playing() const { return playing_; }
  const std::string& text() const { return text_; }  // labels and text boxes
  bool alive() const { return alive_; }
  Element* parent() const { return parent_; }
  const Placement& placement() const { return *placement_; }
  const Symbol* symbol() const { return symbol_; }  // controls and clips
  const std::vector<std::shared_ptr<Element>>& children() const { return children_; }
  const std::vector<Binding>& bindings() const { return bindings_; }

  int frame_count() const { return symbol_ ? symbol_->frames : 0; }
  // Named controls, clips and text boxes are the elements that scripts address.
  bool addressable() const {
    return !name_.empty() && (kind_ == Kind::Control || kind_ == Kind::Clip || kind_ == Kind::Text);
  }
  bool has_binding(Event e) const;

 private:
  friend class Stage;

  std::string name_;
  Kind kind_ = Kind::Picture;
  const Placement* placement_ = nullptr;
  const Symbol* symbol_ = nullptr;
  bool visible_ = true;
  double x_ = 0, y_ = 0;
  int frame_ = 1;
  bool playing_ = false;
  std::string text_;  // labels and text boxes, in the language shown
  bool artwork_text_ = false;  // the artwork's words, not yet a script's
  bool alive_ = true;
  bool taps_through_ = false;  // its name is one the stage lets taps through
  // Its content box as last worked out (Stage::content_box), while still true.
  mutable bool box_known_ = false;
  mutable Rect box_;
  Element* parent_ = nullptr;
  std::vector<std::shared_ptr<Element>> children_;
  std::vector<Binding> bindings_;
};

}  // namespace shell
