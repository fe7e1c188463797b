// SPDX-License-Identifier: GPL-3.0-or-later
// The ingredient quiz, one engine for every snack, run on the snack's
// answer key. Taking an ingredient hides it and shows its used picture and
// check mark; the watcher wins the quiz on the tick after the last check mark
// shows; the countdown ends it as timed out; the back control leaves it.
#include <string>
#include <vector>

#include "lessons/lessons.h"
#include "shell/game.h"

namespace lessons {

using shell::Event;
using shell::Game;
using shell::Kind;
using shell::Stage;

namespace {

// Every quiz that ends goes into the player's record, before the screen it
// ends on is entered (the won screen shows the stars it earned).
void record_quiz(Game& g, int snack, shell::Outcome outcome) {
  g.record_game(g.stage().library().snacks[std::size_t(snack)].name, shell::GameKind::Quiz, outcome,
                g.state().quiz[std::size_t(snack)], kQuizSeconds);
}

// Ends a running quiz: its watcher and its countdown stop together.
void stop_quiz(Game& g, int snack) {
  // The win, the timeout and the back control all end here, so neither the watcher nor the
  // countdown is left to act once the quiz is over.
  g.stage().stop_watcher(quiz_watcher(snack));
  shell::stop_countdown(g, quiz_game(g, snack));
}

void enter_quiz(Game& g, int snack, const FoundAtTimeOut& found) {
  Stage& s = g.stage();
  const shell::SnackQuiz& key = s.library().snacks[std::size_t(snack)].quiz;
  shell::GameRecord& quiz = g.state().quiz[std::size_t(snack)];

  quiz.benar = {"benar"};
  quiz.salah = {"salah"};
  quiz.timeout = {"timeout"};
  quiz.wrong_taps = 0;
  shell::reset_score(quiz_game(g, snack));

  for (std::size_t i = 0; i < key.correct.size(); ++i) {
    s.hide(check_mark(int(i) + 1));
    s.hide(used_picture(key.correct[i]));
  }

  for (std::size_t i = 0; i < key.correct.size(); ++i) {
    std::string item(key.correct[i]);
    int check = int(i) + 1;
    s.bind(item, Event::Click, {"take " + item, [&g, snack, item, check] {
                                  Stage& s = g.stage();
                                  s.hide(item);
                                  s.show(used_picture(item));
                                  s.show(check_mark(check));
                                  shell::add_points(g, quiz_game(g, snack), kQuizRight);
                                  g.sounds().play(g.state().quiz[std::size_t(snack)].benar);
                                }});
  }
  std::vector<std::string> marks;
  for (std::size_t i = 0; i < key.correct.size(); ++i) marks.push_back(check_mark(int(i) + 1));
  s.start_watcher(quiz_watcher(snack), [&g, snack, marks = std::move(marks)] {
    for (const std::string& mark : marks)
      if (!g.stage().is_shown(mark)) return;
    g.sounds().stop_every_sound();
    record_quiz(g, snack, shell::Outcome::Won);
    g.stage().go_to_screen(4);
    stop_quiz(g, snack);
  });
  s.bind(key.back, Event::Click, {"leave quiz", [&g, snack] {
                                    g.sounds().stop_every_sound();
                                    record_quiz(g, snack, shell::Outcome::Left);
                                    g.stage().go_to_screen(1);
                                    stop_quiz(g, snack);
                                  }});
  for (const std::string& wrong : key.distractors)
    s.bind(wrong, Event::Click, {"wrong tap", [&g, snack, item = wrong] {
                                   g.stage().mark_wrong(item);
                                   ++g.state().quiz[std::size_t(snack)].wrong_taps;
                                   shell::add_points(g, quiz_game(g, snack), kQuizWrong);
                                   g.sounds().play(g.state().quiz[std::size_t(snack)].salah);
                                 }});

  s.hide(key.panel);
  s.hide(kCloseHelp);
  s.bind(key.help, Event::Click, {"open help", [&g, panel = key.panel] {
                                    g.stage().show(panel);
                                    g.stage().show(kCloseHelp);
                                  }});
  s.bind(kCloseHelp, Event::Click, {"close help", [&g, panel = key.panel] {
                                      g.stage().hide(panel);
                                      g.stage().hide(kCloseHelp);
                                    }});

  shell::start_countdown(g, quiz_game(g, snack), kQuizSeconds, [&g, snack, found, &key] {
    found->clear();
    for (std::size_t i = 0; i < key.correct.size(); ++i) found->push_back(g.stage().is_shown(check_mark(int(i) + 1)));
    record_quiz(g, snack, shell::Outcome::TimedOut);
    g.stage().go_to_screen(5);
    stop_quiz(g, snack);
  });
}

}  // namespace

void install_quiz(Game& game, int snack, FoundAtTimeOut found) {
  const shell::Snack& sn = game.stage().library().snacks[std::size_t(snack)];
  const shell::SnackQuiz& key = sn.quiz;
  std::vector<Stage::Need> needs;
  for (std::size_t i = 0; i < key.correct.size(); ++i) {
    needs.push_back({std::string(key.correct[i]), Kind::Clip});
    needs.push_back({used_picture(key.correct[i]), Kind::Clip});
    needs.push_back({check_mark(int(i) + 1), Kind::Clip});
  }
  for (const std::string& wrong : key.distractors) needs.push_back({wrong, Kind::Clip});
  needs.push_back({std::string(key.help), Kind::Control});
  needs.push_back({std::string(key.panel), Kind::Clip});
  needs.push_back({std::string(kCloseHelp), Kind::Control});
  needs.push_back({std::string(key.back), Kind::Control});
  shell::ScoredGame boxes = quiz_game(game, snack);
  needs.push_back({boxes.scorebox, Kind::Text});
  needs.push_back({boxes.timerbox, Kind::Text});

  needs.push_back({std::string(shell::kHintPointer), Kind::Clip});

  int global = *game.stage().scenes().global_number(sn.name, 3);
  game.stage().declare_needs(global, needs);
  game.stage().set_entry_script(global, [&game, snack, found] { enter_quiz(game, snack, found); });
  // A child who is stuck is shown an ingredient still to find, the first
  // in the check marks' order.
  game.hints().add_screen(global, [&game, &key] {
    Stage& s = game.stage();
    for (const std::string& item : key.correct)
      if (shell::Element* e = s.find_quiet(item); s.is_shown(e) && s.reach_point(*e)) return shell::Hints::Pointing{e, 1};
    return shell::Hints::Pointing{};
  });
}

}  // namespace lessons
