// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/sound.h"

namespace shell {

SoundKind sound_kind(std::string_view sound) {
  for (const KindOfSound& k : kSoundKinds)
    if (sound == k.sound) return k.kind;
  // A text read aloud (baca_...) is a voice, like the narration.
  if (sound.starts_with(kReadAloudPrefix)) return SoundKind::Voice;
  return SoundKind::Effects;
}

int volume_from_setting(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->size() > 3) return kFullVolume;
  int n = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return kFullVolume;
    n = n * 10 + (c - '0');
  }
  return n <= kFullVolume ? n : kFullVolume;
}

PlaybackId SoundService::play(const SoundObject& object) {
  if (object.empty()) return 0;
  return platform_.play_sound(object.sound);
}

void SoundService::stop_every_sound() {
  platform_.stop_all_sounds();
  // The platform reports no stopped playback; forgetting the handlers as
  // well makes sure that no stopped loop can ever start again.
  handlers_.clear();
}

void SoundService::subscribe(PlaybackId id, std::function<void()> handler) {
  if (id != 0) handlers_[id] = std::move(handler);
}

void SoundService::unsubscribe(PlaybackId id) { handlers_.erase(id); }

void SoundService::completed(PlaybackId id) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  auto handler = it->second;  // the handler unsubscribes itself
  handler();
}

void Loop::start(SoundService& sounds) {
  PlaybackId id = sounds.play(object_);
  sounds.subscribe(id, [this, &sounds, id] { on_complete(sounds, id); });
}

void Loop::on_complete(SoundService& sounds, PlaybackId finished) {
  sounds.unsubscribe(finished);
  start(sounds);
}

}  // namespace shell
