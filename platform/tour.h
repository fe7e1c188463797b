// SPDX-License-Identifier: GPL-3.0-or-later
// A measuring tour through the game's window, for the benchmark: the steps
// named in DAPUR_TOUR, one after another at a steady pace, as a child who
// reads each screen before tapping on. Steps are separated by ';':
//   menu/1            go straight to that screen (as the driver's goto)
//   1920x1080         give the window that size
//   tap NAME          press and release at the centre of a shown element
//   press NAME        press there and hold
//   release           lift the pointer where it was pressed
//   wait MS           the pause before the next step, in place of kStepMs
//   redraw            paint the whole window again, as an expose asks
//   every MS          every screen of the game by its address, in order,
//                     MS apart (a fast tour, for the memory it peaks at)
//   quit              end the game; otherwise it stays on the last step
// "1920x1080; tap pilihgame; press tepung2; wait 100; release; quit"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TourStep {
  enum class Kind { Screen, Size, Tap, Press, Release, Wait, Redraw, Every, Quit } kind = Kind::Screen;
  std::string scene;    // Screen
  int number = 0;       // Screen
  int w = 0, h = 0;     // Size
  std::string control;  // Tap, Press
  int ms = 0;           // Wait, Every
};

// The steps of a tour; nothing when a step is unreadable.
std::optional<std::vector<TourStep>> parse_tour(std::string_view text);

// A step as written in a tour ("tap bolu2", "masak lumpia/3").
std::string to_string(const TourStep& step);

class Tour {
 public:
  // Long enough for the workers to make the pictures of the screens ahead
  // at full HD before the next tap, as a child's reading time would be.
  static constexpr long long kStepMs = 600;

  explicit Tour(std::vector<TourStep> steps);
  bool active() const { return next_ < steps_.size(); }
  // The step that falls due at `now` ms (the clock of the caller), if any.
  // Waits are never handed out: they only set the pause before the next.
  const TourStep* poll(long long now);
  long long ms_until_due(long long now) const;  // -1: nothing more
  // Puts steps before the next one, the first of them due at once (what a
  // step such as `every` stands for, once the game knows its screens).
  // Invalidates the step that poll() handed out.
  void insert_next(std::vector<TourStep> steps);

 private:
  void take_waits();
  std::vector<TourStep> steps_;
  size_t next_ = 0;
  long long last_step_ = -1;  // when the last step was taken (or the tour began)
  long long pause_ = 0;       // from the last step to the next: the first at once
};

}  // namespace platform
