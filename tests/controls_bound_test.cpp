// SPDX-License-Identifier: GPL-3.0-or-later
// A control on view that nothing binds is a button a child taps for nothing.
// Every screen of the game, and of the game with the tests' snack folder
// beside it, entered through its entry script as play comes to it: each
// control shown there answers a tap, itself or through a clip around it that
// is bound.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/element.h"
#include "shell/scene_table.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

// On view: shown, and every element around it shown too.
bool on_view(const shell::Element& e) {
  for (const shell::Element* at = &e; at; at = at->parent())
    if (!at->visible()) return false;
  return true;
}

// A tap on it reaches a binding: its own, or the nearest bound element
// around it (the stage hands a tap on without a binding outwards).
bool answers_a_tap(const shell::Element& e) {
  for (const shell::Element* at = &e; at; at = at->parent())
    if (!at->bindings().empty()) return true;
  return false;
}

// The controls that a screen may show at its entry unbound, because the game
// binds them only once the child has done something there first; each as
// "scene/n control", with why. The game has none: every control it shows is
// bound as its screen is entered (a control that waits for an action, as a
// next arrow waits for its step's watcher, stays hidden until then). A
// control added here must say what binds it.
const std::set<std::string> kBoundLater = {};

// Every control on view that answers no tap, screen by screen, as
// "scene/n control".
std::vector<std::string> unbound_controls(const shell::Library& lib) {
  std::vector<std::string> found;
  for (int g = 1; g <= lib.scenes.screen_count(); ++g) {
    const shell::ScreenAddress a = lib.scenes.address_of(g);
    // As a child comes to it: into the scene at its first screen, then on
    // to this one (what stays on view from screen to screen keeps what the
    // screens before bound it to).
    play::Session game(lib);
    EXPECT_TRUE(game.driver.game().navigate(a.scene, 1)) << shell::to_string(a);
    EXPECT_TRUE(game.driver.game().navigate(a.scene, a.number)) << shell::to_string(a);
    for (const shell::Element* e : game.stage().elements())
      if (e->kind() == shell::Kind::Control && on_view(*e) && !answers_a_tap(*e))
        found.push_back(shell::to_string(a) + " " + e->name());
  }
  return found;
}

void expect_every_control_bound(const shell::Library& lib, std::set<std::string>* allowed_seen) {
  std::vector<std::string> unbound = unbound_controls(lib);
  for (const std::string& u : unbound) {
    if (kBoundLater.count(u)) allowed_seen->insert(u);
    else ADD_FAILURE() << u << " is shown and nothing binds it";
  }
}

TEST(ControlsBound, EveryControlShownOnEveryScreenAnswersATap) {
  std::set<std::string> seen;
  expect_every_control_bound(play::library(), &seen);
  // The list stays what the game needs: a control in it that the game now
  // binds at its screen's entry (or no longer shows) leaves the list.
  for (const std::string& allowed : kBoundLater)
    EXPECT_TRUE(seen.count(allowed)) << allowed << " is bound at its screen's entry now; drop it from the list";
}

TEST(ControlsBound, EveryControlOfANewSnacksFolderAnswersATapToo) {
  std::set<std::string> seen;
  expect_every_control_bound(fixture::game_with_fixture_snacks(), &seen);
}

// A button placed by hand in a snack's folder that no script binds is
// caught, on the screen where it stands, and nothing else is.
TEST(ControlsBound, AHandPlacedControlThatNothingBindsIsCaught) {
  auto add_after = [](std::string& text, const std::string& line, const std::string& more) {
    auto at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    text.insert(text.find('\n', at) + 1, more);
  };
  const shell::Library lib = fixture::with_fixture_snacks([&](std::map<std::string, std::string>& files) {
    add_after(files.at("snacks/pisang/lesson.yaml"), "{name: mainkan,",
              "  - {name: bantuan, symbol: btn_back, at: [24, 300], screens: 1}\n");
    add_after(files.at("snacks/pisang/kitchen_scene.yaml"), "{name: p2,",
              "  - {name: sendok, symbol: tombol_kembali_masak, at: [860, 420], screens: 2}\n");
  });
  EXPECT_EQ(unbound_controls(lib), (std::vector<std::string>{"pisang/1 bantuan", "masak pisang/2 sendok"}));
}

}  // namespace
