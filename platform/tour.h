// A measuring tour through the game's window, for the benchmark: the
// screens (and window sizes) named in DAPUR_TOUR, one after another at a
// steady pace, each drawn once as it comes (cold) and once more, whole,
// half a step later (warm). "quit" ends the game; otherwise it stays on the
// last step. Steps are separated by ';': "1920x1080;menu/1;masak lumpia/3".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TourStep {
  enum class Kind { Screen, Size, Quit } kind = Kind::Screen;
  std::string scene;  // Screen
  int number = 0;
  int w = 0, h = 0;  // Size
};

// The steps of a tour; nothing when a step is unreadable.
std::optional<std::vector<TourStep>> parse_tour(std::string_view text);

class Tour {
 public:
  static constexpr long long kStepMs = 600;

  explicit Tour(std::vector<TourStep> steps) : steps_(std::move(steps)) {}
  bool active() const { return next_ < steps_.size() || redraw_due_; }
  // What falls due at `now` ms (the clock of the caller), at most one thing:
  // a step to take, or (null step) a whole redraw to make.
  struct Due {
    const TourStep* step = nullptr;
    bool redraw = false;
  };
  Due poll(long long now);
  long long ms_until_due(long long now) const;  // -1: nothing more

 private:
  std::vector<TourStep> steps_;
  size_t next_ = 0;
  long long start_ = -1, last_step_ = 0;
  bool redraw_due_ = false;
};

}  // namespace platform
