// SPDX-License-Identifier: GPL-3.0-or-later
// The screens a shown screen can lead to, as the window asks for them to
// make their pictures ahead of time: every control on view that changes the
// screen when clicked goes to one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "play.h"
#include "shell/scene_table.h"

namespace {

std::string names(const std::vector<int>& screens) {
  std::string out;
  for (int g : screens) out += shell::to_string(play::library().scenes.address_of(g)) + " ";
  return out;
}

// One screen of each kind, and some whose controls stop the sound first.
const char* const kScreens[] = {
    "menu/1", "menu/2", "menu/3", "menu/4", "game/1", "game/2", "resep/1", "resep/2", "bolu/1",
    "bolu/2", "bolu/3", "masak lumpia/1", "masak lumpia/2", "masak semar/1", "lupis/1",
};

TEST(ScreensAhead, EveryControlThatChangesTheScreenGoesToAScreenAhead) {
  int changes = 0;
  for (const char* address : kScreens) {
    play::Session probe;
    ASSERT_EQ("", probe.ask(std::string("goto ") + address)) << address;
    std::vector<std::string> controls;
    for (const shell::Element* e : probe.stage().focus_order()) controls.push_back(e->name());
    ASSERT_FALSE(controls.empty()) << address;
    for (const std::string& control : controls) {
      play::Session s;
      s.ask(std::string("goto ") + address);
      const std::vector<int> ahead = s.driver.game().screens_ahead();
      const int before = s.stage().screen().global;
      EXPECT_EQ(ahead.end(), std::find(ahead.begin(), ahead.end(), before)) << address << ": itself";
      s.ask("click " + control);
      const int after = s.stage().screen().global;
      if (after == before) continue;
      ++changes;
      EXPECT_NE(ahead.end(), std::find(ahead.begin(), ahead.end(), after))
          << address << ", " << control << " leads to " << shell::to_string(play::library().scenes.address_of(after))
          << ", not among " << names(ahead);
    }
  }
  EXPECT_GT(changes, 30);
}

int global(const std::string& address) {
  auto slash = address.rfind('/');
  return *play::library().scenes.global_number(address.substr(0, slash), std::stoi(address.substr(slash + 1)));
}

// Likeliest first, since memory may run out before the list does: what the
// controls name comes before the scene's neighbours, and those before the
// rest of the scene; each screen once, never the one shown, nothing of
// another snack.
TEST(ScreensAhead, LikeliestFirstEachOnceWithinTheSnack) {
  struct Case {
    const char* address;
    std::vector<const char*> order;  // each of these ahead, in this order
    std::vector<const char*> lacks;
  };
  const Case cases[] = {
      {"menu/1", {"menu/4", "menu/2"}, {"menu/1", "resep/1", "game/1"}},
      {"bolu/1", {"bolu/3", "bolu/4", "bolu/5"}, {"bolu/1", "masak bolu/1", "lumpia/1"}},
      {"bolu/3", {"bolu/4", "bolu/5", "bolu/2", "bolu/1"}, {"bolu/3", "masak bolu/2"}},
      {"masak lumpia/3", {"masak lumpia/4", "masak lumpia/5", "masak lumpia/2", "masak lumpia/1", "game/1"},
       {"masak lumpia/3", "masak bolu/1", "game/2"}},
      {"masak kroket/9", {"masak kroket/1", "masak kroket/8", "masak kroket/2"}, {"masak kroket/9", "getuk/5", "game/1"}},
  };
  for (const Case& c : cases) {
    play::Session s;
    ASSERT_EQ("", s.ask(std::string("goto ") + c.address));
    const std::vector<int> ahead = s.driver.game().screens_ahead();
    for (std::size_t i = 0; i < ahead.size(); ++i) {
      EXPECT_TRUE(ahead[i] >= 1 && ahead[i] <= play::library().scenes.screen_count()) << c.address;
      EXPECT_EQ(ahead.begin() + long(i), std::find(ahead.begin(), ahead.end(), ahead[i])) << c.address << " twice";
    }
    long last = -1;
    for (const char* a : c.order) {
      auto it = std::find(ahead.begin(), ahead.end(), global(a));
      ASSERT_NE(ahead.end(), it) << c.address << " lacks " << a << ": " << names(ahead);
      EXPECT_GT(it - ahead.begin(), last) << c.address << ": " << a << " too early in " << names(ahead);
      last = it - ahead.begin();
    }
    for (const char* a : c.lacks)
      EXPECT_EQ(ahead.end(), std::find(ahead.begin(), ahead.end(), global(a))) << c.address << " has " << a;
  }
}

}  // namespace
