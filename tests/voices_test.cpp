// SPDX-License-Identifier: GPL-3.0-or-later
// The voices in another language, headless: the narration and the read-aloud
// sounds that the English catalogue translates have English recordings built
// in (tools/make-voices), each sound keeps its name, and the virtual sounds
// last as long as the recording of the language the voices speak. A sound
// without a recording in that language, or a language without voices, plays
// the Indonesian one; a playback that sounds when the language changes goes
// on as it started.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "platform/headless.h"
#include "platform/sound_lengths.h"
#include "tests/play.h"

namespace {

using platform::HeadlessPlatform;

// Every sound that speaks: the narration's rows and the read-aloud tables'.
std::set<std::string> speaking_sounds() {
  std::set<std::string> names;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    const bool narration = f.path == "sounds/narration.tsv";
    if (!narration && !(f.path.starts_with("snacks/") && f.path.ends_with("_read_aloud.tsv"))) continue;
    std::string_view rest = f.data;
    while (!rest.empty()) {
      std::string_view line = rest.substr(0, rest.find('\n'));
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      if (line.empty() || line.front() == '#') continue;
      names.emplace(line.substr(0, line.find('\t')));
    }
  }
  return names;
}

// The sounds with a recording of their own in language `code`.
std::vector<std::string> voiced(const std::string& code) {
  std::vector<std::string> names;
  const std::string prefix = "sounds/" + code + "/";
  for (const artwork::EmbeddedFile& f : artwork::embedded_files())
    if (f.path.starts_with(prefix) && f.path.ends_with(".ogg"))
      names.emplace_back(f.path.substr(prefix.size(), f.path.size() - prefix.size() - 4));
  return names;
}

long long length_of(const std::string& path) {
  const artwork::EmbeddedFile* f = artwork::embedded_file(path);
  EXPECT_NE(f, nullptr) << path;
  return f ? platform::ogg_length_ms(f->data).value_or(-1) : -1;
}

TEST(Voices, TheEnglishBuildHasRecordingsOfSpeakingSoundsOnly) {
  const std::vector<std::string> english = voiced("en");
  ASSERT_FALSE(english.empty()) << "po/en.po translates none of the narration's or the read-aloud texts";
  const std::set<std::string> speaking = speaking_sounds();
  ASSERT_TRUE(speaking.count("audiobahan")) << "the narration's texts are in sounds/narration.tsv";
  for (const std::string& name : english) {
    EXPECT_TRUE(speaking.count(name)) << name << " is no narration or read-aloud sound";
    EXPECT_NE(artwork::embedded_file("sounds/" + name + ".ogg"), nullptr) << name << " has no Indonesian recording";
    EXPECT_EQ(platform::sound_recording(name, "en"), "en/" + name);
  }
  EXPECT_TRUE(voiced("id").empty()) << "Indonesian is the sounds' own recordings";
}

// Each English recording, against the Indonesian one of the same sound: the
// lengths the headless twin gives follow the language, and at least one
// voice is of another length than its Indonesian recording, so a twin that
// ignored the language would show here.
TEST(Voices, HeadlessLengthsFollowTheLanguage) {
  int differing = 0;
  for (const std::string& name : voiced("en")) {
    const long long english = length_of("sounds/en/" + name + ".ogg");
    const long long indonesian = length_of("sounds/" + name + ".ogg");
    ASSERT_GT(english, 0) << name;
    EXPECT_EQ(HeadlessPlatform::sound_length(name, "en"), english) << name;
    EXPECT_EQ(HeadlessPlatform::sound_length(name, "id"), indonesian) << name;
    EXPECT_EQ(HeadlessPlatform::sound_length(name), indonesian) << name;
    EXPECT_EQ(platform::sound_length_ms(platform::sound_recording(name, "en")), english) << name;
    differing += english != indonesian;
  }
  EXPECT_GT(differing, 0);
}

struct VoicesInPlay : ::testing::Test {
  play::Session game;  // on the title, its tune looping
  shell::SoundService& sounds = game.driver.game().sounds();
  HeadlessPlatform& headless = game.driver.platform();

  // The one playback of `name` that sounds (the title's tune aside).
  const HeadlessPlatform::Sounding* sounding(const std::string& name) {
    const HeadlessPlatform::Sounding* found = nullptr;
    for (const auto& s : headless.sounding())
      if (s.sound == name) {
        EXPECT_EQ(found, nullptr) << name << " sounds twice";
        found = &s;
      }
    return found;
  }
  // Plays `name` and checks that it sounds its recording for `ms` exactly.
  void lasts(const std::string& name, const std::string& recording, long long ms) {
    const shell::PlaybackId id = sounds.play({name});
    const HeadlessPlatform::Sounding* s = sounding(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->id, id);
    EXPECT_EQ(s->recording, recording) << name;
    headless.advance(ms - 1);
    EXPECT_NE(sounding(name), nullptr) << name << " (" << recording << ") ended before " << ms << " ms";
    headless.advance(1);
    EXPECT_EQ(sounding(name), nullptr) << name << " (" << recording << ") still sounds after " << ms << " ms";
  }
};

TEST_F(VoicesInPlay, AVoicePlaysTheRecordingOfTheLanguageSetLast) {
  const std::vector<std::string> english = voiced("en");
  ASSERT_FALSE(english.empty());
  for (const std::string& name : english) {
    headless.set_voice_language("en");
    lasts(name, "en/" + name, length_of("sounds/en/" + name + ".ogg"));
    headless.set_voice_language("id");
    lasts(name, name, length_of("sounds/" + name + ".ogg"));
  }
}

// A sound with no recording in the language, and a language with none at
// all (no catalogue, or one that no voice speaks), play the Indonesian one.
TEST_F(VoicesInPlay, WithoutARecordingInTheLanguageTheIndonesianOnePlays) {
  struct Case {
    std::string language, sound;
  };
  std::vector<Case> cases{{"en", "benar"}, {"en", "winning"}, {"xx", "audiobahan"}, {"jv", "audiobahan"},
                          {"", "audiobahan"}};
  const std::vector<std::string> english = voiced("en");
  const std::set<std::string> with_voice(english.begin(), english.end());
  for (const std::string& name : speaking_sounds())
    if (!with_voice.count(name)) {
      cases.push_back({"en", name});  // a read-aloud text left untranslated
      break;
    }
  for (const std::string& name : english) cases.push_back({"xx", name});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " " + c.sound);
    headless.set_voice_language(c.language);
    EXPECT_EQ(platform::sound_recording(c.sound, c.language), c.sound);
    lasts(c.sound, c.sound, length_of("sounds/" + c.sound + ".ogg"));
  }
}

TEST_F(VoicesInPlay, AVoiceThatSoundsWhenTheLanguageChangesGoesOn) {
  const std::vector<std::string> english = voiced("en");
  ASSERT_FALSE(english.empty());
  const std::string name = english.front();
  const long long indonesian = length_of("sounds/" + name + ".ogg");
  const long long en = length_of("sounds/en/" + name + ".ogg");
  ASSERT_GT(std::min(indonesian, en), 100);

  const shell::PlaybackId before = sounds.play({name});
  headless.advance(100);
  headless.set_voice_language("en");
  const HeadlessPlatform::Sounding* s = sounding(name);
  ASSERT_NE(s, nullptr) << "switching stops nothing";
  EXPECT_EQ(s->id, before);
  EXPECT_EQ(s->recording, name);
  EXPECT_EQ(game.sounds(), "sounds opening~:100 " + name + ":100");
  headless.advance(indonesian - 100 - 1);
  EXPECT_NE(sounding(name), nullptr) << "it keeps the Indonesian recording's length";
  headless.advance(1);
  EXPECT_EQ(sounding(name), nullptr);

  // And back: an English playback goes on in English.
  const shell::PlaybackId english_one = sounds.play({name});
  headless.advance(50);
  headless.set_voice_language("id");
  s = sounding(name);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->id, english_one);
  EXPECT_EQ(s->recording, "en/" + name);
  headless.advance(en - 50 - 1);
  EXPECT_NE(sounding(name), nullptr);
  headless.advance(1);
  EXPECT_EQ(sounding(name), nullptr);
}

}  // namespace
