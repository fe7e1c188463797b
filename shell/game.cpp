#include "shell/game.h"

namespace shell {

Game::Game(const Library& library, Platform& platform)
    : platform_(platform), stage_(library), sounds_(platform), timers_(platform) {}

void Game::start() {
  stage_.start();
  stage_.settle();
}

// Once the game has ended nothing more happens, whatever still arrives.
void Game::frame_tick() {
  if (ended_) return;
  stage_.tick();
  stage_.settle();
}

void Game::timer_tick(TimerId id) {
  if (ended_) return;
  timers_.tick(id);
  stage_.settle();
}

void Game::sound_completed(PlaybackId id) {
  if (ended_) return;
  sounds_.completed(id);
  stage_.settle();
}

void Game::pointer_press(double x, double y) {
  if (ended_) return;
  stage_.press(x, y);
  stage_.settle();
}

void Game::pointer_move(double x, double y) {
  if (ended_) return;
  stage_.move(x, y);
  stage_.settle();
}

void Game::pointer_release(double x, double y) {
  if (ended_) return;
  stage_.release(x, y);
  stage_.settle();
}

void Game::key_press(Key key) {
  if (ended_) return;
  switch (key) {
    case Key::Tab: stage_.focus_next(); break;
    case Key::ShiftTab: stage_.focus_previous(); break;
    case Key::Return:
    case Key::Space: stage_.activate_focused(); break;
    case Key::Escape:
    case Key::F11:
    case Key::M: break;  // the window's own keys
  }
  stage_.settle();
}

bool Game::navigate(std::string_view scene, int n) {
  if (ended_) return false;
  bool ok = stage_.go_to_scene_screen(scene, n);
  stage_.settle();
  return ok;
}

void Game::end(int exit_code) {
  if (ended_) return;
  ended_ = true;
  platform_.end(exit_code);
}

Action Game::go_to_screen(int n) {
  return {"go to screen " + std::to_string(n), [this, n] { stage_.go_to_screen(n); }};
}

Action Game::go_to_scene_screen(std::string scene, int n) {
  std::string id = "go to " + scene + "/" + std::to_string(n);
  return {id, [this, scene = std::move(scene), n] { stage_.go_to_scene_screen(scene, n); }};
}

Action Game::stop_every_sound_then(Action next) {
  return {"stop every sound, then " + next.id, [this, run = std::move(next.run)] {
            sounds_.stop_every_sound();
            run();
          }};
}

Action Game::stopping_sound_first_if(bool stop, Action next) {
  if (!stop) return next;
  return stop_every_sound_then(std::move(next));
}

}  // namespace shell
