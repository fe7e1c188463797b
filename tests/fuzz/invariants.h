// SPDX-License-Identifier: GPL-3.0-or-later
// What must hold after every event of any play, however wild: the checks of
// the play fuzzer and of the day-of-play test.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "shell/number_text.h"
#include "shell/scene_table.h"
#include "shell/snacks.h"
#include "tools/drive/driver.h"

namespace reliability {

// What the engine keeps per tick and per screen; none of it may grow while a
// screen rests, nor from one round of play to the next.
struct Records {
  std::size_t missing_names = 0;
  std::size_t graveyard = 0;
  std::size_t bindings = 0;
  std::size_t watchers = 0;
  std::size_t elements = 0;  // every live node under the stage
  std::size_t sounding = 0;

  bool operator==(const Records&) const = default;
  std::string text() const {
    std::ostringstream o;
    o << "missing names " << missing_names << ", graveyard " << graveyard << ", bindings " << bindings
      << ", watchers " << watchers << ", elements " << elements << ", sounding " << sounding;
    return o.str();
  }
};

inline Records records(drive::Driver& d) {
  const shell::Stage& s = d.game().stage();
  Records r;
  r.missing_names = s.missing_names().size();
  r.graveyard = s.graveyard_size();
  r.watchers = s.watchers_running();
  r.sounding = d.platform().sounding().size();
  std::function<void(const shell::Element&)> walk = [&](const shell::Element& e) {
    for (const auto& c : e.children()) {
      ++r.elements;
      r.bindings += c->bindings().size();
      walk(*c);
    }
  };
  walk(s.root());
  return r;
}

inline bool on_view(const shell::Element& e) {
  for (const shell::Element* p = &e; p; p = p->parent())
    if (!p->visible()) return false;
  return true;
}

// The score a score box belongs to: "scorebox3" is the third snack's quiz,
// "scoreboxgetuk" getuk's cooking game. Null for any other name.
inline const double* score_of(shell::Game& game, const std::string& box) {
  const std::string prefix = "scorebox";
  if (box.rfind(prefix, 0) != 0) return nullptr;
  std::string rest = box.substr(prefix.size());
  for (std::size_t i = 0; i < game.stage().library().snacks.size(); ++i) {
    if (rest == std::to_string(i + 1)) return &game.state().quiz[i].score;
    if (rest == game.stage().library().snacks[std::size_t(i)].name) return &game.state().cooking[i].score;
  }
  return nullptr;
}

// "" while everything holds; otherwise what broke.
inline std::string broken(drive::Driver& d) {
  shell::Game& game = d.game();
  const shell::Stage& stage = game.stage();
  shell::ScreenAddress at = stage.screen();
  if (at.global < 1 || at.global > game.stage().library().scenes.screen_count()) return "no screen shown (" + std::to_string(at.global) + ")";
  if (game.stage().library().scenes.global_number(at.scene, at.number) != at.global)
    return "screen " + shell::to_string(at) + " is not screen " + std::to_string(at.global);

  std::map<std::string, int> loops;
  for (const auto& s : d.platform().sounding())
    if (game.is_loop_playback(s.id) && ++loops[s.sound] > 1)
      return "two playbacks of the loop " + s.sound + " at once";

  for (const shell::Element* e : stage.elements()) {
    if (e->kind() != shell::Kind::Text || !on_view(*e)) continue;
    const double* score = score_of(game, e->name());
    if (score && e->text() != shell::number_text(*score))
      return e->name() + " shows \"" + e->text() + "\" for a score of " + shell::number_text(*score);
  }

  for (const auto& [id, screen] : stage.watcher_screens())
    if (screen != at.global)
      return "watcher " + id + " started on screen " + std::to_string(screen) + " runs on " + shell::to_string(at);

  if (stage.graveyard_size() != 0) return "dropped elements kept after the event";
  return "";
}

// Whether resting on one screen let a record grow: `before` and `after` were
// taken on the same screen, the same length of rest apart from its start.
inline std::string grew_while_resting(const Records& before, const Records& after) {
  if (after.missing_names > before.missing_names || after.bindings > before.bindings ||
      after.watchers > before.watchers || after.graveyard > before.graveyard)
    return "grew while the screen rested: " + before.text() + " -> " + after.text();
  return "";
}

}  // namespace reliability
