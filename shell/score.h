// SPDX-License-Identifier: GPL-3.0-or-later
// The score counter and the countdown that the quizzes and the cooking games
// share. A score changes only by whole points and every change writes the
// score box at once; resetting writes nothing. The countdown ticks every
// 1000 ms with no end count: each tick takes one second off, writes the
// timer box, and expires the game once less than one second is left.
#pragma once

#include "shell/language.h"

#include <functional>
#include <string>

#include "shell/game_state.h"

namespace shell {

class Game;

inline constexpr int kCountdownPeriodMs = 1000;
inline constexpr const char* kRelaxedSetting = "relaxed";
inline constexpr const char* kRelaxedTimerText = N_("Santai");

bool relaxed_play(const Game& game);

// One game's record together with the names of its two boxes.
struct ScoredGame {
  GameRecord& record;
  std::string scorebox;  // "scorebox1", "scoreboxlumpia"
  std::string timerbox;  // "timerbox1", "timerboxlumpia"
};

void reset_score(ScoredGame g);
void add_points(Game& game, ScoredGame g, double points);  // negative to subtract

// Time left := start, the timer box shows it, and a new countdown starts;
// `expire` runs on the tick that leaves less than one second.
//
// In relaxed play (the one playing has the setting "relaxed" = "1") the box
// says kRelaxedTimerText and nothing ever ends the game for time; the
// seconds still go by unseen, stopping at 0, so that the time left a won
// game records, and the star for half the time left, are what the same play
// would have earned with the clock in sight.
void start_countdown(Game& game, ScoredGame g, double start, std::function<void()> expire);
void stop_countdown(Game& game, ScoredGame g);

}  // namespace shell
