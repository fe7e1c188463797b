// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine needs from the machine, and nothing more: library sounds
// (and turning them all off), repeating timers and the end of the program. The SDL2 front end and the
// headless driver each implement it; the engine never reads a clock or a file.
// In the other direction the platform calls Game's frame_tick(), timer_tick(),
// sound_completed() and pointer methods, one at a time on one thread.
#pragma once

#include <string_view>

namespace shell {

using PlaybackId = int;  // 0 means "no playback"
using TimerId = int;     // 0 means "no timer"

// What a sound is, for its volume (shell/sound.h sorts the library's sounds).
enum class SoundKind { Music, Voice, Effects };
inline constexpr int kFullVolume = 100;  // percent

class Platform {
 public:
  virtual ~Platform() = default;

  // Starts a new, independent playback of a library sound from its beginning.
  // Its end is reported through Game::sound_completed() unless it is stopped.
  virtual PlaybackId play_sound(std::string_view sound) = 0;
  // Stops every playback at once; a stopped playback is never reported.
  virtual void stop_all_sounds() = 0;
  // Stops that one playback, if it still sounds, and reports it never.
  virtual void stop_sound(PlaybackId id) = 0;
  // Every sound silent, or heard again, for the rest of this run. Silent
  // playbacks still start, last their length and report their ends.
  virtual void set_muted(bool muted) = 0;
  virtual bool muted() const = 0;
  // The loudness of one kind of sound, 0 to kFullVolume percent, for the
  // playbacks started from now on (and, where the platform can, those
  // playing). Muting goes over it. A platform without volumes plays all at
  // full loudness.
  virtual void set_volume(SoundKind kind, int percent) {
    (void)kind;
    (void)percent;
  }

  // The language whose recordings the voices use from now on: the
  // narration and the read-aloud sounds have one in each language the game
  // was built with (sounds/<code>/<sound>.ogg), and a sound without one in
  // that language plays its Indonesian recording. Playbacks that sound go
  // on as they are. "id" is the game's own language.
  virtual void set_voice_language(std::string_view code) { (void)code; }

  // A repeating timer: Game::timer_tick(id) every period, first one period
  // from now, until stopped.
  virtual TimerId start_timer(int period_ms) = 0;
  virtual void stop_timer(TimerId id) = 0;

  // Ends the program with this exit code once the current event is handled.
  virtual void end(int exit_code) = 0;
};

// The per-frame tick: clips advance and watchers run 25 times a second.
inline constexpr int kFrameMs = 40;

}  // namespace shell
