// SPDX-License-Identifier: GPL-3.0-or-later
// The game as the platform sees it: the stage, sound, timers and game state.
// The screens' scripts are installed from outside (app/scripts). The platform delivers its events
// here one at a time; each runs to its end before the next.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/game_state.h"
#include "shell/hints.h"
#include "shell/platform.h"
#include "shell/progress.h"
#include "shell/sound.h"
#include "shell/stage.h"
#include "shell/timers.h"

namespace shell {

// The keys the game answers. Tab and Shift+Tab move the focus, Return and
// Space press the focused control; the rest belong to the window (full
// screen, muting) and reach the game only to be passed by.
enum class Key { Tab, ShiftTab, Return, Space, Escape, F11, M, Backspace };

class Game {
 public:
  // Progress goes to `store`, or, without one, to memory for this run only.
  Game(const Library& library, Platform& platform, ProgressStore* store = nullptr);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  void start();  // enters the title screen

  // ---- from the platform ---------------------------------------------------
  void frame_tick();
  void timer_tick(TimerId id);
  void sound_completed(PlaybackId id);
  void pointer_press(double x, double y);
  void pointer_move(double x, double y);
  void pointer_release(double x, double y);
  void key_press(Key key);
  // Letters typed on a keyboard (UTF-8), for the screen that takes a name.
  void text_input(std::string_view text);
  // Whether the screen shown takes typing: the window then lets letters be
  // letters (M types an m instead of turning the sound off).
  bool wants_text() const { return text_entry() != nullptr; }
  struct TextEntry {
    std::function<bool()> wanted;
    std::function<void(std::string_view)> typed;
    std::function<void()> erased;
  };
  // One per screen that takes typing; the first that wants it gets it.
  void on_text(TextEntry entry) { text_entries_.push_back(std::move(entry)); }
  // Goes to scene/n as an action would (the review aid of the driver);
  // false outside the scene table.
  bool navigate(std::string_view scene, int n);

  // The screens (global numbers) that the one shown may lead to, likeliest
  // first: those its shown controls go to, then the next, the one after and
  // the previous screen of its scene, where step arrows, countdowns and
  // quiz results go, then the rest of its scene and, in a snack's lesson or
  // kitchen, its game list. The window prepares their pictures ahead of
  // time, as many as its memory allows.
  std::vector<int> screens_ahead() const;

  // ---- for the scripts -----------------------------------------------------
  Stage& stage() { return stage_; }
  const Stage& stage() const { return stage_; }
  SoundService& sounds() { return sounds_; }
  Hints& hints() { return hints_; }
  Timers& timers() { return timers_; }
  GameState& state() { return state_; }
  void end(int exit_code);
  bool ended() const { return ended_; }
  // Sound off and on for the whole run (the title's switch, the M key); the
  // screens that show the sound's state follow at once.
  bool sound_muted() const { return platform_.muted(); }
  void toggle_sound();  // and keeps the switch for the one playing
  void on_sound_toggled(std::function<void()> follow) { sound_toggled_ = std::move(follow); }

  // Escape, when the window does not take it for itself (leaving full
  // screen): the screen shown may answer it (the grown-ups' corner closes).
  void on_escape(std::function<void()> escape) { escape_ = std::move(escape); }

  // Who is playing and what they have done. Choosing a player brings back
  // their settings (the sound's switch, the volumes).
  ProgressBook& progress() { return progress_; }
  const ProgressBook& progress() const { return progress_; }
  bool choose_player(std::string_view player_id);
  // The one playing's sound settings (mute, each kind's volume) made the
  // platform's, after a grown-up changed them.
  void apply_player_settings();
  // ---- language ---------------------------------------------------------------
  // Indonesian ("id"), then the build's other languages by code.
  std::vector<std::string> languages() const { return language_codes(stage_.library().languages); }
  const std::string& language() const { return language_; }
  // Every text on view and the voices follow at once, sounds that play go
  // on; the choice is kept as the one playing's setting. False, and no
  // change, for a code without a catalogue.
  bool set_language(std::string_view code);
  // The language for a player who has not chosen one (the window's
  // DAPUR_LANG, the page's language). False for a code without a catalogue.
  bool set_default_language(std::string_view code);
  // A language's name in that language ("English"), for choosing it.
  std::string language_name(std::string_view code) const;
  // The scripts' own texts in the language shown: `text` is Indonesian;
  // `context` tells apart the same words meant otherwise.
  std::string tr(std::string_view text) const;
  std::string tr_in(std::string_view context, std::string_view text) const;
  // A text with a number in it, "{n} permainan": its form for n, as the
  // language counts, with {n} filled in.
  std::string tr_n(std::string_view text, std::string_view plural_text, long n) const;
  // Runs after every change of language: a screen whose scripts wrote texts
  // writes them again.
  void on_language_changed(std::function<void()> follow) { language_followers_.push_back(std::move(follow)); }

  // Records a game as it ends, with the record's fields (score, time left,
  // wrong taps), and keeps its stars in the record for the won screen.
  void record_game(std::string_view snack, GameKind kind, Outcome outcome, GameRecord& record, int seconds_limit);

  // Ready-made actions; their ids make re-binding harmless.
  Action go_to_screen(int n);
  Action go_to_scene_screen(std::string scene, int n);
  Action stop_every_sound_then(Action next);
  // The same where `stop` holds; otherwise `next` alone, leaving sounds playing.
  Action stopping_sound_first_if(bool stop, Action next);

  // Reading aloud: a screen's speakers dengar, dengar2 ... each read their
  // text, the sound baca_<scene>_<screen>[_<n>] (spaces in the scene's name
  // as "_"). A read-aloud stops the one before it and no other sound.
  void add_speakers(int global);
  void read_aloud(const std::string& sound);
  static std::string speaker_name(int n) { return n == 1 ? "dengar" : "dengar" + std::to_string(n); }
  static std::string read_aloud_sound(std::string_view scene, int screen, int n);
  static constexpr int kMostSpeakers = 9;  // on one screen

  // Whether a playback is the current one of a loop (the driver marks it "~").
  bool is_loop_playback(PlaybackId id) const { return sounds_.subscribed(id); }

 private:
  Platform& platform_;
  std::unique_ptr<MemoryStore> own_store_;  // when no store was given
  ProgressBook progress_;
  Stage stage_;
  SoundService sounds_;
  Timers timers_;
  GameState state_;
  Hints hints_;
  bool ended_ = false;
  PlaybackId reading_ = 0;  // the read-aloud playing, or the last one
  std::function<void()> sound_toggled_;
  std::string language_{kSourceLanguage};
  std::string default_language_{kSourceLanguage};
  std::vector<std::function<void()>> language_followers_;
  void switch_language(std::string_view code);  // without keeping it
  std::function<void()> escape_;
  const TextEntry* text_entry() const;
  std::vector<TextEntry> text_entries_;
};

}  // namespace shell
