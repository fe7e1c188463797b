// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/lessons.h"

#include "shell/game.h"

namespace lessons {

using shell::Action;
using shell::Event;
using shell::Game;
using shell::Kind;

namespace {

const shell::Snack& snack_of(Game& g, int snack) { return g.stage().library().snacks[std::size_t(snack)]; }
int screen(Game& g, int snack, int n) { return *g.stage().scenes().global_number(snack_of(g, snack).name, n); }

void install_intro(Game& g, int snack) {
  const shell::Snack& sn = snack_of(g, snack);
  const shell::SnackLesson& l = sn.lesson;
  const int list = sn.game_list();
  shell::Stage& s = g.stage();

  s.declare_needs(screen(g, snack, 1), {{l.back, Kind::Control},
                                        {l.game_list, Kind::Control},
                                        {l.instructions, Kind::Control},
                                        {std::string(kPlay), Kind::Control}});
  s.set_entry_script(screen(g, snack, 1), [&g, &sn, &l, snack, list] {
    shell::Stage& s = g.stage();
    // Back to the list: the narration stops and the title tune sounds once.
    s.bind(l.back, Event::Click, {"leave lesson " + sn.name, [&g, list] {
                                    g.sounds().stop_every_sound();
                                    g.stage().go_to_scene_screen("game", list);
                                    g.sounds().play(g.state().mySound1a.object());
                                  }});
    s.bind(l.instructions, Event::Click, g.go_to_screen(2));
    s.bind(kPlay, Event::Click, g.go_to_screen(3));
    s.bind(l.game_list, Event::Click, g.go_to_scene_screen("game", list));
    shell::Loop& narration = g.state().narration[std::size_t(snack)];
    narration.create(l.narration);
    narration.start(g.sounds());
  });

  s.declare_needs(screen(g, snack, 2), {{l.instructions_back, Kind::Control}});
  s.set_entry_script(screen(g, snack, 2), [&g, &l] {
    g.stage().bind(l.instructions_back, Event::Click, g.stop_every_sound_then(g.go_to_screen(1)));
  });
}

// The timed-out screen's cards: each ingredient's stands at its place in the
// left panel; the found ones move to the left panel's first places, in
// order, the missed ones to the right panel's.
void show_found_and_missed(Game& g, const shell::SnackQuiz& key, const std::vector<bool>& found) {
  shell::Stage& s = g.stage();
  std::vector<std::pair<double, double>> places;
  std::vector<shell::Element*> cards;
  for (const std::string& item : key.correct) {
    shell::Element* card = s.find_quiet("temu_" + item);
    if (!card) return;
    cards.push_back(card);
    places.emplace_back(card->x(), card->y());
  }
  std::size_t found_n = 0, missed_n = 0;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const bool was_found = i < found.size() && found[i];
    const auto [x, y] = places[was_found ? found_n++ : missed_n++];
    s.set_position(cards[i], was_found ? x : x + kMissedDx, y);
    s.stop_on(cards[i], was_found ? 1 : 2);
  }
}

void install_results(Game& g, int snack, FoundAtTimeOut found) {
  const shell::Snack& sn = snack_of(g, snack);
  const shell::SnackLesson& l = sn.lesson;
  shell::Stage& s = g.stage();

  s.declare_needs(screen(g, snack, 4), {{"backbhn", Kind::Control},
                                        {"masak", Kind::Control},
                                        {quiz_game(g, snack).scorebox, Kind::Text}});
  s.set_entry_script(screen(g, snack, 4), [&g, &sn, &l, snack] {
    shell::Stage& s = g.stage();
    s.bind("backbhn", Event::Click, g.stopping_sound_first_if(l.won_controls_stop, g.go_to_screen(1)));
    s.bind("masak", Event::Click,
           g.stopping_sound_first_if(l.won_controls_stop, g.go_to_scene_screen(sn.kitchen_scene(), 1)));
    // The box stands in the won screen's score frame (lessons/quiz.yaml).
    const shell::Quizzes& quizzes = s.library().quizzes;
    s.move_by(quiz_game(g, snack).scorebox, quizzes.won_score_dx, quizzes.won_score_dy);
    shell::SoundObject& win = g.state().quiz[std::size_t(snack)].win;
    win = {"winning"};
    g.sounds().play(win);
  });

  s.declare_needs(screen(g, snack, 5), {{"ulang1", Kind::Control}, {"menu1", Kind::Control}});
  s.set_entry_script(screen(g, snack, 5), [&g, &sn, &l, snack, found] {
    shell::Stage& s = g.stage();
    show_found_and_missed(g, sn.quiz, *found);
    g.sounds().play(g.state().quiz[std::size_t(snack)].timeout);
    s.bind("ulang1", Event::Click, g.stopping_sound_first_if(l.retry_stops, g.go_to_screen(3)));
    Action menu = l.menu_to_intro ? g.go_to_screen(1) : g.go_to_scene_screen("game", sn.game_list());
    s.bind("menu1", Event::Click, g.stop_every_sound_then(std::move(menu)));
  });
}

}  // namespace

shell::ScoredGame quiz_game(Game& game, int snack) {
  std::string n = std::to_string(snack + 1);
  return {game.state().quiz[std::size_t(snack)], "scorebox" + n, "timerbox" + n};
}

// Starting and stopping the watcher both take the id from here, so they always name the same one.
std::string quiz_watcher(int snack) { return "quiz watcher " + std::to_string(snack + 1); }

void install_lessons(Game& game) {
  // The won screen's way back to the lesson and the timed-out screen's way
  // to the menu come after the way on (the back arrows do by their look).
  for (const char* back : {"backbhn", "menu1"}) game.stage().focus_at_the_end(back);
  for (int snack = 0; snack < int(game.stage().library().snacks.size()); ++snack) {
    install_intro(game, snack);
    auto found = std::make_shared<std::vector<bool>>();
    install_quiz(game, snack, found);
    install_results(game, snack, found);
    // After the screens' own scripts: the speakers beside their texts. The
    // intro's game-list control leaves the lesson too: it comes last.
    game.stage().focus_at_the_end(snack_of(game, snack).lesson.game_list);
    for (int n = 1; n <= 5; ++n) game.add_speakers(screen(game, snack, n));
  }
}

}  // namespace lessons
