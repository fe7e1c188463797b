// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl_sound.h"

#include <SDL2/SDL_mixer.h>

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

// Enough channels that quick one-shots overlap a loop and each other.
constexpr int kChannels = 32;

// Which playback each mixer channel plays, 0 for none. The mixer reports a
// channel's end on the audio thread; a playback is cleared from its channel
// before a halt, so a halted one is never reported.
std::array<std::atomic<shell::PlaybackId>, kChannels> g_on_channel{};

std::atomic<bool> g_sound_open{false};

// The kind of sound each channel was last given, for its volume (the main
// thread's alone).
std::array<shell::SoundKind, kChannels> g_channel_kind{};

Uint32 sound_event() { return SdlSound::event_type(); }

void push_end(shell::PlaybackId id) {
  if (id == 0 || sound_event() == Uint32(-1)) return;  // stopped, not finished
  SDL_Event e{};
  e.type = sound_event();
  e.user.code = id;
  SDL_PushEvent(&e);
}

void channel_finished(int channel) {  // on the audio thread
  if (channel < 0 || channel >= kChannels) return;
  push_end(g_on_channel[channel].exchange(0));
}

// The title tune plays for as long as the child stays in the menus, so it
// is streamed, decoded a little at a time as it plays, rather than held
// decoded (some 3 MB); the one stream plays it once at a time, and a second
// playback of it at the same moment goes to a channel like any sound.
constexpr std::string_view kStreamed = "opening";
std::atomic<shell::PlaybackId> g_streaming{0};

void stream_finished() { push_end(g_streaming.exchange(0)); }  // on the audio thread

}  // namespace

Uint32 SdlSound::event_type() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

Uint32 SdlSound::decoded_event_type() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

bool SdlSound::start(std::string& why) {
  if (started_) return open_;
  started_ = true;
  open_ = open_device(why);
  if (open_) {
    Mix_AllocateChannels(kChannels);
    Mix_Volume(-1, loudness(shell::SoundKind::Effects));
    Mix_ChannelFinished(channel_finished);
    g_streaming = 0;
    if (const artwork::EmbeddedFile* f = artwork::embedded_file("sounds/" + std::string(kStreamed) + ".ogg"))
      stream_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(f->data.data(), int(f->data.size())), 1);
    if (!stream_)  // it is decoded whole instead, as the other sounds are
      std::fprintf(stderr, "dapur: cannot stream the title tune: %s\n", Mix_GetError());
    Mix_VolumeMusic(loudness(shell::SoundKind::Music));
    Mix_HookMusicFinished(stream_finished);
  }
  auto waiting = std::move(pending_);
  pending_.clear();
  for (const auto& [id, sound, recording] : waiting) start_playback(id, sound, recording);
  return open_;
}

bool SdlSound::open_device(std::string& why) {
  if (sound_event() == Uint32(-1)) return why = "no SDL event left for the ends of sounds", false;
  if (g_sound_open.exchange(true)) return why = "the sound is open already", false;
  for (auto& playback : g_on_channel) playback = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    // Every sound is Ogg Vorbis: without its decoder nothing could play,
    // and the game goes on silently with one line that says why.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) why = std::string("no Ogg Vorbis decoder: ") + Mix_GetError();
    else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    else why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    why = SDL_GetError();
  }
  g_sound_open = false;
  return false;
}

void SdlSound::decode(const std::string& recording) {
  if (chunks_.count(recording) || decoding_.count(recording)) return;
  const artwork::EmbeddedFile* f = artwork::embedded_file("sounds/" + recording + ".ogg");
  if (!f) {
    chunks_.emplace(recording, nullptr);
    return;
  }
  // The chunk is handed over before the event goes out, so that the main
  // thread, woken by it, always finds it ready (a result that only became
  // ready once the thread returned could miss its one event for good).
  auto handed = std::make_shared<std::promise<Mix_Chunk*>>();
  std::future<Mix_Chunk*> chunk = handed->get_future();
  std::future<void> worker = std::async(std::launch::async, [f, name = recording, handed] {
    // SDL_mixer's decoders share state: one decoding at a time.
    static std::mutex one_at_a_time;
    std::unique_lock lock(one_at_a_time);
    Mix_Chunk* decoded = Mix_LoadWAV_RW(SDL_RWFromConstMem(f->data.data(), int(f->data.size())), 1);
    const std::string why = decoded ? "" : Mix_GetError();
    lock.unlock();
    if (!decoded) std::fprintf(stderr, "dapur: cannot decode sound %s: %s\n", name.c_str(), why.c_str());
    handed->set_value(decoded);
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
}

std::vector<std::string> SdlSound::decoded() const {
  std::vector<std::string> names;
  for (const auto& [name, chunk] : chunks_) names.push_back(name);
  return names;
}

void SdlSound::close() {
  if (!open_) return;
  for (auto& playback : g_on_channel) playback = 0;  // what the halt ends did not finish
  g_streaming = 0;
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (stream_) Mix_FreeMusic(stream_);
  stream_ = nullptr;
  for (auto& [name, decoding] : decoding_) {
    decoding.worker.wait();
    if (Mix_Chunk* chunk = decoding.chunk.get()) Mix_FreeChunk(chunk);
  }
  decoding_.clear();
  undecoded_.clear();
  for (auto& [name, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  chunks_.clear();
  audible_.clear();
  Mix_CloseAudio();
  Mix_Quit();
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
  if (open_ && recording == kStreamed && stream_ && g_streaming == 0 && !Mix_PlayingMusic()) {
    g_streaming = id;
    Mix_VolumeMusic(loudness(shell::sound_kind(sound)));
    if (Mix_PlayMusic(stream_, 0) == 0) {
      audible_.insert(id);
      return;
    }
    g_streaming = 0;
  }
  if (open_ && !chunks_.count(recording)) {
    decode(recording);
    if (decoding_.count(recording)) {
      undecoded_.push_back({id, std::string(sound), recording});
      return;
    }
  }
  if (auto it = chunks_.find(recording); open_ && it != chunks_.end() && it->second) {
    // A channel of our own choosing, free and unclaimed, so that no late end
    // of an earlier playback on it can be taken for this one's.
    for (int ch = 0; ch < kChannels; ++ch) {
      if (g_on_channel[ch] != 0 || Mix_Playing(ch)) continue;
      g_on_channel[ch] = id;
      g_channel_kind[std::size_t(ch)] = shell::sound_kind(sound);
      Mix_Volume(ch, loudness(g_channel_kind[std::size_t(ch)]));
      if (Mix_PlayChannel(ch, it->second, 0) == ch) {
        audible_.insert(id);
        return;
      }
      g_on_channel[ch] = 0;
      break;
    }
  }
  // Not heard: it still lasts its real length, so that loops and "after the
  // sound" steps keep their pace (and a silent loop does not spin).
  clock_.add_sound_end(id, sound_length_ms(recording).value_or(shell::kFrameMs));
}

void SdlSound::stop_all() {
  for (auto& playback : g_on_channel) playback = 0;  // before the halt: not an end
  g_streaming = 0;
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  audible_.clear();  // an end already on its way is dropped on arrival
  pending_.clear();
  undecoded_.clear();
  clock_.remove_all_sound_ends();
}

void SdlSound::stop(shell::PlaybackId id) {
  if (id == 0) return;
  for (int ch = 0; ch < kChannels; ++ch)
    if (g_on_channel[ch] == id) {
      g_on_channel[ch] = 0;  // before the halt: not an end
      if (open_) Mix_HaltChannel(ch);
    }
  if (g_streaming == id) {
    g_streaming = 0;
    if (open_) Mix_HaltMusic();
  }
  audible_.erase(id);  // an end already on its way is dropped on arrival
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
  return muted_ ? 0 : (percent * MIX_MAX_VOLUME + shell::kFullVolume / 2) / shell::kFullVolume;
}

void SdlSound::apply_volumes() {
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, loudness(g_channel_kind[std::size_t(ch)]));
  Mix_VolumeMusic(loudness(shell::SoundKind::Music));
}

shell::PlaybackId SdlSound::ended(const SDL_Event& event) {
  if (event.type == decoded_event_type() && event.type != Uint32(-1)) {
    start_decoded();
    return 0;
  }
  if (event.type != sound_event() || sound_event() == Uint32(-1)) return 0;
  return audible_.erase(event.user.code) ? event.user.code : 0;
}

}  // namespace platform
