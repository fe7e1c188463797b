// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/timers.h"

namespace shell {

TimerId Timers::start(int period_ms, std::function<void()> tick) {
  TimerId id = platform_.start_timer(period_ms);
  if (id != 0) ticks_[id] = std::move(tick);
  return id;
}

void Timers::stop(TimerId id) {
  if (ticks_.erase(id) > 0) platform_.stop_timer(id);
}

void Timers::tick(TimerId id) {
  auto it = ticks_.find(id);
  if (it == ticks_.end()) return;  // detached: the tick reaches nobody
  auto tick = it->second;          // the tick may stop its own timer
  tick();
}

}  // namespace shell
