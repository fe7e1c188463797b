// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer.h"

#include <vorbis/vorbisfile.h>

#ifdef __linux__
#include <pthread.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// libvorbisfile reads through these callbacks from the bytes in memory.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
};

std::size_t read_bytes(void* out, std::size_t size, std::size_t count, void* source) {
  auto* r = static_cast<Reader*>(source);
  if (size == 0) return 0;
  const std::size_t n = std::min(count, (r->bytes.size() - r->at) / size);
  std::memcpy(out, r->bytes.data() + r->at, n * size);
  r->at += n * size;
  return n;
}

int seek_bytes(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(source);
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? ogg_int64_t(r->at)
                                                : ogg_int64_t(r->bytes.size());
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
  r->at = std::size_t(to);
  return 0;
}

long tell_bytes(void* source) { return long(static_cast<Reader*>(source)->at); }

constexpr SDL_AudioFormat kSampleFormat = AUDIO_S16SYS;
static_assert(Mixer::kFullVolume == 1 << 7, "the sum is scaled back by a shift");

// One recording's decoder and its converter to the mixer's format: pieces
// of the recording go in, converted samples come out.
class OggDecoder {
 public:
  explicit OggDecoder(std::string_view bytes) : reader_{bytes} {}
  ~OggDecoder() {
    if (convert_) SDL_FreeAudioStream(convert_);
    if (open_) ov_clear(&file_);
  }
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  bool open(AudioFormat to, std::string& why) {
    to_ = to;
    const ov_callbacks callbacks{read_bytes, seek_bytes, nullptr, tell_bytes};
    if (ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks) != 0)
      return why = "not an Ogg Vorbis recording", false;
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->rate <= 0 || info->channels <= 0) return why = "its Vorbis headers say no format", false;
    from_ = AudioFormat{int(info->rate), info->channels};
    convert_ = SDL_NewAudioStream(kSampleFormat, Uint8(from_.channels), from_.rate, kSampleFormat, Uint8(to.channels),
                                  to.rate);
    if (!convert_) return why = std::string("cannot convert it: ") + SDL_GetError(), false;
    return true;
  }

  AudioFormat from() const { return from_; }
  long long total_frames() { return open_ ? ov_pcm_total(&file_, -1) : -1; }
  const std::string& problem() const { return problem_; }

  // Decodes the next piece of the recording into the converter; false once
  // there is no more (the converter then holds the rest, flushed).
  bool decode_piece() {
    if (done_) return false;
    char pcm[8192];
    for (int holes = 0; holes < 64; ++holes) {
      int section = 0;
      const long n = ov_read(&file_, pcm, int(sizeof pcm), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
      if (n == OV_HOLE) continue;  // a page missing: decoding goes on after it
      if (n == 0) return finish("");
      if (n < 0) return finish("damaged after " + std::to_string(frames_in_) + " frames");
      if (section != section_) {
        const vorbis_info* info = ov_info(&file_, section);
        if (!info || AudioFormat{int(info->rate), info->channels} != from_)
          return finish("a link in another format after " + std::to_string(frames_in_) + " frames");
        section_ = section;
      }
      frames_in_ += n / (2 * from_.channels);
      decoded_frames_ += n / (2 * from_.channels);
      if (SDL_AudioStreamPut(convert_, pcm, int(n)) != 0)
        return finish(std::string("cannot convert: ") + SDL_GetError());
      return true;
    }
    return finish("damaged after " + std::to_string(frames_in_) + " frames");
  }

  // Up to `max` converted samples, whole frames, into `out`; how many.
  std::size_t take(Sint16* out, std::size_t max) {
    const std::size_t frame_bytes = 2 * std::size_t(to_.channels);
    std::size_t frames = max / std::size_t(to_.channels);
    if (out_limit_ >= 0) frames = std::min(frames, std::size_t(std::max(out_limit_ - out_frames_, 0LL)));
    const int ready = SDL_AudioStreamAvailable(convert_);
    const std::size_t bytes =
        std::min(std::size_t(std::max(ready, 0)), frames * frame_bytes) / frame_bytes * frame_bytes;
    if (bytes == 0) return 0;
    const int got = SDL_AudioStreamGet(convert_, out, int(bytes));
    if (got <= 0) return 0;
    out_frames_ += got / long(frame_bytes);
    // What the padding after the end made is not the recording's.
    if (out_limit_ >= 0 && out_frames_ >= out_limit_) SDL_AudioStreamClear(convert_);
    return std::size_t(got) / 2;
  }

  // Decoded to the end and every frame of it taken.
  bool decoded_all() const {
    return done_ && (out_frames_ >= out_limit_ || SDL_AudioStreamAvailable(convert_) < 2 * to_.channels);
  }

  // Decoding starts again `ms` into the recording.
  void seek(long long ms) {
    SDL_AudioStreamClear(convert_);
    problem_.clear();
    const long long total = total_frames();
    long long frame = std::max(0LL, ms) * from_.rate / 1000;
    if (total >= 0) frame = std::min(frame, total);
    frames_in_ = frame;
    decoded_frames_ = out_frames_ = 0;
    out_limit_ = -1;
    done_ = false;
    if (ov_pcm_seek(&file_, frame) != 0) finish("cannot go back in it");
  }

 private:
  // The resampler holds back the last few milliseconds for the samples it
  // expects after them: silence pushes them through, and the recording's
  // own length, converted, is where it ends.
  bool finish(std::string problem) {
    if (done_) return false;
    done_ = true;
    problem_ = std::move(problem);
    static const char silence[4096] = {};
    const long frame_bytes = 2L * from_.channels;
    const long piece = long(sizeof silence) / frame_bytes * frame_bytes;
    for (long pad = long(from_.rate / 20) * frame_bytes; pad > 0 && piece > 0; pad -= piece)  // 50 ms
      if (SDL_AudioStreamPut(convert_, silence, int(std::min(pad, piece))) != 0) break;
    SDL_AudioStreamFlush(convert_);
    out_limit_ = (2 * decoded_frames_ * to_.rate + from_.rate) / (2LL * from_.rate);  // rounded
    return false;
  }

  Reader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
  AudioFormat from_, to_;
  int section_ = 0;
  SDL_AudioStream* convert_ = nullptr;
  bool done_ = false;
  long long frames_in_ = 0;       // where decoding is in the recording
  long long decoded_frames_ = 0;  // decoded since it was opened or sought
  long long out_frames_ = 0;      // converted frames taken since then
  long long out_limit_ = -1;      // all of them, once decoding has ended
  std::string problem_;
};

}  // namespace

std::shared_ptr<const DecodedSound> decode_ogg(std::string_view bytes, AudioFormat to, std::string& why) {
  if (to.rate <= 0 || to.channels <= 0) return why = "no format to decode to", nullptr;
  OggDecoder decoder(bytes);
  if (!decoder.open(to, why)) return nullptr;
  auto sound = std::make_shared<DecodedSound>();
  sound->format = to;
  // Room for all of it at once (and a little for the resampler's rounding):
  // a growing buffer would briefly need half as much again.
  if (const long long total = decoder.total_frames(); total > 0) {
    const long long frames = total * to.rate / decoder.from().rate + 64;
    sound->samples.reserve(std::size_t(frames) * std::size_t(to.channels));
  }
  Sint16 piece[4096];
  for (;;) {
    if (const std::size_t got = decoder.take(piece, std::size(piece)); got > 0) {
      sound->samples.insert(sound->samples.end(), piece, piece + got);
      continue;
    }
    if (decoder.decoded_all()) break;  // and what the converter held is taken
    decoder.decode_piece();
  }
  why = decoder.problem();
  if (sound->samples.capacity() > sound->samples.size() + sound->samples.size() / 8) sound->samples.shrink_to_fit();
  return sound;
}

// ---- OggStream -------------------------------------------------------------

struct OggStream::Decoder : OggDecoder {
  using OggDecoder::OggDecoder;
};

OggStream::OggStream(std::string_view bytes, AudioFormat to)
    : to_(to), decoder_(std::make_unique<Decoder>(bytes)), ring_(kRingFrames * std::size_t(std::max(to.channels, 1))) {}

OggStream::~OggStream() {
  if (feeder_.joinable()) {
    {
      std::lock_guard lock(wake_lock_);
      quit_ = true;
    }
    woken_.notify_one();
    feeder_.join();
  }
}

bool OggStream::open(std::string& why) {
  std::lock_guard lock(decoding_);
  return decoder_->open(to_, why);
}

void OggStream::rewind(long long from_ms) {
  {
    std::lock_guard lock(decoding_);
    decoder_->seek(from_ms);
    written_ = 0;
    read_ = 0;
    ended_ = false;
  }
  asked_ = false;
  wake();
}

std::size_t OggStream::ring_free() const { return ring_.size() - (written_.load() - read_.load()); }

void OggStream::fill() {
  // One piece at a time under the lock, so that a rewind waits for no
  // more than a piece.
  for (;;) {
    std::lock_guard lock(decoding_);
    if (ended_) return;
    const std::size_t free = ring_free();
    if (free < std::size_t(to_.channels)) return;
    const std::size_t written = written_.load();
    const std::size_t at = written % ring_.size();
    if (const std::size_t got = decoder_->take(&ring_[at], std::min(free, ring_.size() - at)); got > 0) {
      written_.store(written + got, std::memory_order_release);
      continue;
    }
    if (decoder_->decoded_all()) {  // and what the converter held is in the ring
      if (!decoder_->problem().empty())
        std::fprintf(stderr, "dapur: the streamed sound ends early: %s\n", decoder_->problem().c_str());
      ended_.store(true, std::memory_order_release);
      return;
    }
    decoder_->decode_piece();
  }
}

std::size_t OggStream::read(Sint16* out, std::size_t frames) {
  const std::size_t channels = std::size_t(to_.channels);
  const std::size_t written = written_.load(std::memory_order_acquire);
  const std::size_t from = read_.load(std::memory_order_relaxed);
  const std::size_t n = std::min(frames * channels, written - from);
  const std::size_t at = from % ring_.size();
  const std::size_t first = std::min(n, ring_.size() - at);
  std::memcpy(out, &ring_[at], first * sizeof(Sint16));
  std::memcpy(out + first, ring_.data(), (n - first) * sizeof(Sint16));
  read_.store(from + n, std::memory_order_release);
  if (written - from - n < ring_.size() / 2 && !ended_.load(std::memory_order_acquire)) wake();
  return n / channels;
}

bool OggStream::finished() const {
  if (!ended_.load(std::memory_order_acquire)) return false;
  return read_.load(std::memory_order_relaxed) == written_.load(std::memory_order_acquire);
}

void OggStream::wake() {
  if (asked_.exchange(true)) return;  // one wake-up at a time
  {
    std::lock_guard lock(wake_lock_);
    wanted_ = true;
  }
  woken_.notify_one();
}

void OggStream::start_feeding() {
  if (!feeder_.joinable()) feeder_ = std::thread([this] {
#ifdef __linux__
    // Named as sound's, beside SDL's audio thread: what a screen at rest
    // spends on music is told apart from what it spends on itself.
    pthread_setname_np(pthread_self(), "dapur-sound");
#endif
    feed();
  });
}

void OggStream::feed() {
  for (;;) {
    {
      std::unique_lock lock(wake_lock_);
      woken_.wait(lock, [this] { return quit_ || wanted_; });
      if (quit_) return;
      wanted_ = false;
    }
    asked_ = false;
    fill();
  }
}

// ---- Mixer -----------------------------------------------------------------

Mixer::Mixer(AudioFormat format, EndHandler on_end, void* data)
    : format_(format),
      on_end_(on_end),
      data_(data),
      sum_(kBlockFrames * std::size_t(std::max(format.channels, 1))),
      piece_(sum_.size()) {}

int Mixer::play(const DecodedSound* sound, int playback, int volume) {
  if (!sound || sound->format != format_) return -1;
  std::lock_guard lock(lock_);
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = channels_[std::size_t(ch)];
    if (c.sound) continue;
    c = Channel{sound, 0, playback, std::clamp(volume, 0, kFullVolume)};
    ++busy_;
    return ch;
  }
  return -1;
}

void Mixer::set_stream(OggStream* stream) {
  std::lock_guard lock(lock_);
  stream_playing_ = false;
  stream_playback_ = 0;
  stream_ = stream;
}

bool Mixer::play_stream(int playback, int volume) {
  std::lock_guard lock(lock_);
  if (!stream_ || stream_playing_) return false;
  stream_->rewind();
  stream_playing_ = true;
  stream_playback_ = playback;
  stream_volume_ = std::clamp(volume, 0, kFullVolume);
  return true;
}

bool Mixer::streaming() const {
  std::lock_guard lock(lock_);
  return stream_playing_;
}

void Mixer::seek_stream(long long ms) {
  std::lock_guard lock(lock_);
  if (stream_ && stream_playing_) stream_->rewind(ms);
}

void Mixer::stop(int playback) {
  std::lock_guard lock(lock_);
  for (Channel& c : channels_)
    if (c.sound && c.playback == playback) {
      c.sound = nullptr;
      c.playback = 0;
      --busy_;
    }
  if (stream_playing_ && stream_playback_ == playback) {
    stream_playing_ = false;
    stream_playback_ = 0;
  }
}

void Mixer::stop_all() {
  std::lock_guard lock(lock_);
  for (Channel& c : channels_) {
    c.sound = nullptr;
    c.playback = 0;
  }
  busy_ = 0;
  stream_playing_ = false;
  stream_playback_ = 0;
}

void Mixer::set_channel_volume(int channel, int volume) {
  if (channel < 0 || channel >= kChannels) return;
  std::lock_guard lock(lock_);
  channels_[std::size_t(channel)].volume = std::clamp(volume, 0, kFullVolume);
}

int Mixer::channel_volume(int channel) const {
  if (channel < 0 || channel >= kChannels) return 0;
  std::lock_guard lock(lock_);
  return channels_[std::size_t(channel)].volume;
}

void Mixer::set_stream_volume(int volume) {
  std::lock_guard lock(lock_);
  stream_volume_ = std::clamp(volume, 0, kFullVolume);
}

bool Mixer::playing(int playback) const {
  std::lock_guard lock(lock_);
  if (stream_playing_ && stream_playback_ == playback) return true;
  return std::any_of(channels_.begin(), channels_.end(),
                     [playback](const Channel& c) { return c.sound && c.playback == playback; });
}

void Mixer::mix(Sint16* out, std::size_t frames) {
  const std::size_t channels = std::size_t(format_.channels);
  std::lock_guard lock(lock_);
  // At rest: no sum at all, only the silence the device needs.
  if (busy_ == 0 && !stream_playing_) {
    std::memset(out, 0, frames * channels * sizeof(Sint16));
    return;
  }
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kBlockFrames, frames - done);
    mix_block(out + done * channels, n);
    done += n;
  }
}

void Mixer::mix_block(Sint16* out, std::size_t frames) {
  const std::size_t n = frames * std::size_t(format_.channels);
  std::fill_n(sum_.begin(), n, 0);
  for (Channel& c : channels_) {
    if (!c.sound) continue;
    const std::size_t take = std::min(n, c.sound->samples.size() - c.at);
    if (c.volume > 0) {
      const Sint16* s = c.sound->samples.data() + c.at;
      for (std::size_t i = 0; i < take; ++i) sum_[i] += Sint32(s[i]) * c.volume;
    }
    c.at += take;
    if (c.at >= c.sound->samples.size()) {
      const int playback = c.playback;
      c.sound = nullptr;
      c.playback = 0;
      c.at = 0;
      --busy_;
      end(playback);
    }
  }
  if (stream_playing_) {
    const std::size_t got = stream_->read(piece_.data(), frames) * std::size_t(format_.channels);
    if (stream_volume_ > 0)
      for (std::size_t i = 0; i < got; ++i) sum_[i] += Sint32(piece_[i]) * stream_volume_;
    // Short of a block: the end once the whole recording has played, else
    // the feeder is behind and the rest of this block stays silent.
    if (got < n && stream_->finished()) {
      const int playback = stream_playback_;
      stream_playing_ = false;
      stream_playback_ = 0;
      end(playback);
    }
  }
  // kFullVolume is 1 << 7: a sound at full volume comes out as it went in.
  for (std::size_t i = 0; i < n; ++i) out[i] = Sint16(std::clamp(sum_[i] >> 7, Sint32(-32768), Sint32(32767)));
}

void Mixer::callback(void* mixer, Uint8* out, int bytes) {
  auto* m = static_cast<Mixer*>(mixer);
  if (!m) {
    std::memset(out, 0, std::size_t(std::max(bytes, 0)));
    return;
  }
  const std::size_t frame_bytes = 2 * std::size_t(m->format_.channels);
  const std::size_t frames = std::size_t(std::max(bytes, 0)) / frame_bytes;
  m->mix(reinterpret_cast<Sint16*>(out), frames);
  std::memset(out + frames * frame_bytes, 0, std::size_t(std::max(bytes, 0)) - frames * frame_bytes);
}

}  // namespace platform
