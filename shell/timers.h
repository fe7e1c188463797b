// SPDX-License-Identifier: GPL-3.0-or-later
// Repeating timers for the games' countdowns: a timer ticks every period with
// no end count until it is stopped; stopping detaches its tick action, so no
// later tick reaches the game. A stopped timer is never resumed.
#pragma once

#include <functional>
#include <map>

#include "shell/platform.h"

namespace shell {

class Timers {
 public:
  explicit Timers(Platform& platform) : platform_(platform) {}

  TimerId start(int period_ms, std::function<void()> tick);
  void stop(TimerId id);
  bool running(TimerId id) const { return ticks_.count(id) > 0; }
  void tick(TimerId id);  // from the platform

 private:
  Platform& platform_;
  std::map<TimerId, std::function<void()>> ticks_;
};

// A game's countdown field: holds the timer it created last.
class RepeatingTimer {
 public:
  void start(Timers& timers, int period_ms, std::function<void()> tick) {
    stop(timers);  // one countdown per field
    id_ = timers.start(period_ms, std::move(tick));
  }
  void stop(Timers& timers) {
    if (id_ != 0) timers.stop(id_);
    id_ = 0;
  }
  bool running(const Timers& timers) const { return id_ != 0 && timers.running(id_); }

 private:
  TimerId id_ = 0;
};

}  // namespace shell
