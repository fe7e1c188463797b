// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/language_choice.h"

#include <algorithm>
#include <string>

#include "shell/game.h"

namespace shell {

namespace {

// Puts a pill on the title that switches to the language it names. The title's entry script shows
// it and binds its tap, which sets the next language. The language-changed callback then renames
// it, if the title is still on screen.
constexpr const char* kPill = "bahasajudul";
constexpr const char* kPillText = "namabahasa";

// The language after the one shown, going round.
std::string next_language(const Game& g) {
  const std::vector<std::string> all = g.languages();
  auto at = std::find(all.begin(), all.end(), g.language());
  // An unlisted language, like the last one, leads to the first. The test against the end comes
  // before the step, as the end cannot be stepped past.
  if (at == all.end() || ++at == all.end()) at = all.begin();
  return *at;
}

void show_pill(Game& g) {
  Stage& s = g.stage();
  if (g.languages().size() < 2) {  // a build with Indonesian alone has nothing to choose
    s.hide(kPill);
    return;
  }
  s.show(kPill);
  s.set_text(kPillText, g.language_name(next_language(g)));
}

}  // namespace

void install_language_choice(Game& game) {
  Stage& s = game.stage();
  const int title = *s.scenes().global_number("menu", 1);
  s.focus_after_the_rest(kPill);
  s.add_entry_script(title, [&game] {
    show_pill(game);
    game.stage().bind(kPill, Event::Click, {"next language", [&game] { game.set_language(next_language(game)); }});
  });
  s.declare_needs(title, {{kPill, Kind::Clip}, {kPillText, Kind::Text}});
  game.on_language_changed([&game, title] {
    if (game.stage().screen().global == title) show_pill(game);
  });
}

}  // namespace shell
