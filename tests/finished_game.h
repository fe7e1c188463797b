// SPDX-License-Identifier: GPL-3.0-or-later
// A finished game as the progress keeps it and the results list it: who,
// which game, how it ended and when. Shared by the stores' and the
// reports' tests.
#pragma once

#include <cstdint>
#include <string>

#include "shell/progress.h"

namespace test_support {

inline shell::AttemptRecord finished_game(const std::string& player, const std::string& snack, shell::GameKind game,
                                          shell::Outcome outcome, int score, int stars, std::int64_t started,
                                          std::int64_t ended) {
  shell::AttemptRecord a;
  a.player_id = player;
  a.snack = snack;
  a.game = game;
  a.outcome = outcome;
  a.score = score;
  a.stars = stars;
  a.started_at = started;
  a.ended_at = ended;
  return a;
}

}  // namespace test_support
