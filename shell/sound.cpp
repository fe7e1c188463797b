// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/sound.h"

namespace shell {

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
