// SPDX-License-Identifier: GPL-3.0-or-later
// The order of timed events on the one thread: frame ticks every 40 ms from
// the start, repeating countdown timers from their creation, and (for the
// headless twin) the ends of virtual sounds. Events due at the same instant
// come countdown ticks first, then sound ends, then the frame tick; among
// equals, the one scheduled first. Time is whatever the owner says it is:
// the driver's virtual clock or the window's real one.
#pragma once

#include <map>
#include <optional>

namespace platform {

class EventClock {
 public:
  using Ms = long long;
  enum class Kind { Timer = 0, SoundEnd = 1, Frame = 2 };
  struct Due {
    Ms at;
    Kind kind;
    int id;  // timer or playback id; 0 for the frame tick
  };

  explicit EventClock(int frame_ms) : frame_ms_(frame_ms), next_frame_(frame_ms) {}

  Ms now() const { return now_; }

  int add_timer(int period_ms);
  void remove_timer(int id);
  void add_sound_end(int playback, Ms length_ms);
  void remove_all_sound_ends() { sound_ends_.clear(); }
  void remove_sound_end(int playback) { sound_ends_.erase(playback); }

  // The earliest event due at or before `until`, if any; without frame
  // ticks, the earliest countdown tick or sound end.
  std::optional<Due> next_due(Ms until, bool frames = true) const;
  // Moves the clock to the event and schedules its successor (timers and
  // frame ticks repeat; a sound ends once).
  void consume(const Due& due);
  // Moves the clock forward to `t` with nothing due on the way.
  void advance_to(Ms t) {
    if (t > now_) now_ = t;
  }
  // Skips frame ticks that fell behind (a stalled window), keeping the grid.
  void skip_frames_before(Ms t);

  // A real clock's catching up to `now`: after a stall of more than a second
  // (a suspended process, a blocked window, a hidden tab) the missed frames
  // are dropped rather than played in a burst, while countdowns keep every
  // tick; then every event due is handed to `deliver`, in order, while
  // `going()` holds (the game may end on the way).
  template <class Deliver, class Going>
  void catch_up(Ms now, Deliver&& deliver, Going&& going) {
    if (now - now_ > 1000) skip_frames_before(now);
    while (going()) {
      auto due = next_due(now);
      if (!due) break;
      consume(*due);
      deliver(*due);
    }
    if (going()) advance_to(now);
  }

 private:
  struct Timer {
    int period;
    Ms next;
    long seq;
  };
  struct SoundEnd {
    Ms at;
    long seq;
  };
  int frame_ms_;
  Ms next_frame_;
  Ms now_ = 0;
  long seq_ = 0;
  int next_timer_id_ = 1;
  std::map<int, Timer> timers_;
  std::map<int, SoundEnd> sound_ends_;
};

}  // namespace platform
