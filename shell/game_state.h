// Game state that belongs to no screen and lasts for the whole run: each of
// the ten quizzes and ten cooking games keeps its own record, and the twelve
// loops keep the title music and the narrations. Only actions and entry
// scripts change these fields, never a change of screen.
#pragma once

#include <array>
#include <map>
#include <string>

#include "shell/snacks.h"
#include "shell/sound.h"
#include "shell/timers.h"

namespace shell {

// One game's fields; the games name them by a stem and the game
// (score1, timeleft1, gameTimer1 ... scorelumpia, benarlumpia ...).
struct GameRecord {
  double score = 0;
  double timeleft = 0;
  RepeatingTimer gameTimer;
  SoundObject benar, salah, timeout, win;
};

// Where a drag tool was picked up (xpos, ypos), cut to whole units; the
// scenes keep one per drag step, named by a suffix ("3c" in lumpia).
struct DragHome {
  int xpos = 0, ypos = 0;
};

inline Loop narration_loop(int snack_index) {
  // Lumpia's narration is plain mySound; bolu to kroket are mySound2..10.
  std::string n = snack_index == 0 ? "" : std::to_string(snack_index + 1);
  return Loop("mySound" + n, "playSound" + n, "onComplete" + n);
}

struct GameState {
  Loop mySound1a{"mySound1a", "playSound1a", "onComplete1a"};  // title music
  std::array<Loop, 10> narration{narration_loop(0), narration_loop(1), narration_loop(2),
                                 narration_loop(3), narration_loop(4), narration_loop(5),
                                 narration_loop(6), narration_loop(7), narration_loop(8),
                                 narration_loop(9)};
  Loop mySoundm1{"mySoundm1", "playSoundm1", "onCompletem1"};  // masak lumpia

  std::array<GameRecord, kSnacks.size()> quiz;     // quiz 1 (lumpia) .. 10 (kroket)
  std::array<GameRecord, kSnacks.size()> cooking;  // by snack, same order
  std::map<std::string, DragHome> drag_homes;      // by drag step's suffix
};

}  // namespace shell
