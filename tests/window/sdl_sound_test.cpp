// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sound on SDL's dummy audio device, which plays in real time
// without speakers: each playback's end arrives once, on the main thread,
// with its id; a stopped playback never ends, not even when its end was
// already on its way; and playbacks that cannot be heard end on the clock
// after the sound's real length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/sdl_sound.h"
#include "platform/sound_lengths.h"
#include "tests/window/sdl_sound_probe.h"

namespace {

using platform::EventClock;
using platform::Mixer;
using platform::SdlSound;
using platform::SdlSoundProbe;
using shell::PlaybackId;

struct SdlSoundTest : ::testing::Test {
  EventClock clock{shell::kFrameMs};

  void SetUp() override { use_driver("dummy"); }
  void TearDown() override { SDL_Quit(); }

  static void use_driver(const char* driver) {
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", driver, 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }

  struct Heard {
    std::vector<PlaybackId> ended;  // what ended() reported, in order
    int raw = 0;                    // every sound event, reported or not
    Uint64 first_ms = 0;            // after how long the first end came
  };
  // Takes events for up to `ms`; stops `grace_ms` after `last` has ended.
  static Heard listen(SdlSound& sound, int ms, std::optional<PlaybackId> last = {}, int grace_ms = 300) {
    Heard h;
    const Uint64 start = SDL_GetTicks64();
    Uint64 deadline = start + Uint64(ms);
    SDL_Event e;
    while (SDL_GetTicks64() < deadline) {
      if (SDL_WaitEventTimeout(&e, 10) != 1) continue;
      if (e.type == SdlSound::event_type()) ++h.raw;
      PlaybackId id = sound.ended(e);
      if (id == 0) continue;
      if (h.ended.empty()) h.first_ms = SDL_GetTicks64() - start;
      h.ended.push_back(id);
      if (last && id == *last) deadline = std::min(deadline, SDL_GetTicks64() + Uint64(grace_ms));
    }
    return h;
  }

  // Plays each sound once and waits until all are decoded, then stops
  // them: from then on their playbacks start at once.
  static void decode_first(SdlSound& sound, std::vector<std::string> names) {
    for (const std::string& name : names) sound.play(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (Uint64 until = SDL_GetTicks64() + 10000; sound.decoded() != names && SDL_GetTicks64() < until;)
      listen(sound, 20);
    ASSERT_EQ(sound.decoded(), names);
    sound.stop_all();
    listen(sound, 100);
  }

  // The sound ends due on a copy of the clock, by id, with their times.
  std::vector<std::pair<EventClock::Ms, int>> clock_ends(EventClock::Ms until = 60000) const {
    EventClock c = clock;
    std::vector<std::pair<EventClock::Ms, int>> ends;
    while (auto due = c.next_due(until)) {
      c.consume(*due);
      if (due->kind == EventClock::Kind::SoundEnd) ends.emplace_back(due->at, due->id);
    }
    return ends;
  }
};

TEST_F(SdlSoundTest, EachEndArrivesOnceWithItsIdAfterTheSoundPlayed) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  PlaybackId benar = sound.play("benar");
  PlaybackId salah = sound.play("salah");
  EXPECT_NE(benar, salah);
  Heard h = listen(sound, 10000, benar);
  EXPECT_EQ(h.ended, (std::vector<PlaybackId>{salah, benar})) << "the shorter one ends first";
  EXPECT_EQ(h.raw, 2);
  EXPECT_GE(h.first_ms, 300u) << "salah lasts " << *platform::sound_length_ms("salah") << " ms";
  EXPECT_TRUE(clock_ends().empty()) << "heard playbacks do not end on the clock";
}

TEST_F(SdlSoundTest, StoppedPlaybacksNeverEnd) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  for (const char* s : {"opening", "benar", "salah", "benar", "winning"}) sound.play(s);
  listen(sound, 100);
  sound.stop_all();
  PlaybackId after = sound.play("salah");
  Heard h = listen(sound, 10000, after, 1000);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{after});
  EXPECT_EQ(h.raw, 1) << "a halted channel sends no end at all";
}

// One playback stopped (a read-aloud cut by the next): it never ends, the
// others sound on and end as they would.
TEST_F(SdlSoundTest, AStoppedPlaybackNeverEndsAndTheOthersPlayOn) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  decode_first(sound, {"benar", "salah"});
  PlaybackId benar = sound.play("benar");
  PlaybackId salah = sound.play("salah");
  listen(sound, 50);
  sound.stop(salah);
  Heard h = listen(sound, 10000, benar, 1000);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{benar});
  EXPECT_EQ(h.raw, 1) << "the halted channel sends no end";
}

TEST_F(SdlSoundTest, WithoutADeviceAStoppedPlaybackLeavesTheClockAndTheOthersStay) {
  use_driver("nonexistent");
  SdlSound sound(clock);
  std::string why;
  EXPECT_FALSE(sound.start(why));
  PlaybackId benar = sound.play("benar"), salah = sound.play("salah");
  sound.stop(salah);
  EXPECT_EQ(clock_ends(), (std::vector<std::pair<EventClock::Ms, int>>{
                              {*platform::sound_length_ms("benar"), benar}}));
}

TEST_F(SdlSoundTest, EndAlreadyOnItsWayWhenStoppedIsDropped) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  decode_first(sound, {"salah"});
  sound.play("salah");
  // Wait, without taking it, until the end is in the queue.
  SDL_Event e;
  bool queued = false;
  for (Uint64 until = SDL_GetTicks64() + 10000; !queued && SDL_GetTicks64() < until; SDL_Delay(5)) {
    SDL_PumpEvents();
    queued = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SdlSound::event_type(), SdlSound::event_type()) == 1;
  }
  ASSERT_TRUE(queued);
  sound.stop_all();
  Heard h = listen(sound, 300);
  EXPECT_EQ(h.raw, 1);
  EXPECT_TRUE(h.ended.empty());
}

TEST_F(SdlSoundTest, PlaybacksAskedForBeforeStartWaitForIt) {
  struct Case {
    bool stop_first;
    bool ends;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_first ? "stopped before start" : "not stopped");
    SdlSound sound(clock);
    PlaybackId id = sound.play("salah");
    EXPECT_NE(id, 0);
    EXPECT_EQ(listen(sound, 200).raw, 0) << "nothing plays before start";
    if (c.stop_first) sound.stop_all();
    std::string why;
    ASSERT_TRUE(sound.start(why)) << why;
    Heard h = listen(sound, c.ends ? 10000 : 1500, id);
    EXPECT_EQ(h.ended, c.ends ? std::vector<PlaybackId>{id} : std::vector<PlaybackId>{});
    EXPECT_TRUE(clock_ends().empty());
  }
}

TEST_F(SdlSoundTest, WithEveryChannelBusyAPlaybackEndsOnTheClock) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  // The first title tune takes the stream, the second one a channel.
  decode_first(sound, {"opening", "opening", "benar"});
  std::set<PlaybackId> ids;
  for (int i = 0; i < 33; ++i) ids.insert(sound.play("opening"));
  EXPECT_TRUE(clock_ends().empty()) << "the stream and 32 channels play at once";
  PlaybackId extra = sound.play("benar");
  ids.insert(extra);
  EXPECT_EQ(ids.size(), 34u) << "every playback has an id of its own";
  EXPECT_EQ(clock_ends(), (std::vector<std::pair<EventClock::Ms, int>>{{*platform::sound_length_ms("benar"), extra}}));
  sound.stop_all();
  EXPECT_TRUE(clock_ends().empty());
  EXPECT_EQ(listen(sound, 300).raw, 0);
}

// A sound takes memory only once it is played: the first playback waits
// for its decoding, later ones start at once, and a playback stopped while
// its sound decodes is never heard.
TEST_F(SdlSoundTest, ASoundIsDecodedWhenFirstPlayed) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  EXPECT_TRUE(sound.decoded().empty()) << "nothing decoded before it is played";
  PlaybackId stopped = sound.play("winning");
  sound.stop_all();
  PlaybackId first = sound.play("salah");
  Heard h = listen(sound, 10000, first, 1500);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{first}) << "playback " << stopped << " was stopped while decoding";
  EXPECT_EQ(sound.decoded(), (std::vector<std::string>{"salah", "winning"}));
  PlaybackId again = sound.play("salah");
  h = listen(sound, 10000, again, 100);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{again});
  EXPECT_TRUE(clock_ends().empty());
}

// The decoded recordings keep within their budget, the one played longest
// ago going first; one let go while it plays is heard to its end, and one
// let go is decoded again when it is played again.
TEST_F(SdlSoundTest, DecodedSoundsKeepWithinTheirBudget) {
  auto bytes = [](const char* name) {  // decoded: 16-bit stereo at 44100 Hz
    return (long long)(*platform::sound_length_ms(name) * 44100 / 1000 * 4);
  };
  const long long budget = bytes("benar") + bytes("salah") + bytes("salah") / 2;
  ASSERT_LT(budget, bytes("winning"));
  SdlSound sound(clock, budget);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  // Longer than the whole budget: let go as soon as it plays, and heard to its end.
  PlaybackId winning = sound.play("winning");
  Heard h = listen(sound, 10000, winning, 100);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{winning});
  EXPECT_TRUE(sound.decoded().empty());
  decode_first(sound, {"benar", "salah"});
  EXPECT_LE(sound.decoded_bytes(), budget);
  // benar was played before salah: it goes for the next one.
  decode_first(sound, {"baca_getuk_1"});
  EXPECT_EQ(sound.decoded(), (std::vector<std::string>{"baca_getuk_1"})) << "over budget with salah kept too";
  sound.play("salah");
  sound.stop_all();
  PlaybackId again = sound.play("benar");
  h = listen(sound, 10000, again, 100);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{again}) << "played again once let go";
  EXPECT_LE(sound.decoded_bytes(), budget);
  EXPECT_TRUE(clock_ends().empty());
}

// The title tune streams: it starts at once, with nothing decoded, and its
// end comes as a channel's does (it is taken close to its end first, so
// that the end comes soon); stopped, it sends no end.
TEST_F(SdlSoundTest, TheTitleTuneStreamsWithoutDecoding) {
  SdlSound sound(clock);
  std::string why;
  ASSERT_TRUE(sound.start(why)) << why;
  PlaybackId stopped = sound.play("opening");
  EXPECT_TRUE(SdlSoundProbe::streaming(sound));
  EXPECT_TRUE(sound.decoded().empty());
  sound.stop_all();
  EXPECT_FALSE(SdlSoundProbe::streaming(sound));
  EXPECT_EQ(listen(sound, 300).raw, 0) << "playback " << stopped << " was stopped, not finished";
  PlaybackId tune = sound.play("opening");
  SdlSoundProbe::near_the_end(sound, 200);
  Heard h = listen(sound, 2000, tune, 100);
  EXPECT_EQ(h.ended, std::vector<PlaybackId>{tune});
  EXPECT_TRUE(sound.decoded().empty());
  EXPECT_TRUE(clock_ends().empty());
}

TEST_F(SdlSoundTest, WithoutADeviceEveryPlaybackEndsOnTheClockAfterItsRealLength) {
  use_driver("nonexistent");
  SdlSound sound(clock);
  PlaybackId waited = sound.play("winning");  // before start
  std::string why;
  EXPECT_FALSE(sound.start(why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(sound.audible());
  clock.advance_to(1000);
  PlaybackId opening = sound.play("opening");
  PlaybackId unknown = sound.play("gamelan");
  auto length = [](const char* s) { return *platform::sound_length_ms(s); };
  std::vector<std::pair<EventClock::Ms, int>> want{
      {length("winning"), waited}, {1000 + shell::kFrameMs, unknown}, {1000 + length("opening"), opening}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(clock_ends(), want);
  sound.stop_all();
  EXPECT_TRUE(clock_ends().empty());
}

TEST_F(SdlSoundTest, OnlyOneOpenAtATime) {
  SdlSound first(clock), second(clock);
  std::string why;
  ASSERT_TRUE(first.start(why)) << why;
  EXPECT_FALSE(second.start(why));
  PlaybackId id = second.play("salah");
  EXPECT_EQ(clock_ends(), (std::vector<std::pair<EventClock::Ms, int>>{{*platform::sound_length_ms("salah"), id}}))
      << "the second one is silent";
  first.close();
  SdlSound third(clock);
  EXPECT_TRUE(third.start(why)) << why;
}

// Muted before the device opens, or while a sound plays: every channel is
// at volume 0, and the muted playbacks still end on the mixer, each once,
// as heard ones do. Unmuted, the channels are back at full volume.
TEST_F(SdlSoundTest, MutedPlaybacksPlayOnSilentlyAndEndAsHeardOnes) {
  for (bool before_start : {true, false}) {
    SCOPED_TRACE(before_start ? "muted before start" : "muted while playing");
    SdlSound sound(clock);
    std::string why;
    if (before_start) sound.set_muted(true);
    ASSERT_TRUE(sound.start(why)) << why;
    // Both decoded first, so that the two start together however slowly a
    // busy machine decodes: the shorter one then ends first.
    decode_first(sound, {"benar", "salah"});
    PlaybackId benar = sound.play("benar");
    PlaybackId salah = sound.play("salah");
    if (!before_start) sound.set_muted(true);
    EXPECT_TRUE(sound.muted());
    for (int ch = 0; ch < Mixer::kChannels; ++ch)
      EXPECT_EQ(SdlSoundProbe::mixer(sound).channel_volume(ch), 0) << "channel " << ch;
    Heard h = listen(sound, 10000, benar);
    EXPECT_EQ(h.ended, (std::vector<PlaybackId>{salah, benar}));
    EXPECT_EQ(h.raw, 2);
    EXPECT_TRUE(clock_ends().empty()) << "heard by the mixer, not timed on the clock";
    sound.set_muted(false);
    for (int ch = 0; ch < Mixer::kChannels; ++ch)
      EXPECT_EQ(SdlSoundProbe::mixer(sound).channel_volume(ch), Mixer::kFullVolume) << "channel " << ch;
    sound.close();
  }
}

}  // namespace
