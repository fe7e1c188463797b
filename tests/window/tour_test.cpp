// The benchmark's tour: its steps as written, and the order in which it
// takes them on a clock that the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tour.h"

namespace {

using platform::Tour;
using platform::TourStep;

std::string describe(const TourStep& s) {
  switch (s.kind) {
    case TourStep::Kind::Quit: return "quit";
    case TourStep::Kind::Size: return std::to_string(s.w) + "x" + std::to_string(s.h);
    case TourStep::Kind::Screen: return s.scene + "/" + std::to_string(s.number);
  }
  return "?";
}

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto steps = platform::parse_tour(c.text);
    ASSERT_EQ(steps.has_value(), c.readable);
    if (!steps) continue;
    std::vector<std::string> got;
    for (const TourStep& s : *steps) got.push_back(describe(s));
    EXPECT_EQ(got, c.steps);
  }
}

TEST(Tour, TakesOneStepAPaceApartWithAWholeRedrawBetween) {
  Tour tour(*platform::parse_tour("menu/2;game/1"));
  std::vector<std::string> seen;
  for (long long now = 1000; now < 1000 + 4 * Tour::kStepMs; now += 10) {
    Tour::Due due = tour.poll(now);
    if (due.step) seen.push_back(std::to_string(now - 1000) + " " + describe(*due.step));
    if (due.redraw) seen.push_back(std::to_string(now - 1000) + " redraw");
    if (tour.active()) {
      EXPECT_GE(tour.ms_until_due(now), 0);
    }
  }
  const std::string half = std::to_string(Tour::kStepMs / 2), step = std::to_string(Tour::kStepMs);
  EXPECT_EQ(seen, (std::vector<std::string>{"0 menu/2", half + " redraw", step + " game/1",
                                            std::to_string(Tour::kStepMs * 3 / 2) + " redraw"}));
  EXPECT_FALSE(tour.active());
  EXPECT_EQ(tour.ms_until_due(5000), -1);
}

}  // namespace
