// SPDX-License-Identifier: GPL-3.0-or-later
// Game state that belongs to no screen and lasts for the whole run: each
// snack's quiz and cooking game keeps its own record, and the loops keep the
// title music and the narrations. Only actions and entry scripts change
// these fields, never a change of screen.
#pragma once

#include <map>
#include <string>
#include <vector>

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
  int wrong_taps = 0;  // since the game began
  int stars = 0;       // earned when it ended
};

// Where a drag tool was picked up (xpos, ypos), cut to whole units; the
// scenes keep one per drag step, named by a suffix ("3c" in lumpia).
struct DragHome {
  int xpos = 0, ypos = 0;
};

// One per run, sized by the artwork's snacks: every per-snack record is
// indexed by the snack's place in the timeline's order.
struct GameState {
  explicit GameState(std::size_t snacks) : narration(snacks), quiz(snacks), cooking(snacks) {}

  Loop mySound1a;                   // title music
  std::vector<Loop> narration;      // each snack's lesson (mySound, mySound2 .. in the games)
  Loop mySoundm1;                   // a kitchen's narration (lumpia's)

  std::vector<GameRecord> quiz;     // quiz 1 (lumpia), 2 (bolu) ...
  std::vector<GameRecord> cooking;  // by snack, same order
  std::map<std::string, DragHome> drag_homes;  // by drag step's suffix
};

}  // namespace shell
