// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's sound sends the device, on SDL's disk audio driver,
// which writes every buffer to a file in real time: a sound comes out as
// its recording decodes, scaled by its kind's volume, the streamed title
// tune as its own decoding, a 16 kHz voice at its real length, and a muted
// one as silence that still ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "platform/mixer.h"
#include "platform/sdl_sound.h"
#include "platform/sound_lengths.h"
#include "shell/sound.h"

namespace {

using platform::EventClock;
using platform::SdlSound;
using shell::PlaybackId;

std::vector<Sint16> read_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Sint16> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

// The samples from the first that is not silence to the last.
std::vector<Sint16> sounding(const std::vector<Sint16>& s) {
  auto first = std::find_if(s.begin(), s.end(), [](Sint16 v) { return v != 0; });
  auto last = std::find_if(s.rbegin(), s.rend(), [](Sint16 v) { return v != 0; }).base();
  return first < last ? std::vector<Sint16>(first, last) : std::vector<Sint16>{};
}

struct SdlSoundOutputTest : ::testing::Test {
  EventClock clock{shell::kFrameMs};
  std::string file = ::testing::TempDir() + "dapur_sound_output_" + std::to_string(::getpid()) + ".raw";

  void SetUp() override {
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  void TearDown() override {
    SDL_Quit();
    std::remove(file.c_str());
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST_F(SdlSoundOutputTest, TheDeviceGetsEachSoundAsItsRecordingScaledByItsKindsVolume) {
  struct Case {
    const char* sound;
    int percent;  // its kind's volume
    bool muted;
    int stop_after;  // ms, or 0: to its end
  } cases[] = {
      {"benar", 100, false, 0},      {"benar", 50, false, 0},
      {"salah", 100, true, 0},       {"baca_bolu_1", 100, false, 0},  // a 16 kHz mono voice
      {"baca_bolu_1", 25, false, 0}, {"opening", 100, false, 1200},   // streamed
      {"opening", 60, false, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sound) + " at " + std::to_string(c.percent) + "%" + (c.muted ? ", muted" : ""));
    std::vector<PlaybackId> ended;
    {
      SdlSound sound(clock);
      sound.set_volume(shell::sound_kind(c.sound), c.percent);
      sound.set_muted(c.muted);
      std::string why;
      ASSERT_TRUE(sound.start(why)) << why;
      const PlaybackId id = sound.play(c.sound);
      const Uint64 until = SDL_GetTicks64() + Uint64(c.stop_after ? c.stop_after : 15000);
      SDL_Event e;
      while (SDL_GetTicks64() < until && ended.empty())
        if (SDL_WaitEventTimeout(&e, 10) == 1)
          if (PlaybackId done = sound.ended(e)) ended.push_back(done);
      if (c.stop_after) sound.stop(id);
      SDL_Delay(100);  // a few buffers after it
      sound.close();
      EXPECT_EQ(ended, c.stop_after ? std::vector<PlaybackId>{} : std::vector<PlaybackId>{id});
    }
    const std::vector<Sint16> heard = sounding(read_samples(file));
    std::remove(file.c_str());
    if (c.muted) {
      EXPECT_TRUE(heard.empty()) << "silence only";
      continue;
    }
    std::string why;
    auto decoded = platform::decode_ogg(artwork::embedded_file("sounds/" + std::string(c.sound) + ".ogg")->data,
                                        platform::AudioFormat{44100, 2}, why);
    ASSERT_TRUE(decoded) << why;
    const int volume = (c.percent * platform::Mixer::kFullVolume + 50) / 100;
    std::vector<Sint16> want;
    for (Sint16 s : decoded->samples) want.push_back(Sint16((Sint32(s) * volume) >> 7));
    want = sounding(want);
    ASSERT_FALSE(heard.empty()) << "the device heard nothing";
    if (c.stop_after) {
      // Its first second and more, every sample as decoded and in order. On
      // a machine too busy for the stream's thread to keep ahead (the tests
      // under the sanitizers, side by side), the device gets silence for a
      // moment and the tune goes on after it, nothing skipped: the silent
      // samples are left out of both before they are compared.
      auto sounding_samples = [](const std::vector<Sint16>& v) {
        std::vector<Sint16> out;
        std::copy_if(v.begin(), v.end(), std::back_inserter(out), [](Sint16 s) { return s != 0; });
        return out;
      };
      const std::vector<Sint16> got = sounding_samples(heard), tune = sounding_samples(want);
      EXPECT_GT(got.size(), std::size_t(44100 * 2));
      ASSERT_LT(got.size(), tune.size());
      EXPECT_TRUE(std::equal(got.begin(), got.end(), tune.begin())) << got.size() << " sounding samples heard";
      continue;
    } else {
      const double ms = double(heard.size()) / 2 / 44.1;
      EXPECT_NEAR(ms, double(*platform::sound_length_ms(c.sound)), 30.0) << "its length";
    }
    EXPECT_TRUE(heard == want) << heard.size() << " samples heard, " << want.size() << " expected";
  }
}

}  // namespace
