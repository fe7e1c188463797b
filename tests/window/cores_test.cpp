// SPDX-License-Identifier: GPL-3.0-or-later
// Work is split for the cores the program may run on, not for all the
// machine has: pinned to one core (taskset, a container's share), it sees one.
#include <gtest/gtest.h>

#include <sched.h>

#include "platform/cores.h"

namespace {

TEST(Cores, AProgramPinnedToOneCoreSeesOne) {
  cpu_set_t all;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof all, &all));
  const int allowed = CPU_COUNT(&all);
  EXPECT_EQ(unsigned(allowed), platform::usable_cores());
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  EXPECT_EQ(1u, platform::usable_cores());
  ASSERT_EQ(0, sched_setaffinity(0, sizeof all, &all));
  EXPECT_EQ(unsigned(allowed), platform::usable_cores());
}

}  // namespace
