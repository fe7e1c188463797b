// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/title.h"

#include <array>

#include "shell/game.h"

namespace shell {

namespace {

// The exit dialog is these four, always shown or hidden together; the shade
// lies over the title screen's other controls and takes their presses.
constexpr std::array<const char*, 4> kDialog{"bayangan", "kotak", "ya", "tidak"};

void show_dialog(Stage& s, bool open) {
  for (const char* name : kDialog) open ? s.show(name) : s.hide(name);
}

// The sound switch shows what the sound is now, whichever way it was
// switched (here or with the M key); off the title screen there is none.
void show_sound_switch(Game& g) {
  Stage& s = g.stage();
  Element* on = s.find_quiet("suara_nyala");
  Element* off = s.find_quiet("suara_mati");
  if (!on || !off) return;
  g.sound_muted() ? (s.hide(on), s.show(off)) : (s.show(on), s.hide(off));
}

void enter_title(Game& g) {
  Stage& s = g.stage();
  show_dialog(s, false);
  show_sound_switch(g);
  for (const char* name : {"suara_nyala", "suara_mati"})
    s.bind(name, Event::Click, {"suara", [&g] { g.toggle_sound(); }});
  s.bind("resep1", Event::Click, g.go_to_screen(4));
  s.bind("pilihgame", Event::Click, g.go_to_screen(3));
  s.bind("bt_tentang", Event::Click, g.go_to_screen(2));
  // playSound1a: a fresh title tune on every entry, looping.
  g.state().mySound1a.create("opening");
  g.state().mySound1a.start(g.sounds());
  s.bind("btn_keluar", Event::Click, {"keluar", [&s] { show_dialog(s, true); }});
  s.bind("ya", Event::Click, {"yaMain", [&g] { g.end(0); }});
  s.bind("tidak", Event::Click, {"noMain", [&s] { show_dialog(s, false); }});
}

void enter_about(Game& g) {
  g.stage().bind("back", Event::Click, g.stop_every_sound_then(g.go_to_screen(1)));
}

}  // namespace

void install_title_screens(Game& game) {
  Stage& s = game.stage();
  int title = *s.scenes().global_number("menu", 1), about = *s.scenes().global_number("menu", 2);
  s.set_entry_script(title, [&game] { enter_title(game); });
  game.on_sound_toggled([&game] { show_sound_switch(game); });
  s.declare_needs(title, {{"resep1", Kind::Control}, {"pilihgame", Kind::Control},
                          {"bt_tentang", Kind::Control}, {"btn_keluar", Kind::Control},
                          {"suara_nyala", Kind::Control}, {"suara_mati", Kind::Control},
                          {"bayangan", Kind::Control}, {"kotak", Kind::Clip},
                          {"ya", Kind::Control}, {"tidak", Kind::Control}});
  s.set_entry_script(about, [&game] { enter_about(game); });
  s.declare_needs(about, {{"back", Kind::Control}});
}

}  // namespace shell
