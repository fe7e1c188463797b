// SPDX-License-Identifier: GPL-3.0-or-later
// The headless twin of the SDL front end, for the driver and the tests: a
// virtual clock that starts at 0 and moves only when told, and virtual sounds
// that last as long as the real assets and end on that clock.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_clock.h"
#include "shell/game.h"
#include "shell/platform.h"

namespace platform {

class HeadlessPlatform : public shell::Platform {
 public:
  HeadlessPlatform();

  // The game to deliver events to; set once, before anything happens.
  void attach(shell::Game& game) { game_ = &game; }

  // Advances the virtual clock, delivering in time order every frame tick,
  // countdown tick and sound end that falls due. Stops early if the game ends.
  void advance(EventClock::Ms ms);
  EventClock::Ms now() const { return clock_.now(); }

  // A key pressed on the virtual keyboard, delivered at once.
  void key(shell::Key key);

  struct Sounding {
    shell::PlaybackId id;
    std::string sound;
    EventClock::Ms started;
    int volume;  // percent of full, as its kind's volume stood when it started
    // What it plays: the sound's name for its Indonesian recording, or
    // "CODE/NAME" for another language's (platform::sound_recording).
    std::string recording;
  };
  const std::vector<Sounding>& sounding() const { return sounding_; }
  std::optional<int> exit_code() const { return exit_code_; }

  // Length in ms of a library sound (its Indonesian recording, or that of
  // the voices' language `code`); unknown sounds last one frame.
  static EventClock::Ms sound_length(std::string_view sound, std::string_view code = "id");

  // shell::Platform
  shell::PlaybackId play_sound(std::string_view sound) override;
  void stop_all_sounds() override;
  void stop_sound(shell::PlaybackId id) override;
  shell::TimerId start_timer(int period_ms) override;
  void stop_timer(shell::TimerId id) override;
  void end(int exit_code) override { exit_code_ = exit_code; }
  // Only noted: silent or not, a playback runs the same course.
  void set_muted(bool muted) override { muted_ = muted; }
  bool muted() const override { return muted_; }
  // Only noted, like the mute: each playback keeps the volume it started at.
  void set_volume(shell::SoundKind kind, int percent) override { volumes_[kind] = percent; }
  int volume(shell::SoundKind kind) const;
  // Playbacks started from now on last as long as this language's
  // recordings; those sounding keep theirs.
  void set_voice_language(std::string_view code) override { voice_ = code; }
  const std::string& voice_language() const { return voice_; }

 private:
  shell::Game* game_ = nullptr;
  EventClock clock_;
  std::vector<Sounding> sounding_;  // in start order
  shell::PlaybackId next_playback_ = 1;
  std::optional<int> exit_code_;
  bool muted_ = false;
  std::map<shell::SoundKind, int> volumes_;
  std::string voice_ = "id";
};

}  // namespace platform
