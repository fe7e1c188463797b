/*
 * Installs the scripts of screens 1, 2, 4 and 5 in every snack's scene and leaves screen 3 to
 * install_quiz. Each screen first declares the elements its script needs, then gets an entry
 * script that binds the clicks. What differs between snacks is read from kLessons by snack number.
 * The quiz record in the game state links the screens: the quiz fills it, and the result screens
 * play their sounds from it.
 */
#include "lessons/lessons.h"

#include <array>

#include "lessons/answer_keys.h"
#include "shell/game.h"
#include "shell/snacks.h"

namespace lessons {

using shell::Action;
using shell::Event;
using shell::Game;
using shell::Kind;

namespace {

constexpr bool kStop = true, kGoOn = false;

// The row number is the snack number, so rows must keep the order of kSnacks. Row 0 reads: the won
// screen's controls stop the sounds, retry lets them go on, and menu1 returns to the intro; it is
// the only row with that last flag set.
constexpr std::array<Lesson, 10> kLessons{{
    {"backl", "gl", "inslum", "backl2", kStop, kGoOn, true},
    {"backb", "gl", "insbol", "backb2", kStop, kStop, false},
    {"backc", "gl", "inscur", "backc2", kStop, kStop, false},
    {"backce", "gl", "insnil", "backce2", kGoOn, kStop, false},
    {"backle", "gl", "inskle", "backle2", kGoOn, kStop, false},
    {"backo", "gl", "inson", "backo2", kGoOn, kStop, false},
    {"backse", "gj", "inssemm", "bacsem2", kGoOn, kStop, false},
    {"backlup", "gj", "inslup", "backlup2", kGoOn, kStop, false},
    {"backget", "gh", "insget", "backget2", kGoOn, kStop, false},
    {"backro", "gh", "inskro", "backro2", kGoOn, kStop, false},
}};

std::string scene_of(int snack) { return std::string(shell::kSnacks[snack].name); }
// Turns a screen number within the snack's scene into the stage's global one. The result is used
// unchecked, so the scene must have a screen n.
int screen(int snack, int n) { return *shell::global_number(scene_of(snack), n); }

void install_intro(Game& g, int snack) {
  const Lesson& l = kLessons[snack];
  const int list = shell::kSnacks[snack].game_list;
  shell::Stage& s = g.stage();

  s.declare_needs(screen(snack, 1), {{std::string(l.back), Kind::Control},
                                     {std::string(l.game_list), Kind::Control},
                                     {std::string(l.instructions), Kind::Control},
                                     {std::string(kPlay), Kind::Control}});
  // The script runs long after this function returns. It can hold l by reference because kLessons
  // is static; a local copy of the row would be gone by then.
  s.set_entry_script(screen(snack, 1), [&g, &l, snack, list] {
    shell::Stage& s = g.stage();
    // Back to the list: the narration stops and the title tune sounds once.
    s.bind(l.back, Event::Click, {"leave lesson " + scene_of(snack), [&g, list] {
                                    g.sounds().stop_every_sound();
                                    g.stage().go_to_scene_screen("game", list);
                                    // The tune comes last, since the stop above would silence it
                                    // if it were started earlier.
                                    g.sounds().play(g.state().mySound1a.object());
                                  }});
    s.bind(l.instructions, Event::Click, g.go_to_screen(2));
    s.bind(kPlay, Event::Click, g.go_to_screen(3));
    s.bind(l.game_list, Event::Click, g.go_to_scene_screen("game", list));
    shell::Loop& narration = g.state().narration[snack];
    narration.create("audiobahan");
    narration.start(g.sounds());
  });

  s.declare_needs(screen(snack, 2), {{std::string(l.instructions_back), Kind::Control}});
  s.set_entry_script(screen(snack, 2), [&g, &l] {
    // Screen 1 creates and starts its narration again on entry, so the sounds are stopped on the
    // way back to keep two narrations from overlapping.
    g.stage().bind(l.instructions_back, Event::Click, g.stop_every_sound_then(g.go_to_screen(1)));
  });
}

void install_results(Game& g, int snack) {
  const Lesson& l = kLessons[snack];
  shell::Stage& s = g.stage();

  s.declare_needs(screen(snack, 4), {{"backbhn", Kind::Control},
                                     {"masak", Kind::Control},
                                     {quiz_game(g, snack).scorebox, Kind::Text}});
  s.set_entry_script(screen(snack, 4), [&g, &l, snack] {
    shell::Stage& s = g.stage();
    s.bind("backbhn", Event::Click, g.stopping_sound_first_if(l.won_controls_stop, g.go_to_screen(1)));
    s.bind("masak", Event::Click,
           g.stopping_sound_first_if(l.won_controls_stop, g.go_to_scene_screen("masak " + scene_of(snack), 1)));
    // The box stands in the won screen's score frame (lessons/answer_keys.yaml).
    const shell::Quizzes& quizzes = s.library().quizzes;
    s.move_by(quiz_game(g, snack).scorebox, quizzes.won_score_dx, quizzes.won_score_dy);
    shell::SoundObject& win = g.state().quiz[snack].win;
    // The winning sound is set here, while enter_quiz sets the other three sounds of the record.
    win = {"winning"};
    g.sounds().play(win);
  });

  s.declare_needs(screen(snack, 5), {{"ulang1", Kind::Control}, {"menu1", Kind::Control}});
  s.set_entry_script(screen(snack, 5), [&g, &l, snack] {
    shell::Stage& s = g.stage();
    // Relies on enter_quiz having set this sound, which holds because the quiz's countdown leads
    // here.
    g.sounds().play(g.state().quiz[snack].timeout);
    s.bind("ulang1", Event::Click, g.stopping_sound_first_if(l.retry_stops, g.go_to_screen(3)));
    Action menu = l.menu_to_intro ? g.go_to_screen(1)
                                  : g.go_to_scene_screen("game", shell::kSnacks[snack].game_list);
    // Stops the sounds for every snack, whichever target was chosen; only the retry control above
    // depends on the table.
    s.bind("menu1", Event::Click, g.stop_every_sound_then(std::move(menu)));
  });
}

}  // namespace

std::span<const Lesson> lessons_table() { return kLessons; }

shell::ScoredGame quiz_game(Game& game, int snack) {
  // Snacks count from 0 but the boxes from 1: snack 9 has scorebox10 and timerbox10.
  std::string n = std::to_string(snack + 1);
  return {game.state().quiz[snack], "scorebox" + n, "timerbox" + n};
}

// Starting and stopping the watcher both take the id from here, so they always name the same one.
std::string quiz_watcher(int snack) { return "quiz watcher " + std::to_string(snack + 1); }

void install_lessons(Game& game) {
  for (int snack = 0; snack < int(kLessons.size()); ++snack) {
    install_intro(game, snack);
    install_quiz(game, snack);
    install_results(game, snack);
  }
}

}  // namespace lessons
