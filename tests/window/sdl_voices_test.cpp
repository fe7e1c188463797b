// SPDX-License-Identifier: GPL-3.0-or-later
// The window's voices in another language, on SDL's dummy audio device: a
// sound with a recording in the language set plays that one, decoded and
// kept apart from its Indonesian recording; a playback goes on when the
// language changes; and without a device each playback ends on the clock
// after the length of the recording it would have played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "artwork/embedded.h"
#include "platform/sdl_sound.h"
#include "platform/sound_lengths.h"

namespace {

using platform::EventClock;
using platform::SdlSound;
using shell::PlaybackId;

// The English voice with the smallest file (quick to decode) among those
// whose two recordings differ in length, by its name.
std::string short_english_voice() {
  std::string best;
  std::size_t size = 0;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    if (!f.path.starts_with("sounds/en/") || !f.path.ends_with(".ogg")) continue;
    std::string name(f.path.substr(10, f.path.size() - 14));
    if (platform::sound_length_ms(name) == platform::sound_length_ms("en/" + name)) continue;
    if (best.empty() || f.data.size() < size) best = name, size = f.data.size();
  }
  return best;
}

struct SdlVoicesTest : ::testing::Test {
  EventClock clock{shell::kFrameMs};
  std::string voice = short_english_voice();

  void SetUp() override {
    ASSERT_FALSE(voice.empty()) << "the English build has no voice";
    use_driver("dummy");
  }
  void TearDown() override { SDL_Quit(); }
  static void use_driver(const char* driver) {
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", driver, 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  // The ends reported within `ms` (or until `enough` have come), in order.
  static std::vector<PlaybackId> ends(SdlSound& sound, int ms, std::size_t enough = 0) {
    std::vector<PlaybackId> out;
    SDL_Event e;
    for (Uint64 until = SDL_GetTicks64() + Uint64(ms); SDL_GetTicks64() < until && (!enough || out.size() < enough);)
      if (SDL_WaitEventTimeout(&e, 10) == 1)
        if (PlaybackId id = sound.ended(e)) out.push_back(id);
    return out;
  }
  static void wait_decoded(SdlSound& sound, const std::vector<std::string>& names) {
    for (Uint64 until = SDL_GetTicks64() + 10000; sound.decoded() != names && SDL_GetTicks64() < until;)
      ends(sound, 20);
    ASSERT_EQ(sound.decoded(), names);
  }
  std::vector<std::pair<EventClock::Ms, int>> clock_ends() const {
    EventClock c = clock;
    std::vector<std::pair<EventClock::Ms, int>> out;
    while (auto due = c.next_due(60000)) {
      c.consume(*due);
      if (due->kind == EventClock::Kind::SoundEnd) out.emplace_back(due->at, due->id);
    }
    return out;
  }
};

TEST_F(SdlVoicesTest, EachLanguagesRecordingIsDecodedOnItsOwn) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  sound.set_voice_language("en");
  const PlaybackId english = sound.play(voice);
  wait_decoded(sound, {"en/" + voice});
  sound.set_voice_language("id");
  const PlaybackId indonesian = sound.play(voice);
  wait_decoded(sound, {voice, "en/" + voice});
  sound.set_voice_language("xx");  // no voices: the Indonesian recording, already decoded
  const PlaybackId other = sound.play(voice);
  EXPECT_EQ(sound.decoded(), (std::vector<std::string>{voice, "en/" + voice}));
  std::vector<PlaybackId> heard = ends(sound, 15000, 3);
  std::vector<PlaybackId> more = ends(sound, 200);
  heard.insert(heard.end(), more.begin(), more.end());
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<PlaybackId>{english, indonesian, other})) << "switching stopped none";
  EXPECT_TRUE(clock_ends().empty()) << "all three were heard";
}

TEST_F(SdlVoicesTest, WithoutADeviceAPlaybackLastsAsLongAsItsLanguagesRecording) {
  use_driver("nonexistent");
  SdlSound sound(clock);
  sound.set_voice_language("en");
  const PlaybackId waited = sound.play(voice);  // before start: asked for in English
  sound.set_voice_language("id");
  std::string why;
  EXPECT_FALSE(sound.start(why));
  const PlaybackId indonesian = sound.play(voice);
  sound.set_voice_language("en");
  const PlaybackId english = sound.play(voice);
  const PlaybackId effect = sound.play("benar");  // no voice: its own recording
  auto length = [](const std::string& recording) { return *platform::sound_length_ms(recording); };
  std::vector<std::pair<EventClock::Ms, int>> want{{length("en/" + voice), waited},
                                                   {length(voice), indonesian},
                                                   {length("en/" + voice), english},
                                                   {length("benar"), effect}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(clock_ends(), want);
}

}  // namespace
