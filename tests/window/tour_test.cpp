// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's tour: its steps as written, and the order in which it
// takes them on a clock that the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tour.h"

namespace {

using platform::Tour;
using platform::TourStep;

// Writes a step as short text so that the tests can compare whole lists and a failure prints
// readably. An argument follows a colon where the tour's own text has a space: "wait 150" is read
// into a step and comes back as "wait:150".
std::string describe(const TourStep& s) {
  switch (s.kind) {
    case TourStep::Kind::Quit: return "quit";
    case TourStep::Kind::Size: return std::to_string(s.w) + "x" + std::to_string(s.h);
    case TourStep::Kind::Screen: return s.scene + "/" + std::to_string(s.number);
    case TourStep::Kind::Tap: return "tap:" + s.control;
    case TourStep::Kind::Press: return "press:" + s.control;
    case TourStep::Kind::Release: return "release";
    case TourStep::Kind::Wait: return "wait:" + std::to_string(s.ms);
    case TourStep::Kind::Redraw: return "redraw";
    case TourStep::Kind::Every: return "every:" + std::to_string(s.ms);
  }
  // Reached only by a kind outside the cases above; the switch has no default, so a compiler that
  // warns about unhandled enumerators can point out a new one.
  return "?";
}

// Spaces around a step and empty steps between semicolons are dropped, and an empty text is a
// readable tour of no steps. One unreadable step refuses the text. The steps of a refused case
// stay empty and are not compared.
TEST(Tour, ReadsItsStepsAndRefusesWhatItCannotRead) {
  struct Case {
    const char* text;
    bool readable;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"menu/1", true, {"menu/1"}},
      {"1920x1080; masak lumpia/3 ;quit", true, {"1920x1080", "masak lumpia/3", "quit"}},
      {";;menu/2;", true, {"menu/2"}},
      {"", true, {}},
      {"menu", false, {}},
      {"menu/x", false, {}},
      {"menu/0", false, {}},
      {"/3", false, {}},
      {"1920x", false, {}},
      {"0x720", false, {}},
      {"tap pilihgame; press  bolu2 ;release;wait 150;redraw",
       true,
       {"tap:pilihgame", "press:bolu2", "release", "wait:150", "redraw"}},
      {"tap", false, {}},
      {"tap two words", false, {}},
      {"press", false, {}},
      {"release now", false, {}},
      {"wait", false, {}},
      {"wait 0", false, {}},
      {"wait -5", false, {}},
      {"wait 1s", false, {}},
      {"redraw all", false, {}},
      {"tapping", false, {}},
      {"1920x1080; every 80; quit", true, {"1920x1080", "every:80", "quit"}},
      {"every", false, {}},
      {"every 0", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto steps = platform::parse_tour(c.text);
    // Must hold before the steps are dereferenced below; a mismatch ends the whole test, with the
    // text shown by the trace.
    ASSERT_EQ(steps.has_value(), c.readable);
    if (!steps) continue;
    std::vector<std::string> got;
    for (const TourStep& s : *steps) got.push_back(describe(s));
    EXPECT_EQ(got, c.steps);
  }
}

// Each step a pace after the one before, the first at once; waits set the
// pause before the step after them and are never handed out.
TEST(Tour, TakesOneStepAPaceApartOrAfterTheWaitsBeforeIt) {
  // The two waits before the release add up to 120 ms and replace the usual pace instead of adding
  // to it. The last wait has no step after it, so it must simply run out.
  Tour tour(*platform::parse_tour("wait 50; menu/2; press bolu2; wait 100; wait 20; release; tap x; wait 30"));
  std::vector<std::string> seen;
  // The clock moves in tens, so the exact times expected below need kStepMs to be a multiple of
  // 10.
  for (long long now = 1000; now < 1000 + 5 * Tour::kStepMs; now += 10) {
    if (const TourStep* step = tour.poll(now)) seen.push_back(std::to_string(now - 1000) + " " + describe(*step));
    if (tour.active()) {
      // Asked only while the tour is active, since a finished one answers -1.
      EXPECT_GE(tour.ms_until_due(now), 0);
    }
  }
  const long long press = 50 + Tour::kStepMs, release = press + 120;
  EXPECT_EQ(seen, (std::vector<std::string>{"50 menu/2", std::to_string(press) + " press:bolu2",
                                            std::to_string(release) + " release",
                                            std::to_string(release + Tour::kStepMs) + " tap:x"}));
  EXPECT_FALSE(tour.active());
  EXPECT_EQ(tour.ms_until_due(9000), -1);
}

// The first poll at 1000 hands out menu/1, and the wait makes menu/2 due at 1300. At 1250 that
// leaves 50; at 1400, 100 ms late, the answer is 0 and not negative. Once the last step is taken
// it is -1.
TEST(Tour, SaysHowLongUntilTheNextStep) {
  Tour tour(*platform::parse_tour("menu/1; wait 300; menu/2"));
  ASSERT_NE(tour.poll(1000), nullptr);
  EXPECT_EQ(tour.ms_until_due(1000), 300);
  EXPECT_EQ(tour.ms_until_due(1250), 50);
  EXPECT_EQ(tour.poll(1250), nullptr);
  EXPECT_EQ(tour.ms_until_due(1400), 0);
  ASSERT_NE(tour.poll(1400), nullptr);
  EXPECT_EQ(tour.ms_until_due(1400), -1);
}

}  // namespace

// What a step stands for goes in before the next step, its first at once.
TEST(Tour, TakesStepsPutInBeforeTheNextOne) {
  // The "every" step is handed out like the others, and the caller puts in the steps it stands
  // for. They go ahead of quit: menu/1 is due at 1000 without a pace, menu/2 at 1040, and the
  // closing wait holds quit back until 1080.
  Tour tour(*platform::parse_tour("every 40; quit"));
  const TourStep* every = tour.poll(1000);
  ASSERT_NE(every, nullptr);
  ASSERT_EQ(describe(*every), "every:40");
  tour.insert_next(*platform::parse_tour("menu/1; wait 40; menu/2; wait 40"));
  std::vector<std::string> seen;
  for (long long now = 1000; now < 1000 + 2 * Tour::kStepMs; now += 10)
    if (const TourStep* step = tour.poll(now)) seen.push_back(std::to_string(now - 1000) + " " + describe(*step));
  EXPECT_EQ(seen, (std::vector<std::string>{"0 menu/1", "40 menu/2", "80 quit"}));
  EXPECT_FALSE(tour.active());
}
