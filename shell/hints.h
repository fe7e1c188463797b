// SPDX-License-Identifier: GPL-3.0-or-later
// The hint pointer for a child who is stuck: on a screen that has one (the
// element `petunjuk`), after kHintTicks ticks without an action it moves to
// the next thing to do and shows, and the next action hides it again. It is
// only a look: it takes no taps, plays no sound and changes nothing of the
// game. What the next thing to do is, each screen's scripts say.
#pragma once

#include <functional>
#include <map>
#include <string_view>

namespace shell {

class Element;
class Stage;

inline constexpr std::string_view kHintPointer = "petunjuk";

class Hints {
 public:
  static constexpr int kHintTicks = 200;  // 8 s at 25 ticks a second
  // Where to point: the control, and the pointer's frame (1 a tap, 2 a drag).
  struct Pointing {
    Element* at = nullptr;
    int frame = 1;
  };
  using Finder = std::function<Pointing()>;

  explicit Hints(Stage& stage);
  // The screen (global number) points at what `next` finds.
  void add_screen(int global, Finder next);
  void tick();  // after the stage's own tick
  // After a tap or a key: an action hides the pointer at once.
  void noticed();

 private:
  void hide();
  Stage& stage_;
  std::map<int, Finder> screens_;
  unsigned long entries_ = 0, actions_ = 0;
  int idle_ticks_ = 0;
  static constexpr unsigned long kNever = ~0ul;
  unsigned long pointed_at_ = kNever;  // the stage's revision when the pointer was last placed
};

}  // namespace shell
