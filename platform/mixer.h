// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own mixer: the library's Ogg Vorbis recordings decoded with
// libvorbisfile, converted to the sound device's format with SDL's audio
// streams, and summed on SDL's audio thread. Every sample is signed 16-bit
// in the machine's byte order, frames interleaved, at the device's rate and
// number of channels.
//
// Three parts: decode_ogg() turns a whole recording into samples (on a
// thread of the caller's choosing, never the audio thread); OggStream
// decodes one a piece at a time into a ring that the audio thread reads, a
// thread of its own keeping it filled; and Mixer sums the one-shots on its
// channels and the one stream into the device's buffer, reporting each
// playback that plays to its end.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

struct AudioFormat {
  int rate = 44100;  // frames a second
  int channels = 2;  // samples a frame
  bool operator==(const AudioFormat&) const = default;
};

// A recording decoded whole, in its mixer's format.
struct DecodedSound {
  AudioFormat format;
  std::vector<Sint16> samples;
  std::size_t frames() const { return format.channels > 0 ? samples.size() / std::size_t(format.channels) : 0; }
};

// The Ogg Vorbis recording in `bytes`, decoded and converted to `to` (and
// lasting as long as at its own rate); null, with the reason in `why`, when it is
// no Ogg Vorbis recording or cannot be converted. A recording damaged in
// the middle keeps what decoded before the damage, and `why` says so. A
// link of a chained stream in another format than the first ends it.
std::shared_ptr<const DecodedSound> decode_ogg(std::string_view bytes, AudioFormat to, std::string& why);

// A recording streamed: decoded a piece at a time, as it plays, into a ring
// of converted samples of about a third of a second, so that a long tune
// takes a few tens of kilobytes instead of megabytes. fill() decodes (the
// feeder thread's work, or a test's); read() and finished() are the audio
// thread's and neither decodes nor allocates. The bytes must outlive it.
class OggStream {
 public:
  OggStream(std::string_view bytes, AudioFormat to);
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // Reads the recording's headers; false, with the reason, when it cannot
  // be streamed. Only an opened stream may be used further.
  bool open(std::string& why);
  // From `from_ms` into the recording (its start by default), the ring
  // emptied: only while nothing reads it (the mixer rewinds it locked).
  // Wakes the feeder.
  void rewind(long long from_ms = 0);
  // Decodes until the ring is full or the recording has ended.
  void fill();
  // Up to `frames` frames into `out`, from the ring; how many there were.
  // Wakes the feeder when the ring runs low.
  std::size_t read(Sint16* out, std::size_t frames);
  // Decoded to its end and every frame read.
  bool finished() const;
  // From now on a thread of its own fills the ring whenever it runs low,
  // until the stream is destroyed.
  void start_feeding();

  static constexpr std::size_t kRingFrames = 16384;

 private:
  struct Decoder;
  void wake();
  void feed();
  std::size_t ring_free() const;

  const AudioFormat to_;
  std::unique_ptr<Decoder> decoder_;  // guarded by decoding_
  std::mutex decoding_;
  std::vector<Sint16> ring_;
  // Samples written and read since the last rewind: the feeder moves the
  // one, the audio thread the other.
  std::atomic<std::size_t> written_{0}, read_{0};
  std::atomic<bool> ended_{false};  // every decoded sample is in the ring
  std::thread feeder_;
  std::mutex wake_lock_;
  std::condition_variable woken_;
  bool wanted_ = false, quit_ = false;  // guarded by wake_lock_
  std::atomic<bool> asked_{false};      // a wake-up is on its way
};

// One-shots on a fixed number of channels and one stream, summed and
// clamped to 16 bits, each scaled by its own volume. A playback at volume 0
// plays on silently and still ends. Every call is safe from any thread;
// mix() is for the audio thread, and reports each playback that played to
// its end through the handler, on that thread, while the mixer is locked: a
// stop() that returns before the handler runs keeps that playback from
// ever being reported. A stopped playback is never reported.
class Mixer {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kFullVolume = SDL_MIX_MAXVOLUME;  // 128
  static constexpr std::size_t kBlockFrames = 1024;      // mixed at a time
  using EndHandler = void (*)(int playback, void* data);

  Mixer(AudioFormat format, EndHandler on_end, void* data);
  AudioFormat format() const { return format_; }

  // Plays `sound` (in this mixer's format, and kept for as long as it
  // plays) on the first free channel at `volume`; the channel, or -1 when
  // every channel is busy.
  int play(const DecodedSound* sound, int playback, int volume);
  // The stream this mixer plays (kept until it is taken away with null,
  // which stops it first), opened, and in this mixer's format.
  void set_stream(OggStream* stream);
  // Plays the stream from its start; false when there is none or it plays.
  bool play_stream(int playback, int volume);
  bool streaming() const;
  // The stream plays on from `ms` into its recording (what a tune that
  // has played that long would sound next).
  void seek_stream(long long ms);

  void stop(int playback);  // never reported
  void stop_all();
  void set_channel_volume(int channel, int volume);  // 0..kFullVolume, at once
  int channel_volume(int channel) const;
  void set_stream_volume(int volume);
  bool playing(int playback) const;

  // `frames` frames of everything playing into `out`; silence when nothing
  // does.
  void mix(Sint16* out, std::size_t frames);
  // SDL's audio callback, with the mixer as its user data (silence for
  // none).
  static void callback(void* mixer, Uint8* out, int bytes);

 private:
  struct Channel {
    const DecodedSound* sound = nullptr;  // null: free
    std::size_t at = 0;                   // next sample
    int playback = 0;
    int volume = kFullVolume;
  };
  void mix_block(Sint16* out, std::size_t frames);
  void end(int playback) { on_end_(playback, data_); }

  const AudioFormat format_;
  const EndHandler on_end_;
  void* const data_;
  mutable std::mutex lock_;
  std::array<Channel, kChannels> channels_{};
  int busy_ = 0;  // channels playing
  OggStream* stream_ = nullptr;
  bool stream_playing_ = false;
  int stream_playback_ = 0;
  int stream_volume_ = kFullVolume;
  std::vector<Sint32> sum_;    // one block, before the clamp
  std::vector<Sint16> piece_;  // one block of the stream
};

}  // namespace platform
