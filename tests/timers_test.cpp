// SPDX-License-Identifier: GPL-3.0-or-later
// Repeating timers and the order of events on the one thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event_clock.h"
#include "platform/headless.h"
#include "tests/play.h"

namespace {

// Repeats a 1000 ms countdown and notes the clock at each tick, so the expected times pin both the
// starting point and the period.
TEST(Timers, TickEveryPeriodFromCreationUntilStopped) {
  play::Session game;
  auto& headless = game.driver.platform();
  shell::Timers& timers = game.driver.game().timers();
  // Moving off zero first tells the two possible starting points apart: ticks counted from clock
  // zero would come at 1000, 2000 and 3000 instead of 1300, 2300 and 3300.
  headless.advance(300);
  std::vector<long long> at;
  shell::RepeatingTimer countdown;
  // The clock is read inside the callback, so it must already stand at the tick's own time; were
  // it moved straight to the end of the advance, all three entries would read 3300.
  countdown.start(timers, 1000, [&] { at.push_back(headless.now()); });
  headless.advance(3000);
  EXPECT_EQ(at, (std::vector<long long>{1300, 2300, 3300}));
  countdown.stop(timers);
  EXPECT_FALSE(countdown.running(timers));
  // Five more periods pass, enough for ticks at 4300 to 8300 if the stop had not held.
  headless.advance(5000);
  EXPECT_EQ(at.size(), 3u) << "no tick reaches a stopped countdown";
}

TEST(Timers, TickThatStopsItsOwnTimerIsTheLast) {
  play::Session game;
  shell::Timers& timers = game.driver.game().timers();
  shell::RepeatingTimer countdown;
  int ticks = 0;
  countdown.start(timers, 1000, [&] {
    // The stop comes from within the timer's own callback, so the timer must bear being removed
    // while it is being delivered. Ten periods fit in the advance, yet the count stays at 2.
    if (++ticks == 2) countdown.stop(timers);
  });
  game.driver.platform().advance(10000);
  EXPECT_EQ(ticks, 2);
}

TEST(Timers, StartingAFieldAgainReplacesItsCountdown) {
  play::Session game;
  shell::Timers& timers = game.driver.game().timers();
  shell::RepeatingTimer countdown;
  int old_ticks = 0, new_ticks = 0;
  countdown.start(timers, 1000, [&] { ++old_ticks; });
  game.driver.platform().advance(500);
  countdown.start(timers, 1000, [&] { ++new_ticks; });
  // The clock goes from 500 to 1500. The old countdown would have ticked at 1000, inside this
  // stretch, while the new one, counted from 500, is due exactly at its end.
  game.driver.platform().advance(1000);
  EXPECT_EQ(old_ticks, 0);
  EXPECT_EQ(new_ticks, 1);
}

TEST(EventClock, AtOneInstantCountdownThenSoundEndThenFrame) {
  platform::EventClock clock(40);
  // The sound end is added before the timer, so the order expected at 80 can only come from the
  // kinds, not from who was scheduled first.
  clock.add_sound_end(7, 80);
  int timer = clock.add_timer(40);
  std::vector<std::string> order;
  while (auto due = clock.next_due(80)) {
    clock.consume(*due);
    std::string kind = due->kind == platform::EventClock::Kind::Timer      ? "timer"
                       : due->kind == platform::EventClock::Kind::SoundEnd ? "sound"
                                                                           : "frame";
    order.push_back(kind + "@" + std::to_string(due->at));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"timer@40", "frame@40", "timer@80", "sound@80", "frame@80"}));
  clock.remove_timer(timer);
  // The next frame is due at 120, so 119 is the last instant with nothing to deliver. Asking ahead
  // must not move time: the clock still stands at the last consumed event, 80.
  EXPECT_EQ(clock.next_due(119), std::nullopt);
  EXPECT_EQ(clock.now(), 80);
}

TEST(EventClock, SameKindAtOneInstantComeInTheOrderTheyWereScheduled) {
  platform::EventClock clock(40);
  int a = clock.add_timer(1000);
  clock.advance_to(500);
  int b = clock.add_timer(500);  // also due at 1000, scheduled later
  std::vector<int> order;
  while (auto due = clock.next_due(1000)) {
    clock.consume(*due);
    // Frames fall due in the same loop and are consumed too, but only timer ids matter here.
    if (due->kind == platform::EventClock::Kind::Timer) order.push_back(due->id);
  }
  EXPECT_EQ(order, (std::vector<int>{a, b}));
}

// A window that holds its ticks back sleeps until the next countdown tick
// or sound end; delivering everything due by then gives the ticks held back
// in the very order that delivering them one by one would have.
TEST(EventClock, TicksHeldBackComeInTheirOrderBeforeTheEventWokenFor) {
  auto name = [](const platform::EventClock::Due& d) {
    return std::to_string(int(d.kind)) + "/" + std::to_string(d.id) + "@" + std::to_string(d.at);
  };
  auto scheduled = [] {
    platform::EventClock clock(40);
    clock.add_timer(130);
    clock.add_sound_end(3, 300);
    return clock;
  };
  std::vector<std::string> one_by_one;
  {
    platform::EventClock clock = scheduled();
    while (auto due = clock.next_due(400)) {
      clock.consume(*due);
      one_by_one.push_back(name(*due));
    }
  }
  std::vector<std::string> held;
  std::vector<long long> wakes;
  platform::EventClock clock = scheduled();
  // Passing false leaves frames out of the answer. The wake is only looked at, not consumed: the
  // inner loop takes it together with the frames before it. For the first wake, at 130, that is
  // the frames at 40, 80 and 120, then the timer.
  while (auto wake = clock.next_due(400, false)) {
    EXPECT_NE(platform::EventClock::Kind::Frame, wake->kind);
    wakes.push_back(wake->at);
    while (auto due = clock.next_due(wake->at)) {
      clock.consume(*due);
      held.push_back(name(*due));
    }
  }
  // The last wake is at 390, so the frame at 400 is still waiting and must be collected before the
  // two lists can be equal.
  while (auto due = clock.next_due(400)) {
    clock.consume(*due);
    held.push_back(name(*due));
  }
  EXPECT_EQ(wakes, (std::vector<long long>{130, 260, 300, 390}));
  EXPECT_EQ(held, one_by_one);
}

}  // namespace
