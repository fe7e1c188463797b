// SPDX-License-Identifier: GPL-3.0-or-later
// The cooking games: one engine for all ten, each game given as a table of
// step screens (its kitchen's table, kitchens/<snack>/kitchen.yaml). A step
// screen hides what its entry lists, binds each of its controls to one
// action, and completes through a watcher, an action or an end reveal that
// shows its next arrow. The flow around the steps (start, countdown, finish,
// won and timed-out screens, back control) is shared.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/kitchen_table.h"
#include "shell/score.h"

namespace shell {
class Game;
}

namespace cooking {

using shell::ActionKind;
using shell::Names;
using shell::Step;
using shell::StepAction;
using shell::StepWatcher;
using shell::StrokeStep;

// One game: its snack (its index in the timeline's order, and its name), how
// it differs around its steps, and its steps: one per step screen of its
// scene "masak <name>".
struct CookingGame {
  int snack = 0;
  std::string name;
  shell::KitchenFlow flow = {};
  std::vector<Step> steps = {};
  // The step screen the game was on when its time ran out, for the
  // timed-out screen's card of it (langkah, on that step's frame).
  std::shared_ptr<int> reached = std::make_shared<int>(1);
};

inline constexpr int kCookingSeconds = 100;
inline constexpr double kWonScoreDx = -290, kWonScoreDy = -230;
inline constexpr std::string_view kBack = "backgb";

// Every snack's game, in the snacks' order, from the kitchens' tables.
std::vector<CookingGame> cooking_games(const shell::Library& library);

std::string scene_of(const CookingGame& g);  // "masak lumpia"
int step_count(const CookingGame& g);        // the scene's step screens
shell::ScoredGame cooking_score(shell::Game& game, int snack);

void install_cooking(shell::Game& game);

// One game's screens on their own (install_cooking does this for every snack,
// after the clips that reveal arrows); tests use it for fixtures.
void install_cooking_game(shell::Game& game, CookingGame g);
void install_end_reveals(shell::Game& game);

}  // namespace cooking
