// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless.h"

#include <algorithm>

#include "platform/sound_lengths.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform() : clock_(shell::kFrameMs) {}

EventClock::Ms HeadlessPlatform::sound_length(std::string_view sound, std::string_view code) {
  return sound_length_ms(sound_recording(sound, code)).value_or(shell::kFrameMs);
}

void HeadlessPlatform::advance(EventClock::Ms ms) {
  // A negative `ms` counts as 0, which still delivers whatever is due at the present instant.
  const EventClock::Ms until = clock_.now() + std::max<EventClock::Ms>(ms, 0);
  // Tested again after each event, since a handler may end the game; the clock then stays at that
  // event's time.
  while (game_ && !exit_code_) {
    auto due = clock_.next_due(until);
    if (!due) break;
    // Consumed before it is delivered, so that the game sees the event's own time and a timer it
    // starts in answer counts from there.
    clock_.consume(*due);
    switch (due->kind) {
      case EventClock::Kind::Timer: game_->timer_tick(due->id); break;
      case EventClock::Kind::SoundEnd:
        // Dropped first, so that sounding() no longer lists the playback when the game hears of
        // its end.
        std::erase_if(sounding_, [&](const Sounding& s) { return s.id == due->id; });
        game_->sound_completed(due->id);
        break;
      case EventClock::Kind::Frame: game_->frame_tick(); break;
    }
  }
  if (!exit_code_) clock_.advance_to(until);
}

// As in the window: M turns the sound off and on on every screen but the
// one that takes a name; the rest goes to the game.
void HeadlessPlatform::key(shell::Key key) {
  if (!game_ || exit_code_) return;
  if (key == shell::Key::M && !game_->wants_text()) game_->toggle_sound();
  else game_->key_press(key);
}

shell::PlaybackId HeadlessPlatform::play_sound(std::string_view sound) {
  shell::PlaybackId id = next_playback_++;
  std::string recording = sound_recording(sound, voice_);
  // The length has to be read before the push below, which moves `recording` into the list.
  clock_.add_sound_end(id, sound_length_ms(recording).value_or(shell::kFrameMs));
  sounding_.push_back({id, std::string(sound), clock_.now(), volume(shell::sound_kind(sound)), std::move(recording)});
  return id;
}

int HeadlessPlatform::volume(shell::SoundKind kind) const {
  auto it = volumes_.find(kind);
  return it == volumes_.end() ? shell::kFullVolume : it->second;
}

void HeadlessPlatform::stop_all_sounds() {
  sounding_.clear();
  clock_.remove_all_sound_ends();  // a stopped playback never reports an end
}

void HeadlessPlatform::stop_sound(shell::PlaybackId id) {
  std::erase_if(sounding_, [id](const Sounding& s) { return s.id == id; });
  // Without this the game would still be told of the end of a playback it had stopped.
  clock_.remove_sound_end(id);
}

shell::TimerId HeadlessPlatform::start_timer(int period_ms) { return clock_.add_timer(period_ms); }

void HeadlessPlatform::stop_timer(shell::TimerId id) { clock_.remove_timer(id); }

}  // namespace platform
