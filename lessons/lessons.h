// The snack lessons: in each snack's scene, the intro screen (1) with its
// looping narration, the instruction screen (2), the ingredient quiz (3) and
// its won (4) and timed-out (5) screens. One set of scripts serves all ten
// snacks; the table below holds everything in which they differ.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/score.h"

namespace shell {
class Game;
}

namespace lessons {

struct Lesson {
  std::string_view back;               // intro screen: back to the game list, narration cut
  std::string_view game_list;          // intro screen: to the game list, narration on (gl, gj, gh)
  std::string_view instructions;       // intro screen: to the instruction screen
  std::string_view instructions_back;  // instruction screen: back to the intro screen
  bool won_controls_stop;              // won screen's backbhn and masak stop every sound first
  bool retry_stops;                    // timed-out screen's ulang1 stops every sound first
  bool menu_to_intro;                  // timed-out screen's menu1 goes to the intro, not the game list
};

inline constexpr std::string_view kPlay = "mainkan";
inline constexpr int kQuizSeconds = 50;
inline constexpr int kQuizRight = 10, kQuizWrong = -5;

std::span<const Lesson> lessons_table();  // by snack, the timeline's order

// Quiz n (1 lumpia .. 10 kroket) with its boxes scorebox<n> and timerbox<n>.
shell::ScoredGame quiz_game(shell::Game& game, int snack);
std::string quiz_watcher(int snack);  // the watcher's id

void install_lessons(shell::Game& game);

// The quiz screen's scripts (quiz.cpp).
void install_quiz(shell::Game& game, int snack);

}  // namespace lessons
