// SPDX-License-Identifier: GPL-3.0-or-later
#include "cooking/cooking.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "shell/game.h"

namespace cooking {

using shell::Action;
using shell::Event;
using shell::Game;
using shell::Kind;
using shell::Stage;

namespace {

using GamePtr = std::shared_ptr<const CookingGame>;

// With `shows` empty, the thing shown is named after the control with 1 added: 'telur' gives
// 'telur1'.
std::string name_of(const std::string& control, const std::string& shows) {
  return shows.empty() ? control + "1" : shows;
}

// n counts from 1 within this game's scene. The scene must have that screen, as the result is
// dereferenced directly.
int screen(Game& game, const CookingGame& g, int n) { return *game.stage().scenes().global_number(scene_of(g), n); }
// The scene's screens are the steps, then won, then timed out: with five steps those are 1 to 5, 6
// and 7. Adding a step therefore moves both end screens.
int won_screen(const CookingGame& g) { return step_count(g) + 1; }
int timed_out_screen(const CookingGame& g) { return step_count(g) + 2; }
int game_list(Game& game, const CookingGame& g) { return game.stage().library().snacks[std::size_t(g.snack)].game_list(); }

shell::GameRecord& record(Game& game, const CookingGame& g) { return game.state().cooking[std::size_t(g.snack)]; }

void stop_every_watcher(Game& game, const CookingGame& g) {
  for (const Step& s : g.steps)
    if (s.watcher) game.stage().stop_watcher(s.watcher->id);
}

// The sign alone picks the sound, so 0 points plays `benar` too; Knob and ClipPlay in run() skip
// the call at 0 points and stay silent. The sounds are those start_game() put in the record.
void score(Game& game, const CookingGame& g, int points) {
  shell::add_points(game, cooking_score(game, g.snack), points);
  const shell::GameRecord& r = record(game, g);
  game.sounds().play(points < 0 ? r.salah : r.benar);
}

// ---- the action kinds ----------------------------------------------------------

void run(Game& game, const CookingGame& g, const StepAction& a) {
  Stage& s = game.stage();
  const std::string shows = name_of(a.control, a.shows);
  switch (a.kind) {
    case ActionKind::Take:
      s.hide(a.control);
      s.show(shows);
      if (a.play_from_2) s.play_from(shows, 2);
      for (const auto& n : a.also_show) s.show(n);
      for (const auto& n : a.also_hide) s.hide(n);
      score(game, g, a.points);
      break;
    case ActionKind::Piece:
      s.hide(a.control);
      s.show(shows);
      score(game, g, a.points);
      break;
    case ActionKind::Swap:
      s.hide(a.control);
      s.show(shows);
      break;
    case ActionKind::WrongTap:
      s.mark_wrong(a.control);
      ++record(game, g).wrong_taps;
      score(game, g, a.points);
      break;
    case ActionKind::Knob:
      s.stop_on(a.control, a.knob_frame);
      // The knob itself is not hidden, so to_do() tells whether it was turned by the visibility of
      // what is shown or hidden here.
      a.flame_on ? s.show(shows) : s.hide(shows);
      for (const auto& n : a.also_show) s.show(n);
      if (a.points != 0) score(game, g, a.points);
      break;
    case ActionKind::FlameSwitch:
      s.show(shows);
      score(game, g, a.points);
      break;
    case ActionKind::ClipPlay:
      // Starting on frame 2 takes the clip off frame 1, which to_do() reads as still undone when
      // the clip is not playing.
      s.play_from(a.control, 2);
      if (a.points != 0) score(game, g, a.points);
      break;
  }
}

std::string action_id(const StepAction& a) {
  // Indexed by the value of ActionKind, so the names must stand in the order of the enum, and a
  // new kind needs its name here.
  static const char* kinds[] = {"take", "piece", "swap", "wrong tap", "knob", "flame", "clip play"};
  return std::string(kinds[int(a.kind)]) + " " + a.control;
}

// ---- strokes -------------------------------------------------------------------------

void enable_drag(Game& game, const GamePtr& gp, const StrokeStep& st) {
  Stage& s = game.stage();
  // The handlers below keep `st` by reference; it lies inside the game's table, and the copy of
  // `gp` in each handler keeps that table alive.
  std::string suffix(st.suffix);
  // startdrag: follow the pointer, then remember where the tool was picked up.
  s.bind(st.tool, Event::Press, {"startdrag" + suffix, [&game, gp, &st, suffix] {
                                   Stage& s = game.stage();
                                   shell::Element* tool = s.find(st.tool);
                                   if (!tool) return;
                                   s.start_drag(tool);
                                   auto& home = game.state().drag_homes[suffix];
                                   // Cut towards zero to whole units, so a tool picked up at
                                   // (120.7, -3.2) goes home to (120, -3) on release.
                                   home = {int(std::trunc(tool->x())), int(std::trunc(tool->y()))};
                                 }});
  // stopdrag: every release is one stroke, wherever the tool was dropped.
  s.bind(st.tool, Event::Release, {"stopdrag" + suffix, [&game, gp, &st, suffix] {
                                     Stage& s = game.stage();
                                     for (const auto& clip : st.advance) s.next_frame(clip);
                                     s.hide(st.hint);
                                     score(game, *gp, 5);
                                     // The drag ends before the tool is put home, or it could
                                     // still follow the pointer. The home is the one the press
                                     // stored under the same suffix, so tools that share a suffix
                                     // share a home.
                                     s.stop_drag();
                                     auto home = game.state().drag_homes[suffix];
                                     s.set_position(s.find(st.tool), home.xpos, home.ypos);
                                   }});
}

// ---- a step screen ----------------------------------------------------------------------

// The last step's watcher of a game like onde also ends its countdown.
void start_watcher(Game& game, const GamePtr& gp, const StepWatcher& w, bool last_step) {
  // The callback returns at the first name in the wrong state, and goes on only when all of
  // `shown` are shown and none of `hidden` are. An empty list holds nothing back.
  game.stage().start_watcher(w.id, [&game, gp, &w, last_step] {
    Stage& s = game.stage();
    for (const auto& n : w.shown)
      if (!s.is_shown(n)) return;
    for (const auto& n : w.hidden)
      if (s.is_shown(n)) return;
    s.show(w.target);
    for (const auto& n : w.hide_distractors) s.hide(n);
    s.stop_watcher(w.id);
    if (last_step && gp->flow.watcher_stops_countdown) shell::stop_countdown(game, cooking_score(game, gp->snack));
  });
}

// Every way off a step screen stops its watcher: the finish arrow too, or an
// optional item left untaken would keep the last step's watcher looking for
// it on the won screen for ever.
void record_cooking(Game& game, const CookingGame& g, shell::Outcome outcome) {
  game.record_game(g.name, shell::GameKind::Kitchen, outcome, record(game, g), kCookingSeconds);
}

// The sounds are stopped first, so that the winning sound, which enter_won() plays, is not cut off
// with them.
void finish(Game& game, const CookingGame& g) {
  if (g.flow.finish_stops_sound) game.sounds().stop_every_sound();
  record_cooking(game, g, shell::Outcome::Won);
  game.stage().go_to_screen(won_screen(g));
  shell::stop_countdown(game, cooking_score(game, g.snack));
  stop_every_watcher(game, g);
}

// `reached` takes the current screen before the move to the timed out one; read after it, the last
// step's card would show whatever step the player was on. The table is const, but this value is
// held through a pointer and can change; enter_timed_out() reads it.
void expire(Game& game, const CookingGame& g) {
  *g.reached = game.stage().screen().number;
  record_cooking(game, g, shell::Outcome::TimedOut);
  game.stage().go_to_screen(timed_out_screen(g));
  game.sounds().play(record(game, g).timeout);
  shell::stop_countdown(game, cooking_score(game, g.snack));
  stop_every_watcher(game, g);
}

void leave(Game& game, const CookingGame& g) {
  if (g.flow.back_stops_sound) game.sounds().stop_every_sound();
  record_cooking(game, g, shell::Outcome::Left);
  game.stage().go_to_scene_screen("game", game_list(game, g));
  shell::stop_countdown(game, cooking_score(game, g.snack));
  stop_every_watcher(game, g);
  // Comes last because the stop at the top would silence it; when the flow stops no sounds on the
  // way back, this one is not started either.
  if (g.flow.back_stops_sound) game.sounds().play(game.state().mySound1a.object());
}

// Runs on each entry to the first step, so a retry starts from a fresh score. It must come before
// the first score() or expire(), which play the sounds set here.
void start_game(Game& game, const CookingGame& g) {
  shell::GameRecord& r = record(game, g);
  shell::reset_score(cooking_score(game, g.snack));
  r.benar = {"benar"};
  r.salah = {"salah"};
  r.timeout = {"timeout"};
  r.wrong_taps = 0;
}

void enter_steps_own(Game& game, const GamePtr& gp, std::size_t index) {
  const Step& step = gp->steps[index];
  Stage& s = game.stage();
  for (const auto& n : step.hide) s.hide(n);
  for (const StepAction& a : step.actions)
    s.bind(a.control, Event::Click, {action_id(a), [&game, gp, &a] { run(game, *gp, a); }});
  if (step.stroke) enable_drag(game, gp, *step.stroke);
  const bool last = int(index) + 1 == step_count(*gp);
  if (step.watcher) start_watcher(game, gp, *step.watcher, last);

  if (last) {
    s.bind(step.next_arrow, Event::Click, {"finish", [&game, gp] { finish(game, *gp); }});
  } else {
    // The step screen left keeps nothing: its watcher goes with it.
    s.bind(step.next_arrow, Event::Click, {"next step", [&game, gp, &step, next = int(index) + 2] {
                                             if (step.watcher) game.stage().stop_watcher(step.watcher->id);
                                             // `next` is index + 2: one to get from the index to
                                             // this screen's number, one more for the screen
                                             // after. From index 0, which is screen 1, it goes to
                                             // 2.
                                             game.stage().go_to_screen(next);
                                           }});
  }
}

// ---- the question before leaving, from the keyboard ---------------------------------
// Return on the back control asks first: a Tab too many must not throw the
// game away. A tap on the back control leaves at once, as it always did.
constexpr const char* kLeaveQuestion[] = {"keluar_bayangan", "keluar_kotak", "keluar_ya", "keluar_tidak"};

void show_leave_question(Stage& s, bool open) {
  for (const char* name : kLeaveQuestion) open ? s.show(s.find_quiet(name)) : s.hide(s.find_quiet(name));
}

// Bound and closed again on each step screen, so a question left open on one step does not show on
// the next. Staying only hides it; nothing here pauses the countdown while it is open.
void bind_leave_question(Game& game, const GamePtr& gp) {
  Stage& s = game.stage();
  show_leave_question(s, false);
  s.bind(s.find_quiet("keluar_ya"), Event::Click, {"leave cooking", [&game, gp] { leave(game, *gp); }});
  s.bind(s.find_quiet("keluar_tidak"), Event::Click,
         {"stay in the kitchen", [&game] { show_leave_question(game.stage(), false); }});
}

// ---- the hint: the next thing to do on a step -----------------------------------------

bool on_view(Stage& s, shell::Element* e) {
  // An element can be visible itself and still sit inside a hidden parent, so the whole chain is
  // checked. A null element skips the loop and fails below.
  for (shell::Element* p = e; p; p = p->parent())
    if (!p->visible()) return false;
  return e && s.reach_point(*e);
}

// Whether a control's action is still to do on its step.
bool to_do(Stage& s, const StepAction& a) {
  const std::string shows = name_of(a.control, a.shows);
  shell::Element* control = s.find_quiet(a.control);
  // Also settles that `control` is not null, which the ClipPlay case relies on.
  if (!on_view(s, control)) return false;
  switch (a.kind) {
    case ActionKind::Take:
    case ActionKind::Piece:
    case ActionKind::Swap: return true;  // taking it hides it
    case ActionKind::WrongTap: return false;
    // To do as long as the flame differs from what the knob sets: a lighting knob while the flame
    // is hidden, a knob that puts it out while it shows.
    case ActionKind::Knob: return s.is_shown(s.find_quiet(shows)) != a.flame_on;
    case ActionKind::FlameSwitch: return !s.is_shown(s.find_quiet(shows));
    case ActionKind::ClipPlay: return control->frame() == 1 && !control->playing();
  }
  return false;
}

// Tries the next arrow first, then the actions in the table's order, then the stroke's tool, so
// optional items left over no longer draw the hint once the arrow is out. An empty result means
// there is nothing to point at.
shell::Hints::Pointing next_to_do(Game& game, const Step& step) {
  Stage& s = game.stage();
  if (shell::Element* arrow = s.find_quiet(step.next_arrow); on_view(s, arrow)) return {arrow, 1};
  for (const StepAction& a : step.actions)
    if (to_do(s, a)) return {s.find_quiet(a.control), 1};
  if (step.stroke)
    if (shell::Element* tool = s.find_quiet(step.stroke->tool); on_view(s, tool)) return {tool, 2};
  return {};
}

void enter_step(Game& game, const GamePtr& gp, std::size_t index) {
  const CookingGame& g = *gp;
  Stage& s = game.stage();
  bind_leave_question(game, gp);
  if (index == 0) start_game(game, g);
  if (index < g.steps.size()) enter_steps_own(game, gp, index);
  // Done once per game and not per step: the countdown started here spans all the steps, and later
  // step screens neither reset the score nor start it again.
  if (index == 0) {
    s.bind(kBack, Event::Click, {"leave cooking", [&game, gp] { leave(game, *gp); }});
    if (g.flow.narration) {
      game.state().mySoundm1.create("audiobahan");
      game.state().mySoundm1.start(game.sounds());
    }
    shell::start_countdown(game, cooking_score(game, g.snack), kCookingSeconds, [&game, gp] { expire(game, *gp); });
  }
}

void enter_won(Game& game, const CookingGame& g) {
  Stage& s = game.stage();
  s.move_by(cooking_score(game, g.snack).scorebox, kWonScoreDx, kWonScoreDy);
  shell::SoundObject& win = record(game, g).win;
  win = {"winning"};
  game.sounds().play(win);
  // A way off the won screen, to the snack's game list; sounds play on.
  s.bind("menu1", Event::Click, game.go_to_scene_screen("game", game_list(game, g)));
}

void enter_timed_out(Game& game, const CookingGame& g) {
  Stage& s = game.stage();
  // Screen 1 is the first step, whose script resets the score and starts a new countdown.
  Action retry = game.go_to_screen(1);
  Action menu = game.go_to_scene_screen("game", game_list(game, g));
  s.bind("ulang1", Event::Click, game.stopping_sound_first_if(g.flow.retry_stops_sound, std::move(retry)));
  s.bind("menu1", Event::Click, game.stopping_sound_first_if(g.flow.menu_stops_sound, std::move(menu)));
  // What was reached: that step's card, and its speaker reads the step's words.
  const int reached = std::clamp(*g.reached, 1, step_count(g));
  // Frame and step have the same number: 3 reached shows frame 3. The clamp holds it to the steps
  // there are, so with five steps 0 becomes 1 and 7 becomes 5.
  s.stop_on(s.find_quiet("langkah"), reached);
  s.bind(s.find_quiet("dengar_langkah"), Event::Click,
         {"dengar", [&game, sound = Game::read_aloud_sound(scene_of(g), reached, 1)] { game.read_aloud(sound); }});
}

// What each step screen's scripts name, for the artwork checks.
std::vector<Stage::Need> needs_of(Game& game, const CookingGame& g, std::size_t index) {
  std::vector<Stage::Need> needs;
  shell::ScoredGame boxes = cooking_score(game, g.snack);
  needs.push_back({boxes.scorebox, Kind::Text});
  needs.push_back({boxes.timerbox, Kind::Text});
  if (index == 0) needs.push_back({std::string(kBack), Kind::Control});
  if (index >= g.steps.size()) return needs;
  needs.push_back({std::string(shell::kHintPointer), Kind::Clip});
  for (const char* name : kLeaveQuestion)
    needs.push_back({name, std::string_view(name) == "keluar_kotak" ? Kind::Clip : Kind::Control});
  const Step& step = g.steps[index];
  auto clip = [&needs](const std::string& n) { needs.push_back({n, Kind::Clip}); };
  for (const auto& n : step.hide) clip(n);
  for (const StepAction& a : step.actions) {
    clip(a.control);
    // These two kinds act on the control itself and show nothing else, so asking for 'telur1'
    // beside 'telur' would demand a clip the step does not use.
    if (a.kind != ActionKind::WrongTap && a.kind != ActionKind::ClipPlay) clip(name_of(a.control, a.shows));
    for (const auto& n : a.also_show) clip(n);
    for (const auto& n : a.also_hide) clip(n);
  }
  if (step.watcher)
    for (const auto& n : step.watcher->shown) clip(n);
  if (step.stroke) {
    clip(step.stroke->tool);
    for (const auto& n : step.stroke->advance) clip(n);
    clip(step.stroke->hint);
  }
  clip(step.next_arrow);
  return needs;
}

}  // namespace

// ---- clips that show a next arrow by themselves -------------------------------------------

void install_end_reveals(Game& game) {
  Stage& s = game.stage();
  for (const shell::ClipClass& c : shell::kClipClasses) {
    s.set_frame_action(c.name, 1, [&s](shell::Element& clip) { s.stop_on(&clip, 1); });
    if (c.stirring) {
      // The clip halts on each frame from 2 on, so each next_frame() moves it on by one and plays
      // the stirring inside it. With reveal_frame 4, a clip on frame 1 shows the arrow at the
      // third move.
      for (int f = 2; f <= c.reveal_frame; ++f)
        s.set_frame_action(c.name, f, [&s, c, f](shell::Element& clip) {
          s.stop_on(&clip, f);
          s.play_from(s.find_in(clip, c.stirring), 2);
          if (f == c.reveal_frame) s.show(c.arrow);
        });
    } else {
      s.set_frame_action(c.name, c.reveal_frame, [&s, c](shell::Element& clip) {
        // Without stops_there the clip shows the arrow in passing and is not halted.
        if (c.stops_there) s.stop_on(&clip, c.reveal_frame);
        s.show(c.arrow);
      });
    }
  }
}

std::string scene_of(const CookingGame& g) { return "masak " + g.name; }

int step_count(const CookingGame& g) { return int(g.steps.size()); }

shell::ScoredGame cooking_score(Game& game, int snack) {
  const std::string& name = game.stage().library().snacks[std::size_t(snack)].name;
  return {game.state().cooking[std::size_t(snack)], "scorebox" + name, "timerbox" + name};
}

// The position in library.snacks becomes the game's `snack`, the index by which its record and its
// name are looked up later. at() throws if a snack has no kitchen.
std::vector<CookingGame> cooking_games(const shell::Library& library) {
  std::vector<CookingGame> games;
  for (std::size_t snack = 0; snack < library.snacks.size(); ++snack) {
    const std::string& name = library.snacks[snack].name;
    const auto& table = library.kitchens.at(name);  // the loader gives every snack its kitchen
    games.push_back({.snack = int(snack), .name = name, .flow = table->flow, .steps = table->steps});
  }
  return games;
}

// The table moves into shared ownership because the scripts set here run after this returns; each
// holds its own `gp`, so the table lasts as long as they do.
void install_cooking_game(Game& game, CookingGame game_table) {
  auto gp = std::make_shared<const CookingGame>(std::move(game_table));
  const CookingGame& g = *gp;
  Stage& s = game.stage();
  for (std::size_t i = 0; i < std::size_t(step_count(g)); ++i) {
    int global = screen(game, g, int(i) + 1);
    s.declare_needs(global, needs_of(game, g, i));
    s.set_entry_script(global, [&game, gp, i] { enter_step(game, gp, i); });
    game.hints().add_screen(global, [&game, gp, i] { return next_to_do(game, gp->steps[i]); });
  }
  s.declare_needs(screen(game, g, won_screen(g)),
                  {{cooking_score(game, g.snack).scorebox, Kind::Text}, {"menu1", Kind::Control}});
  s.set_entry_script(screen(game, g, won_screen(g)), [&game, gp] { enter_won(game, *gp); });
  s.declare_needs(screen(game, g, timed_out_screen(g)), {{"ulang1", Kind::Control}, {"menu1", Kind::Control}});
  s.set_entry_script(screen(game, g, timed_out_screen(g)), [&game, gp] { enter_timed_out(game, *gp); });
  // After the screens' own scripts: the speakers beside their texts.
  for (int n = 1; n <= timed_out_screen(g); ++n) game.add_speakers(screen(game, g, n));
}

// The clip classes and the keyboard's question on the back control are shared by all the games, so
// they are set up once here and not in the loop over the games.
void install_cooking(Game& game) {
  install_end_reveals(game);
  game.stage().focus_after_the_rest("dengar_langkah");
  game.stage().on_keyboard_press(std::string(kBack), {"ask before leaving", [&game] {
                                   show_leave_question(game.stage(), true);
                                 }});
  for (CookingGame& g : cooking_games(game.stage().library())) install_cooking_game(game, std::move(g));
}

}  // namespace cooking
