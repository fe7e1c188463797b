// SPDX-License-Identifier: GPL-3.0-or-later
// Reading aloud: every text a child reads on the lessons' and the kitchens'
// screens has its speaker (dengar, dengar2 ...), each speaker's sound is
// made from that very text and is there, whole; a tap plays it beside every
// other sound, and stops only the read-aloud before it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "platform/sound_lengths.h"
#include "shell/game.h"
#include "tests/play.h"

namespace {

using play::Session;
using play::where;

std::string one_line(const std::string& text) {
  std::istringstream words(text);
  std::string w, out;
  while (words >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

// {sound: text} from the read-aloud tables built into the game.
std::map<std::string, std::string> read_aloud_tables() {
  std::map<std::string, std::string> rows;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    if (!f.path.starts_with("snacks/") || !f.path.ends_with("_read_aloud.tsv")) continue;
    std::istringstream in{std::string(f.data)};
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      auto tab = line.find('\t');
      EXPECT_NE(tab, std::string::npos) << f.path << ": " << line;
      if (tab != std::string::npos) {
        EXPECT_TRUE(rows.emplace(line.substr(0, tab), line.substr(tab + 1)).second) << line;
      }
    }
  }
  return rows;
}

// The texts a child reads on a screen: the scene's own labels with a letter
// in them, but the caption "Skor" by the score.
std::vector<std::string> texts_on(int global) {
  std::vector<std::string> texts;
  for (const shell::Placement& p : play::library().stage.placements) {
    if (p.type != shell::PlacementType::Label || !p.covers(global) || p.text == "Skor") continue;
    bool letter = false;
    for (char c : p.text) letter = letter || std::isalpha(static_cast<unsigned char>(c));
    if (letter) texts.push_back(one_line(p.text));
  }
  return texts;
}

// The lessons' and the kitchens' screens, as scene and screen number.
std::vector<std::pair<std::string, int>> players_screens() {
  std::vector<std::pair<std::string, int>> out;
  for (const shell::Snack& s : play::library().snacks)
    for (const std::string& scene : {s.name, "masak " + s.name})
      for (int n = 1; n <= play::library().scenes.find(scene)->screens; ++n) out.emplace_back(scene, n);
  return out;
}

TEST(ReadAloud, EveryTextOfTheLessonsAndKitchensHasItsSpeakerReadingIt) {
  const auto tables = read_aloud_tables();
  Session game;
  int speakers = 0;
  for (const auto& [scene, n] : players_screens()) {
    const std::string at = scene + "/" + std::to_string(n);
    SCOPED_TRACE(at);
    game.ask("goto " + at);
    ASSERT_EQ(where(game), at);
    const std::vector<std::string> texts = texts_on(*play::library().scenes.global_number(scene, n));
    std::multiset<std::string> shown(texts.begin(), texts.end());
    EXPECT_FALSE(shown.empty()) << "a screen of the lessons or kitchens with nothing to read";
    std::multiset<std::string> read;
    for (int k = 1; k <= shell::Game::kMostSpeakers; ++k) {
      const std::string speaker = shell::Game::speaker_name(k);
      if (game.ask("get " + speaker).starts_with("error")) break;
      ++speakers;
      EXPECT_TRUE(game.visible(speaker));
      auto row = tables.find(shell::Game::read_aloud_sound(scene, n, k));
      ASSERT_NE(row, tables.end()) << speaker << " reads a sound no table names";
      read.insert(row->second);
    }
    EXPECT_EQ(read, shown) << "the speakers do not read the screen's texts";
  }
  EXPECT_EQ(speakers, int(tables.size())) << "a table names a sound no speaker plays";
}

TEST(ReadAloud, EverySoundIsThereWholeAndNoneIsLeftOver) {
  const auto tables = read_aloud_tables();
  ASSERT_GT(tables.size(), 100u);
  for (const auto& [sound, text] : tables) {
    const artwork::EmbeddedFile* f = artwork::embedded_file("sounds/" + sound + ".ogg");
    ASSERT_NE(f, nullptr) << sound << " (\"" << text << "\") is missing: run tools/make-read-aloud";
    EXPECT_EQ(platform::ogg_problem(f->data), "") << sound;
    // A spoken sentence, not a click: at least a quarter second a word.
    auto words = std::count(text.begin(), text.end(), ' ') + 1;
    EXPECT_GE(platform::sound_length_ms(sound).value_or(0), 250 * words) << sound << ": \"" << text << "\"";
  }
  for (const artwork::EmbeddedFile& f : artwork::embedded_files())
    if (f.path.starts_with("sounds/baca_") && f.path.ends_with(".ogg")) {
      std::string sound(f.path.substr(7, f.path.size() - 11));
      EXPECT_TRUE(tables.count(sound)) << f.path << " is read by no speaker";
    }
}

// The sounds playing, by name ("audiobahan~:1200 benar:40" -> audiobahan~, benar).
std::multiset<std::string> names_of(const std::string& sounds) {
  std::multiset<std::string> names;
  std::istringstream in(sounds);
  std::string w;
  in >> w;  // "sounds"
  while (in >> w) names.insert(w.substr(0, w.rfind(':')));
  return names;
}

TEST(ReadAloud, ATapReadsItsTextBesideTheGamesSoundsAndStopsOnlyTheReadAloudBefore) {
  for (const auto& [scene, n] : players_screens()) {
    const std::string at = scene + "/" + std::to_string(n);
    SCOPED_TRACE(at);
    Session game;
    // as a child comes: the lesson from its game list, the kitchen from its won quiz
    if (scene.starts_with("masak ")) {
      ASSERT_TRUE(play::cook(game, scene.substr(6)));
    } else {
      game.ask("goto game/" + std::to_string(play::library().snack(scene)->game_list()));
      game.ask("click " + scene + "2");
    }
    if (where(game) != at) game.ask("goto " + at);
    game.ask("wait 300");
    std::multiset<std::string> before = names_of(game.sounds());
    std::string last;
    for (int k = 1; k <= shell::Game::kMostSpeakers; ++k) {
      const std::string speaker = shell::Game::speaker_name(k);
      if (game.ask("get " + speaker).starts_with("error")) break;
      game.ask("click " + speaker);
      std::multiset<std::string> now = names_of(game.sounds());
      const std::string sound = shell::Game::read_aloud_sound(scene, n, k);
      EXPECT_EQ(now.count(sound), 1u) << speaker << " did not start " << sound;
      if (!last.empty() && last != sound) {
        EXPECT_EQ(now.count(last), 0u) << "the read-aloud before goes on";
      }
      now.erase(sound);
      EXPECT_EQ(now, before) << speaker << " changed the game's own sounds";
      last = sound;
      game.ask("wait 120");
      before = names_of(game.sounds());
      before.erase(last);
    }
    EXPECT_FALSE(last.empty()) << "no speaker";
  }
}

// Lumpia's intro: the narration loops on under a read-aloud, and its
// playback is the very one that played before (a read-aloud stops none).
TEST(ReadAloud, OnLumpiasIntroTheNarrationPlaysOnAsItWould) {
  Session game, alone;
  for (Session* g : {&game, &alone}) {
    g->ask("goto game/1");
    g->ask("click lumpia2");
    g->ask("wait 1000");
  }
  game.ask("click dengar");
  EXPECT_NE(game.sounds().find("baca_lumpia_1:0"), std::string::npos) << game.sounds();
  const long long narration = platform::sound_length_ms("audiobahan").value();
  for (Session* g : {&game, &alone}) g->ask("wait " + std::to_string(narration));
  // The narration has looped exactly as it does with no speaker tapped.
  EXPECT_EQ(names_of(game.sounds()).count("audiobahan~"), 1u);
  std::string with = game.sounds(), without = alone.sounds();
  EXPECT_EQ(with.substr(0, with.find(" baca_")), without) << with;
}

}  // namespace
