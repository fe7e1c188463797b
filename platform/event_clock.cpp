// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/event_clock.h"

#include <tuple>

namespace platform {

int EventClock::add_timer(int period_ms) {
  // A period of 0 would leave the timer due at the same instant for ever, and a loop delivering
  // everything due would not end.
  if (period_ms < 1) period_ms = 1;
  int id = next_timer_id_++;
  timers_[id] = {period_ms, now_ + period_ms, seq_++};
  return id;
}

void EventClock::remove_timer(int id) { timers_.erase(id); }

void EventClock::add_sound_end(int playback, Ms length_ms) {
  sound_ends_[playback] = {now_ + (length_ms < 1 ? 1 : length_ms), seq_++};
}

std::optional<EventClock::Due> EventClock::next_due(Ms until, bool frames) const {
  std::optional<Due> best;
  long best_seq = 0;
  auto consider = [&](Ms at, Kind kind, int id, long seq) {
    if (at > until) return;
    if (!best || std::tie(at, kind, seq) < std::tie(best->at, best->kind, best_seq)) {
      best = Due{at, kind, id};
      best_seq = seq;
    }
  };
  for (const auto& [id, t] : timers_) consider(t.next, Kind::Timer, id, t.seq);
  for (const auto& [id, s] : sound_ends_) consider(s.at, Kind::SoundEnd, id, s.seq);
  if (frames) consider(next_frame_, Kind::Frame, 0, 0);
  return best;
}

void EventClock::consume(const Due& due) {
  advance_to(due.at);
  switch (due.kind) {
    case Kind::Timer:
      if (auto it = timers_.find(due.id); it != timers_.end()) {
        // Counted from the tick's due time, not from now, so late delivery adds no drift; the
        // fresh seq puts it behind events of its kind scheduled earlier for the same instant.
        it->second.next += it->second.period;
        it->second.seq = seq_++;
      }
      break;
    case Kind::SoundEnd: sound_ends_.erase(due.id); break;
    case Kind::Frame: next_frame_ += frame_ms_; break;
  }
}

// Stops at the last frame time not after `t`, so one frame is still due: with 40 ms frames,
// next_frame_ at 80 and `t` at 1210, it ends at 1200.
void EventClock::skip_frames_before(Ms t) {
  while (next_frame_ + frame_ms_ <= t) next_frame_ += frame_ms_;
}

}  // namespace platform
