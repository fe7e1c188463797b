// SPDX-License-Identifier: GPL-3.0-or-later
// Sound objects, one-shots, loops and "stop every sound". A sound object is a
// library sound made ready to play; each play is a new playback that may
// overlap others. A loop is a starter and a completion handler on one field:
// when its playback ends it plays the field's object again. Stopping every
// sound ends loops and one-shots alike and no stopped playback restarts.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform.h"

namespace shell {

// The library's sounds by kind, the one table of them: the title tune and
// the won tune are music, the kitchen's narration a voice, the quiz's and
// kitchen's right, wrong and time-up sounds effects. A sound it does not
// name is an effect.
struct KindOfSound {
  const char* sound;
  SoundKind kind;
};
inline constexpr KindOfSound kSoundKinds[] = {
    {"opening", SoundKind::Music},    {"winning", SoundKind::Music}, {"audiobahan", SoundKind::Voice},
    {"benar", SoundKind::Effects},    {"salah", SoundKind::Effects}, {"timeout", SoundKind::Effects},
};
inline constexpr std::string_view kReadAloudPrefix = "baca_";
SoundKind sound_kind(std::string_view sound);

// The per-player settings that hold each kind's volume ("volume_music" = "80").
struct VolumeSetting {
  SoundKind kind;
  const char* setting;
};
inline constexpr VolumeSetting kVolumeSettings[] = {
    {SoundKind::Music, "volume_music"}, {SoundKind::Voice, "volume_voice"}, {SoundKind::Effects, "volume_effects"}};
// A setting's volume: its number when it is a whole number from 0 to
// kFullVolume, else full.
int volume_from_setting(const std::optional<std::string>& value);

struct SoundObject {
  std::string sound;  // library sound name; empty until a script creates it
  bool empty() const { return sound.empty(); }
};

class SoundService {
 public:
  explicit SoundService(Platform& platform) : platform_(platform) {}

  // Plays the object once; an empty object plays nothing and returns 0.
  PlaybackId play(const SoundObject& object);
  void stop_every_sound();

  // Completion notices: one handler per playback.
  void subscribe(PlaybackId id, std::function<void()> handler);
  void unsubscribe(PlaybackId id);
  bool subscribed(PlaybackId id) const { return handlers_.count(id) > 0; }
  void completed(PlaybackId id);  // from the platform

 private:
  Platform& platform_;
  std::map<PlaybackId, std::function<void()>> handlers_;
};

class Loop {
 public:
  // Puts a fresh object of the library sound into the field.
  void create(std::string sound) { object_ = SoundObject{std::move(sound)}; }
  const SoundObject& object() const { return object_; }

  // Starter: play the field's object now and listen for that playback's end.
  void start(SoundService& sounds);
  // Completion handler: forget the finished playback and start again.
  void on_complete(SoundService& sounds, PlaybackId finished);

 private:
  SoundObject object_;
};

}  // namespace shell
