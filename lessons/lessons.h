// SPDX-License-Identifier: GPL-3.0-or-later
// The snack lessons: in each snack's scene, the intro screen (1) with its
// looping narration, the instruction screen (2), the ingredient quiz (3) and
// its won (4) and timed-out (5) screens. One set of scripts serves every
// snack; what differs between them is the snack's own (snacks/<snack>/
// snack.yaml: its lesson's controls and its quiz's answer key).
#pragma once

#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "shell/score.h"

namespace shell {
class Game;
}

namespace lessons {

inline constexpr std::string_view kPlay = "mainkan";
inline constexpr int kQuizSeconds = 50;
inline constexpr int kQuizRight = 10, kQuizWrong = -5;
// The help panel's close control, the same in every quiz.
inline constexpr std::string_view kCloseHelp = "closes";

// A taken card shows its used picture: the item's name followed by "1".
inline std::string used_picture(std::string_view item) { return std::string(item) + "1"; }
inline std::string check_mark(int number) { return "cek" + std::to_string(number); }

// Quiz n (1 lumpia, 2 bolu ...) with its boxes scorebox<n> and timerbox<n>;
// `snack` is the snack's index in the timeline's order.
shell::ScoredGame quiz_game(shell::Game& game, int snack);
std::string quiz_watcher(int snack);  // the watcher's id

void install_lessons(shell::Game& game);

// What a quiz that ran out of time had found: per ingredient of its key, in
// the check marks' order, whether it was taken. The timed-out screen shows
// the found ones' cards (temu_<item>) in its left panel and the missed ones'
// in the right, kMissedDx further right.
using FoundAtTimeOut = std::shared_ptr<std::vector<bool>>;
inline constexpr double kMissedDx = 760;

// The quiz screen's scripts (quiz.cpp).
void install_quiz(shell::Game& game, int snack, FoundAtTimeOut found);

}  // namespace lessons
