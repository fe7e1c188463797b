// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/score.h"

#include "shell/game.h"
#include "shell/number_text.h"

namespace shell {

// Keeps a game's score and time left in its record, copies them to the text boxes, and runs the
// countdown on the record's own timer. start_countdown picks either a shown countdown that can
// expire or an unseen one; stop_countdown ends both.
void reset_score(ScoredGame g) { g.record.score = 0; }

void add_points(Game& game, ScoredGame g, double points) {
  g.record.score += points;
  game.stage().set_text(g.scorebox, number_text(g.record.score));
}

bool relaxed_play(const Game& game) { return game.progress().setting(kRelaxedSetting) == "1"; }

void start_countdown(Game& game, ScoredGame g, double start, std::function<void()> expire) {
  g.record.timeleft = start;
  // The tick callbacks outlive g, which is a by-value copy, so they point at the record itself; it
  // must stay in place while the timer runs.
  GameRecord* record = &g.record;
  // Read once per countdown: a changed setting takes effect at the next start.
  if (relaxed_play(game)) {
    game.stage().set_text(g.timerbox, game.tr(kRelaxedTimerText));
    g.record.gameTimer.start(game.timers(), kCountdownPeriodMs, [record] {
      if (record->timeleft >= 1) record->timeleft -= 1;
    });
    return;
  }
  game.stage().set_text(g.timerbox, number_text(start));
  std::string timerbox = g.timerbox;
  g.record.gameTimer.start(game.timers(), kCountdownPeriodMs,
                           [&game, record, timerbox, expire = std::move(expire)] {
                             record->timeleft -= 1;
                             game.stage().set_text(timerbox, number_text(record->timeleft));
                             // From 3, the box shows 2, 1, 0 and the third tick expires.
                             if (record->timeleft < 1) expire();
                           });
}

void stop_countdown(Game& game, ScoredGame g) { g.record.gameTimer.stop(game.timers()); }

}  // namespace shell
