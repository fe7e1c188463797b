// SPDX-License-Identifier: GPL-3.0-or-later
// A restless child: thousands of random taps, drags and waits over the whole
// game. Whatever happens, the game stays on a valid screen and never ends
// except through the exit dialog's yes.
#include <gtest/gtest.h>

#include <iostream>

#include <random>
#include <set>
#include <string>

#include "shell/scene_table.h"
#include "tests/play.h"

namespace {

TEST(RandomPlay, AnySequenceOfInputsKeepsTheGameOnAValidScreen) {
  std::mt19937 rng(20261222);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int sessions = 1, ends = 0;
  std::set<int> visited;
  auto game = std::make_unique<play::Session>();
  for (int step = 0; step < 20000; ++step) {
    std::string x = std::to_string(pick(1280)), y = std::to_string(pick(720));
    int what = pick(100);
    std::string answer;
    if (what < 45) {
      // Tap a shown control, as a child aims at something that looks tappable.
      auto elements = game->stage().elements();
      if (!elements.empty()) {
        const shell::Element* e = elements[std::size_t(pick(int(elements.size())))];
        if (e->visible() && e->name() != "ya") answer = game->ask("click " + e->name());
      }
    } else if (what < 65) {
      answer = game->ask("clickat " + x + " " + y);
    } else if (what < 80) {
      game->ask("press " + x + " " + y);
      for (int m = pick(4); m > 0; --m)
        game->ask("move " + std::to_string(pick(1280)) + " " + std::to_string(pick(720)));
      answer = game->ask("release");
    } else if (what < 95) {
      answer = game->ask("wait " + std::to_string(pick(3000)));
    } else if (what < 97) {
      // A new child starts anywhere (a fresh game, so that no game left
      // running by the jump itself ticks on), and plays on from there.
      game = std::make_unique<play::Session>();
      ++sessions;
      shell::ScreenAddress a = play::library().scenes.address_of(1 + pick(play::library().scenes.screen_count()));
      answer = game->ask("goto " + shell::to_string(a));
    } else {
      answer = game->ask("wait " + std::to_string(20000 + pick(90000)));
    }
    if (game->driver.exit_code()) {
      // Only the exit dialog ends the game, and with 0.
      EXPECT_EQ(*game->driver.exit_code(), 0);
      ++ends;
      game = std::make_unique<play::Session>();
      ++sessions;
      continue;
    }
    std::string screen = game->screen();
    int global = std::stoi(screen.substr(screen.rfind(' ') + 1));
    ASSERT_GE(global, 1) << "after step " << step;
    ASSERT_LE(global, play::library().scenes.screen_count()) << "after step " << step;
    visited.insert(global);
    ASSERT_TRUE(game->stage().missing_names().empty())
        << screen << ": a script named " << game->stage().missing_names().front();
  }
  EXPECT_LE(ends, sessions);
  // The wandering, with a few jumps, reaches nearly every screen: nine in ten.
  EXPECT_GE(int(visited.size()), play::library().scenes.screen_count() * 9 / 10);
  std::cout << "visited " << visited.size() << " screens in " << sessions << " sessions\n";
}

}  // namespace
