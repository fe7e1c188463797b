// SPDX-License-Identifier: GPL-3.0-or-later
// The cores this program may run on: those it is allowed (a program pinned
// with taskset, or a container given one core, has that one), not all the
// machine has, so that work is never split for cores that cannot run it.
#pragma once

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace platform {

inline unsigned usable_cores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
