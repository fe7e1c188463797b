// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl_sound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "artwork/embedded.h"
#include "platform/sound_lengths.h"
#include "shell/sound.h"

namespace platform {

namespace {

std::atomic<bool> g_sound_open{false};

Uint32 sound_event() { return SdlSound::event_type(); }

// The title tune plays for as long as the child stays in the menus, so it
// is streamed, decoded a little at a time as it plays, rather than held
// decoded (some 3 MB); the one stream plays it once at a time, and a second
// playback of it at the same moment goes to a channel like any sound.
constexpr std::string_view kStreamed = "opening";

const artwork::EmbeddedFile* recording_file(std::string_view recording) {
  return artwork::embedded_file("sounds/" + std::string(recording) + ".ogg");
}

}  // namespace

SdlSound::SdlSound(EventClock& clock, long long decoded_budget) : clock_(clock), decoded_budget_(decoded_budget) {
  channel_kind_.fill(shell::SoundKind::Effects);
}

SdlSound::~SdlSound() { close(); }

Uint32 SdlSound::event_type() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

Uint32 SdlSound::decoded_event_type() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

// The mixer calls it, locked, as a playback plays its last sample: a
// playback stopped before then is never reported.
void SdlSound::playback_ended(int playback, void*) {
  if (playback == 0 || sound_event() == Uint32(-1)) return;
  SDL_Event e{};
  e.type = sound_event();
  e.user.code = playback;
  SDL_PushEvent(&e);
}

bool SdlSound::start(std::string& why) {
  if (started_) return open_;
  started_ = true;
  open_ = open_device(why);
  if (open_) {
    if (const artwork::EmbeddedFile* f = recording_file(kStreamed)) {
      auto stream = std::make_unique<OggStream>(f->data, mixer_->format());
      std::string problem;
      if (stream->open(problem)) {
        stream_ = std::move(stream);
        stream_->start_feeding();
        mixer_->set_stream(stream_.get());
      } else {  // it is decoded whole instead, as the other sounds are
        std::fprintf(stderr, "dapur: cannot stream the title tune: %s\n", problem.c_str());
      }
    }
    apply_volumes();
    SDL_PauseAudioDevice(device_, 0);
  }
  auto waiting = std::move(pending_);
  pending_.clear();
  for (const auto& [id, sound, recording] : waiting) start_playback(id, sound, recording);
  return open_;
}

bool SdlSound::open_device(std::string& why) {
  if (sound_event() == Uint32(-1)) return why = "no SDL event left for the ends of sounds", false;
  if (g_sound_open.exchange(true)) return why = "the sound is open already", false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    // 16-bit samples, as the mixer sums them; a device of another rate or
    // number of channels is taken as it is, and every recording converted
    // to it (one conversion, at decoding, instead of one more on every
    // buffer).
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // The device opens paused: its mixer, of the format it has, is there
    // before its first buffer.
    want.callback = [](void* sound, Uint8* out, int bytes) {
      Mixer::callback(static_cast<SdlSound*>(sound)->mixer_.get(), out, bytes);
    };
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ != 0 && have.format == AUDIO_S16SYS && have.freq > 0 && have.channels > 0) {
      mixer_ = std::make_unique<Mixer>(AudioFormat{have.freq, have.channels}, playback_ended, nullptr);
      return true;
    }
    if (device_ != 0) {
      why = "the device has no 16-bit samples";
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    } else {
      why = SDL_GetError();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    why = SDL_GetError();
  }
  g_sound_open = false;
  return false;
}

void SdlSound::decode(const std::string& recording) {
  if (chunks_.count(recording) || decoding_.count(recording)) return;
  const artwork::EmbeddedFile* f = recording_file(recording);
  if (!f) {
    chunks_.emplace(recording, nullptr);
    return;
  }
  // The chunk is handed over before the event goes out, so that the main
  // thread, woken by it, always finds it ready (a result that only became
  // ready once the thread returned could miss its one event for good).
  auto handed = std::make_shared<std::promise<Chunk>>();
  std::future<Chunk> chunk = handed->get_future();
  std::future<void> worker =
      std::async(std::launch::async, [f, name = recording, format = mixer_->format(), handed] {
        std::string why;
        Chunk decoded = decode_ogg(f->data, format, why);
        if (!decoded) std::fprintf(stderr, "dapur: cannot decode sound %s: %s\n", name.c_str(), why.c_str());
        else if (!why.empty()) std::fprintf(stderr, "dapur: sound %s is cut short: %s\n", name.c_str(), why.c_str());
        handed->set_value(std::move(decoded));
        SDL_Event e{};
        e.type = decoded_event_type();
        SDL_PushEvent(&e);
      });
  decoding_.emplace(recording, Decoding{std::move(chunk), std::move(worker)});
}

void SdlSound::start_decoded() {
  for (auto it = decoding_.begin(); it != decoding_.end();) {
    if (it->second.chunk.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    chunks_.insert_or_assign(it->first, it->second.chunk.get());
    it = decoding_.erase(it);
  }
  auto waiting = std::move(undecoded_);
  undecoded_.clear();
  for (const auto& [id, sound, recording] : waiting) start_playback(id, sound, recording);
  // Once what waited plays: a recording let go now still plays to its end.
  keep_within_budget();
}

long long SdlSound::decoded_bytes() const {
  long long bytes = 0;
  for (const auto& [name, chunk] : chunks_)
    if (chunk) bytes += (long long)(chunk->samples.size() * sizeof(Sint16));
  return bytes;
}

void SdlSound::keep_within_budget() {
  while (decoded_bytes() > decoded_budget_) {
    // The one played longest ago goes (its playbacks still playing keep it).
    auto oldest = chunks_.end();
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
      if (it->second && (oldest == chunks_.end() || played_at_[it->first] < played_at_[oldest->first])) oldest = it;
    if (oldest == chunks_.end()) return;
    played_at_.erase(oldest->first);
    chunks_.erase(oldest);
  }
}

std::vector<std::string> SdlSound::decoded() const {
  std::vector<std::string> names;
  for (const auto& [name, chunk] : chunks_) names.push_back(name);
  return names;
}

void SdlSound::close() {
  if (!open_) return;
  // The audio thread stops with the device: from here on nothing is mixed
  // and no end is reported.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  mixer_.reset();
  stream_.reset();
  for (auto& [name, decoding] : decoding_) decoding.worker.wait();
  decoding_.clear();
  undecoded_.clear();
  chunks_.clear();
  played_at_.clear();
  playing_.clear();
  audible_.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  g_sound_open = false;
}

shell::PlaybackId SdlSound::play(std::string_view sound) {
  const shell::PlaybackId id = next_playback_++;
  std::string recording = sound_recording(sound, voice_);
  if (!started_) pending_.push_back({id, std::string(sound), std::move(recording)});
  else start_playback(id, sound, recording);
  return id;
}

void SdlSound::start_playback(shell::PlaybackId id, std::string_view sound, const std::string& recording) {
  played_at_[recording] = ++plays_;
  if (open_ && recording == kStreamed && mixer_->play_stream(id, loudness(shell::sound_kind(sound)))) {
    audible_.insert(id);
    return;
  }
  if (open_ && !chunks_.count(recording)) {
    decode(recording);
    if (decoding_.count(recording)) {
      undecoded_.push_back({id, std::string(sound), recording});
      return;
    }
  }
  if (auto it = chunks_.find(recording); open_ && it != chunks_.end() && it->second) {
    const shell::SoundKind kind = shell::sound_kind(sound);
    if (const int ch = mixer_->play(it->second.get(), id, loudness(kind)); ch >= 0) {
      channel_kind_[std::size_t(ch)] = kind;
      audible_.insert(id);
      playing_.insert_or_assign(id, it->second);
      return;
    }
  }
  // Not heard: it still lasts its real length, so that loops and "after the
  // sound" steps keep their pace (and a silent loop does not spin).
  clock_.add_sound_end(id, sound_length_ms(recording).value_or(shell::kFrameMs));
}

void SdlSound::stop_all() {
  if (open_) mixer_->stop_all();
  audible_.clear();  // an end already on its way is dropped on arrival
  playing_.clear();  // the mixer has let go of them
  pending_.clear();
  undecoded_.clear();
  clock_.remove_all_sound_ends();
}

void SdlSound::stop(shell::PlaybackId id) {
  if (id == 0) return;
  if (open_) mixer_->stop(id);
  audible_.erase(id);  // an end already on its way is dropped on arrival
  playing_.erase(id);
  std::erase_if(pending_, [id](const Waiting& w) { return w.id == id; });
  std::erase_if(undecoded_, [id](const Waiting& w) { return w.id == id; });
  clock_.remove_sound_end(id);
}

void SdlSound::set_muted(bool muted) {
  muted_ = muted;
  apply_volumes();
}

void SdlSound::set_volume(shell::SoundKind kind, int percent) {
  volumes_[kind] = std::clamp(percent, 0, shell::kFullVolume);
  apply_volumes();
}

int SdlSound::loudness(shell::SoundKind kind) const {
  auto it = volumes_.find(kind);
  const int percent = it == volumes_.end() ? shell::kFullVolume : it->second;
  return muted_ ? 0 : (percent * Mixer::kFullVolume + shell::kFullVolume / 2) / shell::kFullVolume;
}

void SdlSound::apply_volumes() {
  if (!open_) return;
  for (int ch = 0; ch < Mixer::kChannels; ++ch) mixer_->set_channel_volume(ch, loudness(channel_kind_[std::size_t(ch)]));
  mixer_->set_stream_volume(loudness(shell::SoundKind::Music));
}

shell::PlaybackId SdlSound::ended(const SDL_Event& event) {
  if (event.type == decoded_event_type() && event.type != Uint32(-1)) {
    start_decoded();
    return 0;
  }
  if (event.type != sound_event() || sound_event() == Uint32(-1)) return 0;
  playing_.erase(event.user.code);  // its channel is free: the mixer has let go of it
  return audible_.erase(event.user.code) ? event.user.code : 0;
}

}  // namespace platform
