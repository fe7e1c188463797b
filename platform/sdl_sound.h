// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_clock.h"
#include "platform/mixer.h"
#include "shell/platform.h"

namespace platform {

// Library sounds on the channels of our own mixer (platform/mixer.h), on
// SDL's audio device, so that one-shots overlap, and the title tune
// streamed. A sound is decoded when it is first played, on a thread of its own (a narration takes longer to decode than a frame may),
// and kept: what is never heard takes no memory. Every playback gets an id. The end of one that is heard comes from the audio
// thread as an SDL event, for ended() on the main thread; one that cannot be
// heard (no device, every channel busy) ends on the EventClock after the
// sound's real length instead. A stopped playback never ends. Playbacks
// asked for before start() wait for it. One SdlSound is open at a time.
// A voice plays its recording in the language set last, when the game has
// one (platform::sound_recording), else its Indonesian one; each recording
// is decoded and kept under its own name, so the two never mix.
class SdlSound {
 public:
  explicit SdlSound(EventClock& clock, long long decoded_budget = kDecodedBudget);
  ~SdlSound();
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Opens the device (44100 Hz stereo, or the rate and channels it has)
  // and starts what waited. False, with the reason, without a device: from then
  // on every playback is silent.
  bool start(std::string& why);
  void close();  // before SDL_Quit
  bool started() const { return started_; }
  bool audible() const { return open_; }

  shell::PlaybackId play(std::string_view sound);
  void stop_all();
  void stop(shell::PlaybackId id);  // one playback; never reported
  // Every channel at volume 0, or back at full: what plays goes on silently
  // (and its end still comes from the mixer), so nothing else changes.
  void set_muted(bool muted);
  bool muted() const { return muted_; }
  // A kind's loudness in percent: set on each channel as a playback starts
  // on it, and at once on those playing that kind.
  void set_volume(shell::SoundKind kind, int percent);
  // The language of the recordings that playbacks asked for from now on
  // play; those asked for before keep theirs.
  void set_voice_language(std::string_view code) { voice_ = code; }
  // The playback whose end this event reports; 0 for any other event and
  // for the end of a playback that was stopped.
  // For an event that says a sound is decoded, it starts the playbacks
  // that waited for it (and answers 0).
  shell::PlaybackId ended(const SDL_Event& event);
  static Uint32 event_type();          // of the events that carry the ends
  static Uint32 decoded_event_type();  // of those that say a sound is decoded
  // The recordings decoded so far (or given up on): a sound's name for its
  // Indonesian one, "CODE/NAME" for another language's.
  std::vector<std::string> decoded() const;
  // The decoded recordings kept come to no more than a budget: past it,
  // those played longest ago are let go (one that plays goes on to its
  // end), and decoded again should they be played again. The game's short
  // effects stay; a lesson's narrations come and go.
  static constexpr long long kDecodedBudget = 6ll << 20;
  long long decoded_bytes() const;

 private:
  friend struct SdlSoundProbe;  // the tests' view of the mixer
  bool open_device(std::string& why);
  void start_playback(shell::PlaybackId id, std::string_view sound, const std::string& recording);
  int loudness(shell::SoundKind kind) const;  // the mixer's 0..Mixer::kFullVolume, muting counted
  void apply_volumes();                       // to every channel and the stream
  static void playback_ended(int playback, void* sound);  // on the audio thread

  EventClock& clock_;
  bool started_ = false;
  bool open_ = false;
  bool muted_ = false;
  std::map<shell::SoundKind, int> volumes_;  // percent; full when not set
  void decode(const std::string& recording);  // on a thread of its own, once
  void start_decoded();                 // what waited for a decoding that ended
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Mixer> mixer_;        // while the device is open
  std::unique_ptr<OggStream> stream_;   // the title tune, streamed
  // The kind of sound each channel was last given, for its volume.
  std::array<shell::SoundKind, Mixer::kChannels> channel_kind_{};
  using Chunk = std::shared_ptr<const DecodedSound>;
  std::map<std::string, Chunk, std::less<>> chunks_;  // by recording; null: not decodable
  std::map<std::string, unsigned long, std::less<>> played_at_;  // by recording: the playback count when last played
  unsigned long plays_ = 0;
  // What each playback on a channel plays, kept until it ends or is
  // stopped, whatever the budget lets go meanwhile.
  std::map<shell::PlaybackId, Chunk> playing_;
  long long decoded_budget_;
  void keep_within_budget();
  // A decoding under way: its chunk, ready before the event that says so
  // is sent, and the thread that makes it.
  struct Decoding {
    std::future<Chunk> chunk;
    std::future<void> worker;
  };
  std::map<std::string, Decoding, std::less<>> decoding_;
  std::set<shell::PlaybackId> audible_;  // playing on a mixer channel or the stream
  struct Waiting {
    shell::PlaybackId id;
    std::string sound;
    std::string recording;
  };
  std::vector<Waiting> pending_;    // asked for before start()
  std::vector<Waiting> undecoded_;  // waiting for their sound's decoding
  shell::PlaybackId next_playback_ = 1;
  std::string voice_ = "id";
};

}  // namespace platform
