// SPDX-License-Identifier: GPL-3.0-or-later
// The window's mixer on buffers of its own, with no device: sounds that
// overlap are summed and clamped to 16 bits once, each channel scaled by its
// volume at once, a silent playback still ends when it would have, a stopped
// one never; recordings of any rate and number of channels decode to the
// mixer's format at their real length and pitch; and the streamed tune plays
// on across hundreds of callbacks exactly as its whole decoding sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "artwork/embedded.h"
#include "platform/mixer.h"
#include "tests/window/ogg_fixture.h"

namespace {

using platform::AudioFormat;
using platform::DecodedSound;
using platform::Mixer;
using platform::OggStream;

constexpr AudioFormat kStereo{44100, 2};

// The ends a mixer reported, with the call of mix() each came in.
struct Ends {
  int call = 0;
  std::vector<std::pair<int, int>> seen;  // {call, playback}
  static void note(int playback, void* ends) {
    auto* e = static_cast<Ends*>(ends);
    e->seen.emplace_back(e->call, playback);
  }
};

// Mixes `calls` buffers of `frames` frames, one after another.
std::vector<Sint16> mix(Mixer& mixer, Ends& ends, int calls, std::size_t frames = Mixer::kBlockFrames) {
  const std::size_t channels = std::size_t(mixer.format().channels);
  std::vector<Sint16> out(std::size_t(calls) * frames * channels, 0x5555);
  for (int i = 0; i < calls; ++i, ++ends.call) mixer.mix(out.data() + std::size_t(i) * frames * channels, frames);
  return out;
}

DecodedSound steady(std::size_t frames, Sint16 value, AudioFormat format = kStereo) {
  return DecodedSound{format, std::vector<Sint16>(frames * std::size_t(format.channels), value)};
}

// The value of every sample of `out` from frame `from` to frame `to`, or
// nothing when they differ.
std::optional<Sint16> level(const std::vector<Sint16>& out, std::size_t from, std::size_t to, int channels = 2) {
  const std::size_t a = from * std::size_t(channels), b = to * std::size_t(channels);
  if (a >= b || b > out.size()) return std::nullopt;
  if (std::any_of(out.begin() + long(a), out.begin() + long(b), [&](Sint16 s) { return s != out[a]; }))
    return std::nullopt;
  return out[a];
}

TEST(MixerTest, OverlappingSoundsAreSummedAndClampedOnce) {
  struct Case {
    std::vector<Sint16> values;  // one sound each, the first the longest
    Sint16 together;             // while they all play
  } cases[] = {
      {{1000, -300}, 700},
      {{20000, 20000}, 32767},
      {{-20000, -20000}, -32768},
      {{32767, -32768}, -1},
      // Clamped once, at the end: a mixer that clamped each pair in turn
      // would give 32767 - 30000.
      {{30000, 30000, -30000}, 30000},
      {{100, 200, 300, 400}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    Ends ends;
    Mixer mixer(kStereo, Ends::note, &ends);
    std::vector<DecodedSound> sounds;
    for (std::size_t i = 0; i < c.values.size(); ++i) sounds.push_back(steady(i == 0 ? 3000 : 1000, c.values[i]));
    for (std::size_t i = 0; i < sounds.size(); ++i)
      ASSERT_EQ(mixer.play(&sounds[i], int(i) + 1, Mixer::kFullVolume), int(i)) << "the first free channel";
    std::vector<Sint16> out = mix(mixer, ends, 4);
    EXPECT_EQ(level(out, 0, 1000), c.together);
    EXPECT_EQ(level(out, 1000, 3000), c.values[0]) << "the longest one alone";
    EXPECT_EQ(level(out, 3000, 4096), 0) << "silence after";
    std::vector<std::pair<int, int>> want;
    for (std::size_t i = 1; i < c.values.size(); ++i) want.emplace_back(0, int(i) + 1);  // in their first call
    want.emplace_back(2, 1);                                                             // frame 3000 is in the third
    EXPECT_EQ(ends.seen, want);
  }
}

// Each channel at its own volume, changed at once while it plays; at 0 it
// plays on silently and ends in the very call it would have at full volume.
TEST(MixerTest, AChannelsVolumeScalesItAndSilenceStillEnds) {
  struct Case {
    int volume, then;  // for the first call, and from the second on
    // The left sample (+10001) and the right one (-10001), scaled and
    // rounded down, in those calls.
    Sint16 left, right, then_left, then_right;
  } cases[] = {
      {128, 128, 10001, -10001, 10001, -10001},
      {64, 64, 5000, -5001, 5000, -5001},
      {32, 96, 2500, -2501, 7500, -7501},
      {1, 1, 78, -79, 78, -79},
      {128, 0, 10001, -10001, 0, 0},
      {0, 0, 0, 0, 0, 0},
      {0, 128, 0, 0, 10001, -10001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + " then " + std::to_string(c.then));
    Ends ends;
    Mixer mixer(kStereo, Ends::note, &ends);
    DecodedSound sound{kStereo, {}};
    for (int i = 0; i < 1500; ++i) sound.samples.insert(sound.samples.end(), {10001, -10001});
    const DecodedSound other = steady(3000, 0);  // on another channel, at full volume
    const int ch = mixer.play(&sound, 1, c.volume);
    mixer.play(&other, 2, Mixer::kFullVolume);
    EXPECT_EQ(mixer.channel_volume(ch), c.volume);
    const std::vector<Sint16> first = mix(mixer, ends, 1);
    mixer.set_channel_volume(ch, c.then);
    EXPECT_EQ(mixer.channel_volume(ch), c.then);
    const std::vector<Sint16> second = mix(mixer, ends, 1);
    auto side = [](const std::vector<Sint16>& out, std::size_t from, std::size_t to, std::size_t which) {
      std::vector<Sint16> one;
      for (std::size_t i = from; i < to; ++i) one.push_back(out[2 * i + which]);
      return level(one, 0, one.size(), 1);
    };
    EXPECT_EQ(side(first, 0, 1024, 0), c.left);
    EXPECT_EQ(side(first, 0, 1024, 1), c.right);
    EXPECT_EQ(side(second, 0, 476, 0), c.then_left) << "at once, from the next buffer";
    EXPECT_EQ(side(second, 0, 476, 1), c.then_right);
    EXPECT_EQ(level(second, 476, 1024), 0);
    EXPECT_EQ(ends.seen, (std::vector<std::pair<int, int>>{{1, 1}})) << "in its second call, at any volume";
  }
}

TEST(MixerTest, StoppedPlaybacksAreNeverReportedAndFreeTheirChannel) {
  Ends ends;
  Mixer mixer(kStereo, Ends::note, &ends);
  const DecodedSound a = steady(2000, 100), b = steady(2000, 1000), c = steady(500, 10);
  EXPECT_EQ(mixer.play(&a, 1, Mixer::kFullVolume), 0);
  EXPECT_EQ(mixer.play(&b, 2, Mixer::kFullVolume), 1);
  EXPECT_EQ(mixer.play(&c, 3, Mixer::kFullVolume), 2);
  mix(mixer, ends, 1);  // c ends here
  mixer.stop(2);
  EXPECT_FALSE(mixer.playing(2));
  EXPECT_TRUE(mixer.playing(1));
  std::vector<Sint16> out = mix(mixer, ends, 2);
  EXPECT_EQ(level(out, 0, 976), 100) << "b is no longer heard";
  EXPECT_EQ(ends.seen, (std::vector<std::pair<int, int>>{{0, 3}, {1, 1}}));
  EXPECT_EQ(mixer.play(&b, 4, Mixer::kFullVolume), 0) << "every channel free again";
  EXPECT_EQ(mixer.play(&a, 5, Mixer::kFullVolume), 1);
  mixer.stop_all();
  EXPECT_EQ(level(mix(mixer, ends, 3), 0, 3072), 0);
  EXPECT_EQ(ends.seen.size(), 2u) << "nothing stopped is reported";
}

TEST(MixerTest, WithEveryChannelBusyNothingMorePlays) {
  Ends ends;
  Mixer mixer(kStereo, Ends::note, &ends);
  const DecodedSound longer = steady(5000, 1), shorter = steady(100, 1);
  std::vector<int> channels;
  for (int i = 0; i < Mixer::kChannels; ++i) channels.push_back(mixer.play(i == 7 ? &shorter : &longer, i + 1, 128));
  for (int i = 0; i < Mixer::kChannels; ++i) EXPECT_EQ(channels[std::size_t(i)], i);
  EXPECT_EQ(mixer.play(&longer, 100, 128), -1);
  std::vector<Sint16> out = mix(mixer, ends, 1);
  EXPECT_EQ(level(out, 0, 100), Mixer::kChannels);
  EXPECT_EQ(level(out, 100, 1024), Mixer::kChannels - 1);
  EXPECT_EQ(ends.seen, (std::vector<std::pair<int, int>>{{0, 8}}));
  EXPECT_EQ(mixer.play(&longer, 101, 128), 7) << "the channel that came free";
  // Recordings that are not in the mixer's format do not play.
  const DecodedSound mono = steady(100, 1, AudioFormat{44100, 1});
  mixer.stop(101);
  EXPECT_EQ(mixer.play(&mono, 102, 128), -1);
  EXPECT_EQ(mixer.play(nullptr, 103, 128), -1);
}

// Through SDL's callback, of any length: silence when nothing plays, and
// bytes short of a whole frame are silence too.
TEST(MixerTest, NothingPlayingIsSilence) {
  Ends ends;
  Mixer mixer(kStereo, Ends::note, &ends);
  for (int bytes : {4096, 4 * 300 + 2, 3, 0}) {
    std::vector<Uint8> out(std::size_t(bytes) + 8, 0x55);
    Mixer::callback(&mixer, out.data(), bytes);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + bytes, [](Uint8 b) { return b == 0; })) << bytes;
    EXPECT_TRUE(std::all_of(out.begin() + bytes, out.end(), [](Uint8 b) { return b == 0x55; })) << bytes;
  }
  const DecodedSound s = steady(10, 300);
  mixer.play(&s, 1, 128);
  std::vector<Uint8> out(4 * 20 + 2, 0x55);
  Mixer::callback(&mixer, out.data(), int(out.size()));
  std::vector<Sint16> samples(out.size() / 2);
  std::memcpy(samples.data(), out.data(), samples.size() * 2);
  EXPECT_EQ(level(samples, 0, 10), 300);
  EXPECT_EQ(level(samples, 10, 20), 0);
  EXPECT_EQ(out.back(), 0);
  EXPECT_EQ(ends.seen.size(), 1u);
}

// ---- decoding ----------------------------------------------------------------

// Where the left channel crosses zero upwards, per second: the tone's pitch.
double pitch(const DecodedSound& s) {
  const std::size_t ch = std::size_t(s.format.channels);
  int crossings = 0;
  for (std::size_t i = ch; i < s.samples.size(); i += ch) crossings += s.samples[i - ch] < 0 && s.samples[i] >= 0;
  return crossings * double(s.format.rate) / double(s.frames());
}

// Of its samples from `from` (the start by default), in the last
// `last_frames` frames when given.
double rms(const DecodedSound& s, std::size_t last_frames = 0) {
  const std::size_t from =
      last_frames ? s.samples.size() - std::min(s.samples.size(), last_frames * std::size_t(s.format.channels)) : 0;
  double sum = 0;
  for (std::size_t i = from; i < s.samples.size(); ++i) sum += double(s.samples[i]) * s.samples[i];
  return std::sqrt(sum / double(std::max<std::size_t>(s.samples.size() - from, 1)));
}

// A recording of whatever rate and channels, converted to the mixer's
// format, lasts as long and sounds as high as it was made, on every
// channel; and played, it ends after exactly as many frames.
TEST(MixerTest, RecordingsOfAnyFormatDecodeToTheMixersAtTheirLengthAndPitch) {
  struct Case {
    AudioFormat from, to;
  } cases[] = {
      {{22050, 1}, {44100, 2}}, {{16000, 1}, {44100, 2}}, {{44100, 1}, {44100, 2}}, {{48000, 2}, {44100, 2}},
      {{44100, 2}, {44100, 2}}, {{44100, 1}, {48000, 2}}, {{22050, 1}, {22050, 1}}, {{44100, 2}, {32000, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.rate) + " Hz x" + std::to_string(c.from.channels) + " to " +
                 std::to_string(c.to.rate) + " Hz x" + std::to_string(c.to.channels));
    const double seconds = 1.5;
    const std::string ogg = fixture::ogg_tone(c.from.rate, c.from.channels, seconds);
    ASSERT_FALSE(ogg.empty());
    std::string why;
    auto sound = platform::decode_ogg(ogg, c.to, why);
    ASSERT_TRUE(sound) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(sound->format, c.to);
    const double want = seconds * c.to.rate;
    EXPECT_NEAR(double(sound->frames()), want, want / 500) << "its length";
    EXPECT_NEAR(pitch(*sound), 441.0, 3.0) << "its pitch";
    const double loud = 0.5 / std::sqrt(2.0) * 32767;
    EXPECT_NEAR(rms(*sound), loud, 0.05 * loud) << "its loudness";
    EXPECT_NEAR(rms(*sound, std::size_t(c.to.rate / 50)), loud, 0.1 * loud) << "its last 20 ms are there, not silence";
    if (c.to.channels == 2) {
      bool same = true;
      for (std::size_t i = 0; same && i + 1 < sound->samples.size(); i += 2)
        same = sound->samples[i] == sound->samples[i + 1];
      EXPECT_TRUE(same) << "a mono recording on both channels, a stereo one as it was";
    }
    Ends ends;
    Mixer mixer(c.to, Ends::note, &ends);
    ASSERT_EQ(mixer.play(sound.get(), 9, Mixer::kFullVolume), 0);
    const int calls = int(sound->frames() / Mixer::kBlockFrames) + 2;
    std::vector<Sint16> out = mix(mixer, ends, calls);
    EXPECT_EQ(ends.seen, (std::vector<std::pair<int, int>>{{int(sound->frames() / Mixer::kBlockFrames), 9}}));
    EXPECT_TRUE(std::equal(sound->samples.begin(), sound->samples.end(), out.begin())) << "played as decoded";
  }
}

const std::string& title_tune() {
  static const std::string bytes(artwork::embedded_file("sounds/opening.ogg")->data);
  return bytes;
}

// Broken bytes decode to nothing, or to what came before the damage, and
// never crash.
TEST(MixerTest, ABrokenRecordingDecodesToWhatItCan) {
  const std::string& whole = title_tune();
  std::string changed = whole;
  for (std::size_t i = whole.size() / 2; i < whole.size() / 2 + 40; ++i) changed[i] = char(changed[i] ^ 0x5a);
  struct Case {
    const char* what;
    std::string bytes;
    bool decodes;
  } cases[] = {
      {"empty", "", false},
      {"no Ogg at all", std::string(5000, 'x'), false},
      {"only its first bytes", whole.substr(0, 60), false},
      {"cut in half", whole.substr(0, whole.size() / 2), true},
      {"bytes changed in the middle", changed, true},
  };
  std::string why;
  const std::size_t full = platform::decode_ogg(whole, kStereo, why)->frames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    why.clear();
    auto sound = platform::decode_ogg(c.bytes, kStereo, why);
    EXPECT_EQ(bool(sound), c.decodes);
    if (!sound) {
      EXPECT_NE(why, "") << "a reason";
      continue;
    }
    EXPECT_GT(sound->frames(), full / 4);
    EXPECT_LT(sound->frames(), full);
    OggStream stream(c.bytes, kStereo);
    ASSERT_TRUE(stream.open(why)) << why;
    std::vector<Sint16> out(Mixer::kBlockFrames * 2);
    std::size_t streamed = 0;
    for (int i = 0; i < 1000 && !stream.finished(); ++i) {
      stream.fill();
      streamed += stream.read(out.data(), Mixer::kBlockFrames);
    }
    EXPECT_TRUE(stream.finished());
    EXPECT_EQ(streamed, sound->frames()) << "streamed as far as it decodes whole";
  }
  for (const char* bytes : {"", "OggS"}) {
    OggStream stream(bytes, kStereo);
    EXPECT_FALSE(stream.open(why));
  }
}

// ---- the stream ---------------------------------------------------------------

// Played to its end a ring at a time, over hundreds of callbacks, the
// stream sounds exactly as the whole recording decoded, scaled by its
// volume, and ends once, in the call that plays its last frame, whatever
// the size of the device's buffers.
TEST(MixerTest, TheStreamPlaysOnAcrossManyCallbacksAsTheWholeRecording) {
  struct Case {
    const char* what;
    std::string bytes;
    AudioFormat to;
    int volume;
    std::size_t frames;  // a call
  } cases[] = {
      {"the title tune", title_tune(), kStereo, Mixer::kFullVolume, 1024},
      {"the title tune at 48000 Hz, in odd buffers", title_tune(), {48000, 2}, Mixer::kFullVolume, 441},
      {"a 22050 Hz mono tone, quieter, in long buffers", fixture::ogg_tone(22050, 1, 3.0), kStereo, 40, 3000},
      {"a tone, silent", fixture::ogg_tone(44100, 2, 2.0), kStereo, 0, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto whole = platform::decode_ogg(c.bytes, c.to, why);
    ASSERT_TRUE(whole) << why;
    ASSERT_GT(whole->frames(), 4 * OggStream::kRingFrames) << "longer than the ring holds, many times over";
    OggStream stream(c.bytes, c.to);
    ASSERT_TRUE(stream.open(why)) << why;
    Ends ends;
    Mixer mixer(c.to, Ends::note, &ends);
    mixer.set_stream(&stream);
    ASSERT_TRUE(mixer.play_stream(5, c.volume));
    EXPECT_FALSE(mixer.play_stream(6, c.volume)) << "one stream at a time";
    const std::size_t channels = std::size_t(c.to.channels);
    std::vector<Sint16> heard;
    std::vector<Sint16> out(c.frames * channels);
    int calls = 0;
    for (; ends.seen.empty() && calls < 2000; ++calls, ++ends.call) {
      stream.fill();
      mixer.mix(out.data(), c.frames);
      heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_EQ(ends.seen, (std::vector<std::pair<int, int>>{{int(whole->frames() / c.frames), 5}}));
    EXPECT_FALSE(mixer.streaming());
    ASSERT_GE(heard.size(), whole->samples.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < whole->samples.size(); ++i)
      wrong += heard[i] != Sint16((Sint32(whole->samples[i]) * c.volume) >> 7);
    EXPECT_EQ(wrong, 0u) << "of " << whole->samples.size() << " samples";
    EXPECT_TRUE(std::all_of(heard.begin() + long(whole->samples.size()), heard.end(), [](Sint16 s) { return s == 0; }));
  }
}

// Stopped, it sends no end and falls silent; played again it starts from
// the beginning, and taken near its end, it ends soon.
TEST(MixerTest, TheStreamStopsRestartsAndSeeks) {
  std::string why;
  auto whole = platform::decode_ogg(title_tune(), kStereo, why);
  ASSERT_TRUE(whole) << why;
  OggStream stream(title_tune(), kStereo);
  ASSERT_TRUE(stream.open(why)) << why;
  Ends ends;
  Mixer mixer(kStereo, Ends::note, &ends);
  EXPECT_FALSE(mixer.play_stream(1, 128)) << "no stream yet";
  mixer.set_stream(&stream);
  const auto start = [&](int calls) {
    std::vector<Sint16> heard, out(Mixer::kBlockFrames * 2);
    for (int i = 0; i < calls; ++i, ++ends.call) {
      stream.fill();
      mixer.mix(out.data(), Mixer::kBlockFrames);
      heard.insert(heard.end(), out.begin(), out.end());
    }
    return heard;
  };
  const std::vector<Sint16> first(whole->samples.begin(), whole->samples.begin() + 20 * 2048);
  ASSERT_TRUE(mixer.play_stream(1, 128));
  EXPECT_EQ(start(20), first);
  mixer.stop(1);
  EXPECT_FALSE(mixer.streaming());
  std::vector<Sint16> after = start(5);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](Sint16 s) { return s == 0; }));
  ASSERT_TRUE(mixer.play_stream(2, 128));
  EXPECT_EQ(start(20), first) << "from its beginning again";
  ASSERT_EQ(whole->frames(), 705600u) << "the title tune lasts 16 s";
  mixer.seek_stream(16000 - 100);  // 100 ms before its end: 4410 frames
  const int calls_so_far = ends.call;
  start(6);
  EXPECT_EQ(ends.seen, (std::vector<std::pair<int, int>>{{calls_so_far + 4410 / 1024, 2}}));
  // Taken away while it plays: silent, and never reported.
  ASSERT_TRUE(mixer.play_stream(3, 128));
  start(2);
  mixer.set_stream(nullptr);
  after = start(3);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](Sint16 s) { return s == 0; }));
  EXPECT_EQ(ends.seen.size(), 1u);
}

// With its own thread filling the ring, the stream keeps up with a device
// that asks for a buffer every few milliseconds, to its end.
TEST(MixerTest, TheFeederKeepsTheStreamFilled) {
  std::string why;
  const std::string tone = fixture::ogg_tone(22050, 1, 4.0);
  auto whole = platform::decode_ogg(tone, kStereo, why);
  ASSERT_TRUE(whole) << why;
  OggStream stream(tone, kStereo);
  ASSERT_TRUE(stream.open(why)) << why;
  stream.start_feeding();
  Ends ends;
  Mixer mixer(kStereo, Ends::note, &ends);
  mixer.set_stream(&stream);
  ASSERT_TRUE(mixer.play_stream(4, 128));
  SDL_Delay(50);  // the first ring
  std::vector<Sint16> heard, out(Mixer::kBlockFrames * 2);
  for (int i = 0; ends.seen.empty() && i < 1000; ++i, ++ends.call) {
    SDL_Delay(10);  // a device twice as fast as real time
    mixer.mix(out.data(), Mixer::kBlockFrames);
    heard.insert(heard.end(), out.begin(), out.end());
  }
  ASSERT_EQ(ends.seen.size(), 1u);
  ASSERT_GE(heard.size(), whole->samples.size());
  EXPECT_TRUE(std::equal(whole->samples.begin(), whole->samples.end(), heard.begin())) << "no gap, nothing lost";
}

}  // namespace
