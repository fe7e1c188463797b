// SPDX-License-Identifier: GPL-3.0-or-later
// The game in more than one language: catalogues read from gettext's
// compiled form, their plural rules, the screens re-worded at once, the
// title's language pill, the choice kept per player, and a third language
// added by a catalogue alone (the fixture tests/fixtures/po/jv.po).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "artwork/loader.h"
#include "shell/language.h"
#include "tests/play.h"
#include "tests/scratch.h"

namespace {

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string fixture_mo() { return read_file(DAPUR_FIXTURE_CATALOGUE); }

shell::Catalogue fixture_catalogue() {
  std::string why;
  std::optional<shell::Catalogue> c = shell::Catalogue::read_mo(fixture_mo(), why);
  EXPECT_TRUE(c) << why;
  return c.value_or(shell::Catalogue{});
}

// The game's own artwork with the fixture's Javanese beside its languages,
// as a build with po/jv.po in it loads it.
const shell::Library& with_javanese() {
  static const std::string mo = fixture_mo();
  static const shell::Library lib = [] {
    std::vector<artwork::SourceFile> files;
    for (const artwork::EmbeddedFile& f : artwork::embedded_files()) files.push_back({std::string(f.path), f.data});
    files.push_back({"locale/jv.mo", mo});
    return artwork::load(files);
  }();
  return lib;
}

const shell::Catalogue& english() { return play::library().languages.at("en"); }

// Every label and text box on view, with the placement it was made from.
std::vector<const shell::Element*> shown_texts(const shell::Element& e) {
  std::vector<const shell::Element*> out;
  if (!e.visible()) return out;
  if ((e.kind() == shell::Kind::Label || e.kind() == shell::Kind::Text) && !e.text().empty()) out.push_back(&e);
  for (const auto& c : e.children())
    for (const shell::Element* t : shown_texts(*c)) out.push_back(t);
  return out;
}

bool shows(const shell::Stage& s, const std::string& text) {
  for (const shell::Element* e : shown_texts(s.root()))
    if (e->text() == text) return true;
  return false;
}

// ---- catalogues ------------------------------------------------------------------------

TEST(Catalogue, ReadsWhatMsgfmtWritesInEitherByteOrder) {
  test_support::Scratch scratch;
  const std::filesystem::path big = scratch.path() / "jv-big.mo";
  const std::string cmd = "msgfmt --endianness=big -o '" + big.string() + "' '" DAPUR_SOURCE_DIR "/tests/fixtures/po/jv.po'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const std::string& bytes : {fixture_mo(), read_file(big)}) {
    std::string why;
    std::optional<shell::Catalogue> c = shell::Catalogue::read_mo(bytes, why);
    ASSERT_TRUE(c) << why;
    EXPECT_EQ(c->translate("Tentang"), "Babagan");
    EXPECT_EQ(c->header("Language"), "jv");
    // A fuzzy entry is none: the Indonesian stands.
    EXPECT_EQ(c->find("Ayo Bermain"), nullptr);
    EXPECT_EQ(c->translate("Ayo Bermain"), "Ayo Bermain");
    // The same words in a context are another text.
    EXPECT_EQ(c->translate(shell::kSourceLanguageName, shell::kLanguageNameContext), "Basa Jawa");
    EXPECT_EQ(c->translate(shell::kSourceLanguageName), shell::kSourceLanguageName);
    EXPECT_EQ(c->translate_plural("{n} permainan", "{n} permainan", 5), "{n} dolanan");
  }
}

TEST(Catalogue, RefusesBytesThatAreNoCatalogue) {
  const std::string good = fixture_mo();
  ASSERT_GT(good.size(), 28u);
  auto with = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // The first text's offset (the table of ids starts at the word at 12).
  const auto word = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(good[at])) | std::uint32_t(std::uint8_t(good[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(good[at + 2])) << 16 | std::uint32_t(std::uint8_t(good[at + 3])) << 24;
  };
  const std::size_t ids = word(12), first_text = word(ids + 12);  // the second id: the first after the header
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"a text file", "msgid \"Tentang\"\nmsgstr \"About\"\n"},
      {"the magic number alone", good.substr(0, 4)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"more texts than bytes", with(8, std::string("\xff\xff\xff\x0f", 4))},
      {"a table outside the file", with(12, std::string("\xff\xff\xff\x00", 4))},
      {"a text that is not UTF-8", with(first_text, "\xff")},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(shell::Catalogue::read_mo(c.bytes, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(Catalogue, PluralRulesPickTheirForms) {
  const char* const english_rule = "nplurals=2; plural=(n != 1);";
  const char* const polish = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
  const char* const french = "nplurals=2; plural=(n > 1);";
  const char* const one_form = "nplurals=1; plural=0;";
  struct Case {
    const char* rule;
    long n;
    int form;
  };
  const Case cases[] = {
      {english_rule, 0, 1}, {english_rule, 1, 0}, {english_rule, 2, 1}, {french, 0, 0},  {french, 1, 0},
      {french, 2, 1},       {polish, 1, 0},       {polish, 3, 1},       {polish, 5, 2},  {polish, 13, 2},
      {polish, 22, 1},      {polish, 112, 2},     {one_form, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::plural_form(c.rule, c.n), c.form) << c.rule << " n=" << c.n;
  for (const char* bad : {"nplurals=2; plural=n/0;", "nplurals=2; plural=(n != 1;", "nplurals=2; plural=n;",
                          "plural=(n != 1);", "nplurals=2; plural=n ? 1;", "nplurals=2; plural=x;",
                          "nplurals=2; plural=999999999*999999999*999999999*n > 0;"})
    EXPECT_FALSE(shell::plural_form(bad, 5)) << bad;
  // Brackets deeper than any language's rule: refused, not followed down.
  const std::string deep = "nplurals=2; plural=" + std::string(10000, '(') + "n != 1" + std::string(10000, ')') + ";";
  EXPECT_FALSE(shell::plural_form(deep, 5));
}

TEST(Catalogue, WordsAreFilledInAndLinesTranslatedAlone) {
  EXPECT_EQ(shell::fill_in("Halaman {page} dari {pages}", {{"page", "2"}, {"pages", "5"}}), "Halaman 2 dari 5");
  // A value with braces stays as it is; a name not given stays written.
  EXPECT_EQ(shell::fill_in("Hapus {name}? {other}", {{"name", "{pages}"}, {"pages", "5"}}), "Hapus {pages}? {other}");
  const shell::Catalogue jv = fixture_catalogue();
  EXPECT_EQ(shell::tr_lines(&jv, "Tentang\n/home/ani/progress.sqlite\nKeluar"), "Babagan\n/home/ani/progress.sqlite\nMetu");
  EXPECT_EQ(shell::tr_lines(nullptr, "Tentang\nKeluar"), "Tentang\nKeluar");
  EXPECT_EQ(shell::tr_n(nullptr, "{n} permainan", "{n} permainan", 3), "3 permainan");
  EXPECT_EQ(shell::tr_n(&english(), "{n} permainan", "{n} permainan", 1), "1 game");
  EXPECT_EQ(shell::tr_n(&english(), "{n} permainan", "{n} permainan", 4), "4 games");
}

TEST(Catalogue, AWishFindsTheLanguageItNames) {
  const std::vector<std::string> codes{"id", "en", "pt-br"};
  struct Case {
    const char* wish;
    const char* found;  // empty: none
  };
  const Case cases[] = {{"en", "en"},       {"en-GB", "en"},  {"en_US.UTF-8", "en"}, {"EN", "en"},
                        {"id_ID", "id"},    {"pt_BR", "pt-br"}, {"pt", ""},           {"jv", ""},
                        {"", ""},           {"C", ""},        {"de@euro", ""}};
  for (const Case& c : cases) EXPECT_EQ(shell::best_language(codes, c.wish).value_or(""), c.found) << c.wish;
}

// ---- the game in a language -------------------------------------------------------------

TEST(Languages, TheTitleRewordsAtOnceAndItsSoundsGoOn) {
  play::Session game;
  game.ask("wait 1000");
  const std::string sounds = game.sounds();
  ASSERT_EQ(game.ask("lang en"), "");
  EXPECT_EQ(game.sounds(), sounds);
  const std::string player = play::text_of(game, "namapemain");
  int translated = 0;
  for (const shell::Element* e : shown_texts(game.stage().root())) {
    if (e->name() == "namapemain" || e->name() == "namabahasa") continue;  // the scripts'
    EXPECT_EQ(e->text(), english().translate(e->placement().text)) << e->placement().where.str();
    translated += e->text() != e->placement().text;
  }
  EXPECT_GT(translated, 3);
  EXPECT_EQ(play::text_of(game, "namapemain"), player);  // a name is no word to translate
  ASSERT_EQ(game.ask("lang id"), "");
  for (const shell::Element* e : shown_texts(game.stage().root())) {
    if (e->kind() != shell::Kind::Label) continue;
    EXPECT_EQ(e->text(), e->placement().text) << e->placement().where.str();
  }
}

TEST(Languages, ThePillNamesTheNextLanguageAndGoesRoundThemAll) {
  play::Session game(with_javanese());
  EXPECT_EQ(game.driver.game().languages(), (std::vector<std::string>{"id", "en", "jv"}));
  const char* const names[] = {"English", "Basa Jawa", "Bahasa Indonesia"};
  const char* const after[] = {"en", "jv", "id"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(play::text_of(game, "namabahasa"), names[i]);
    game.ask("click bahasajudul");
    EXPECT_EQ(game.driver.game().language(), after[i]);
    EXPECT_EQ(game.screen(), "menu/1 1");
  }
  // A build with Indonesian alone shows no pill.
  shell::Library alone = play::library();
  alone.languages.clear();
  play::Session indonesian(alone);
  EXPECT_FALSE(indonesian.visible("bahasajudul"));
}

TEST(Languages, AThirdLanguageFallsBackToIndonesianWhereItHasNoWords) {
  play::Session game(with_javanese());
  ASSERT_EQ(game.ask("lang jv"), "");
  EXPECT_TRUE(shows(game.stage(), "Babagan"));
  EXPECT_TRUE(shows(game.stage(), "Sinau gawe jajanan tradhisional Indonesia"));
  EXPECT_TRUE(shows(game.stage(), "Ayo Bermain"));  // fuzzy: still Indonesian
  EXPECT_TRUE(shows(game.stage(), "Buku Resep"));   // not in the catalogue at all
  EXPECT_EQ(game.driver.game().tr_n("{n} permainan", "{n} permainan", 1), "1 dolanan");
}

TEST(Languages, TheChoiceIsEachPlayersOwn) {
  play::Session game;
  shell::Game& g = game.driver.game();
  ASSERT_EQ(game.ask("player Ani"), "");
  game.ask("lang en");
  ASSERT_EQ(game.ask("player Budi"), "");
  EXPECT_EQ(g.language(), "id");  // Budi never chose
  game.ask("player Ani");
  EXPECT_EQ(g.language(), "en");
  // The window's DAPUR_LANG (or the page's language) is for those who never chose.
  EXPECT_TRUE(g.set_default_language("en"));
  game.ask("player Budi");
  EXPECT_EQ(g.language(), "en");
  game.ask("lang id");
  game.ask("player Ani");
  game.ask("player Budi");
  EXPECT_EQ(g.language(), "id");  // his own choice now
  EXPECT_FALSE(g.set_default_language("xx"));
}

TEST(Languages, TheDriverRefusesALanguageWithoutACatalogue) {
  play::Session game;
  const std::string answer = game.ask("lang xx");
  EXPECT_EQ(answer.rfind("error: no catalogue for language xx", 0), 0u) << answer;
  EXPECT_EQ(game.driver.game().language(), "id");
  EXPECT_EQ(game.ask("lang").rfind("error: ", 0), 0u);
  EXPECT_EQ(game.ask("lang en id").rfind("error: ", 0), 0u);
}

// The language chosen in play is the voices' too: a speaker reads its
// words in English once English is chosen, and in Indonesian again after.
TEST(Languages, TheSpeakersReadInTheLanguageChosen) {
  play::Session game;
  const std::string sound = shell::Game::read_aloud_sound("klepon", 1, 2);
  ASSERT_TRUE(artwork::embedded_file("sounds/en/" + sound + ".ogg")) << "no English recording of " << sound;
  auto recording_heard = [&] {
    game.ask("click dengar2");
    for (const auto& s : game.driver.platform().sounding())
      if (s.sound == sound) return s.recording;
    return std::string("<none>");
  };
  for (const char* code : {"en", "id", "en"}) {
    ASSERT_EQ(game.ask(std::string("lang ") + code), "");
    ASSERT_EQ(game.ask("goto klepon/1"), "");
    EXPECT_EQ(recording_heard(), std::string(code) == "en" ? "en/" + sound : sound) << code;
  }
}

// With English chosen, the screens a child meets first read in English:
// every text on them has its English words in the catalogue and shows them.
TEST(Languages, EnglishCoversTheScreensAChildMeets) {
  const char* const screens[] = {"menu/1", "resep/1", "klepon/1", "klepon/2", "klepon/3", "masak klepon/2",
                                 "dewasa/1"};
  play::Session game;
  game.ask("lang en");
  for (const char* screen : screens) {
    ASSERT_EQ(game.ask(std::string("goto ") + screen), "") << screen;
    for (const shell::Element* e : shown_texts(game.stage().root())) {
      const std::string& source = e->placement().text;
      if (e->kind() != shell::Kind::Label || source.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos)
        continue;
      EXPECT_NE(english().find(source), nullptr) << screen << ": " << e->placement().where.str() << " \"" << source << "\"";
      EXPECT_EQ(e->text(), english().translate(source)) << screen;
    }
  }
}

}  // namespace
