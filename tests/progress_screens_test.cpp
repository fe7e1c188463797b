// SPDX-License-Identifier: GPL-3.0-or-later
// The screens of a child's progress, played as a child would: who is
// playing on the title, a new player with the big letters or a keyboard,
// forty players by pages and by Tab, stars on the lists, the sticker book
// and its certificate, and a message for a grown-up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/progress_screens.h"
#include "tests/play.h"

namespace {

using shell::GameKind;
using shell::Outcome;

struct ProgressScreens : play::StoredGame {
  void cook(const std::string& snack, int wrong_taps = 0) {
    book().record({snack, GameKind::Kitchen, Outcome::Won, 100, wrong_taps, 60, 100});
  }
};

int picture_index(const std::string& picture) {
  for (std::size_t i = 0; i < std::size(shell::kPlayerPictures); ++i)
    if (picture == shell::kPlayerPictures[i].picture) return int(i);
  return -1;
}

TEST_F(ProgressScreens, TheTitleShowsWhoIsPlaying) {
  EXPECT_EQ(text("namapemain"), shell::kPlayerPictures[0].name);
  EXPECT_EQ(frame("wajahpemain"), 1);
  ASSERT_EQ(ask("player Budi"), "");
  ask("goto menu/1");
  EXPECT_EQ(text("namapemain"), "Budi");
  EXPECT_EQ(frame("wajahpemain"), 1 + picture_index(book().current().picture));
}

TEST_F(ProgressScreens, ANewPlayerTypesANameWithTheBigLettersAndPlaysAtOnce) {
  ask("click pemainjudul");
  ASSERT_EQ(play::where(game), "pemain/1");
  EXPECT_EQ(frame("kartu_1"), 2);  // the one playing
  EXPECT_EQ(frame("kartu_2"), 3);  // a new player
  EXPECT_FALSE(game.visible("kartu_3"));
  ask("click kartu_2");
  ASSERT_EQ(play::where(game), "pemain/2");
  // The picture offered first is one nobody has yet; its name stands until a letter is typed.
  EXPECT_EQ(text("namabaru"), shell::kPlayerPictures[1].name);
  ask("click gambar_5");
  EXPECT_EQ(text("namabaru"), shell::kPlayerPictures[4].name);
  for (const char* key : {"huruf_s", "huruf_i", "huruf_t", "huruf_x", "hapus", "huruf_i", "spasi", "spasi",
                          "huruf_n", "huruf_u", "huruf_r"})
    ask(std::string("click ") + key);
  EXPECT_EQ(text("namabaru"), "Siti Nur");  // capitals where a word begins, one space between
  ask("click okpemain");
  EXPECT_EQ(play::where(game), "menu/1");
  EXPECT_EQ(text("namapemain"), "Siti Nur");
  EXPECT_EQ(frame("wajahpemain"), 5);
  EXPECT_EQ(book().players().size(), 2u);
}

TEST_F(ProgressScreens, AChildWhoCannotTypeTakesThePicturesName) {
  for (const char* tap : {"click pemainjudul", "click kartu_2", "click gambar_3", "click okpemain"}) ask(tap);
  EXPECT_EQ(book().current().name, shell::kPlayerPictures[2].name);
  EXPECT_EQ(book().current().picture, shell::kPlayerPictures[2].picture);
}

TEST_F(ProgressScreens, AKeyboardTypesAnyLettersButMDoesNotTurnTheSoundOff) {
  ask("goto pemain/2");
  shell::Game& g = game.driver.game();
  ASSERT_TRUE(g.wants_text());
  g.text_input("J\xc3\xbcrgen m\xf0\x9f\x8d\xa9");  // ü and an emoji
  g.text_input("\x1b\t");                           // control characters type nothing
  EXPECT_EQ(text("namabaru"), "J\xc3\xbcrgen m\xf0\x9f\x8d\xa9");
  g.key_press(shell::Key::Backspace);
  // Space is a letter here (it comes as text), not a press of the focused control.
  ASSERT_TRUE(game.tab_to("okpemain"));
  g.key_press(shell::Key::Space);
  g.text_input(" ");
  EXPECT_EQ(play::where(game), "pemain/2");
  EXPECT_EQ(text("namabaru"), "J\xc3\xbcrgen m ");
  g.text_input(std::string(40, 'a'));
  EXPECT_EQ(shell::utf8_letters(text("namabaru")), shell::kMaxNameLetters) << "the name stops at its longest";
  EXPECT_FALSE(game.driver.platform().muted());
  ask("goto menu/1");
  EXPECT_FALSE(g.wants_text());
}

TEST_F(ProgressScreens, FortyPlayersFitOnPagesAndTabReachesEveryCard) {
  while (int(book().players().size()) < shell::kMaxPlayers)
    ASSERT_TRUE(book().add_player("Anak " + std::to_string(book().players().size()), "pemain_ayam").player);
  ASSERT_TRUE(book().choose(book().players().front().id));
  ask("goto pemain/1");
  std::set<std::string> seen;
  for (int page = 0;; ++page) {
    ASSERT_LT(page, shell::kMaxPlayers) << "the pages never end";
    for (int slot = 1; slot <= 8; ++slot) {
      const std::string card = "kartu_" + std::to_string(slot);
      if (!game.visible(card)) continue;
      EXPECT_NE(frame(card), 3) << "no new-player card in a full class";
      ASSERT_TRUE(game.tab_to(card)) << "Tab does not reach " << card << " on page " << page + 1;
      seen.insert(game.stage().find_in(*game.stage().find(card), "nama")->text());
    }
    if (!game.visible("halamanlanjut")) break;
    ASSERT_TRUE(game.tab_to("halamanlanjut"));
    ask("key Return");
  }
  for (const shell::PlayerCard& p : book().players()) EXPECT_TRUE(seen.count(p.name)) << p.name << " has no card";
  // The last card chosen by keyboard plays.
  ASSERT_TRUE(game.tab_to("kartu_1"));
  const std::string chosen = game.stage().find_in(*game.stage().find("kartu_1"), "nama")->text();
  ask("key Return");
  EXPECT_EQ(play::where(game), "menu/1");
  EXPECT_EQ(book().current().name, chosen);
}

TEST_F(ProgressScreens, StarsOnTheListsAndMarksInTheRecipeBook) {
  book().record({"bolu", GameKind::Quiz, Outcome::Won, 90, 1, 40, 50});  // two stars
  cook("bolu", 2);                                                       // two stars: half the time left
  ask("goto game/1");
  EXPECT_EQ(frame("bintangkuis_bolu"), 3);
  EXPECT_EQ(frame("bintangmasak_bolu"), 3);
  EXPECT_EQ(frame("bintangkuis_lumpia"), 1);
  ask("goto resep/1");
  EXPECT_TRUE(game.visible("dimasak_bolu"));
  EXPECT_FALSE(game.visible("dimasak_lumpia"));
}

TEST_F(ProgressScreens, TheStickerBookFillsAndTheLastDishOpensTheCertificateOnce) {
  const auto& snacks = game.stage().library().snacks;
  cook(snacks.front().name);
  ask("goto koleksi/1");
  EXPECT_EQ(frame("stiker_" + snacks.front().name), 2);
  EXPECT_EQ(frame("stiker_" + snacks.back().name), 1);
  EXPECT_FALSE(game.visible("sertifikat"));
  for (const shell::Snack& s : snacks) {
    store.advance_clock(24 * 60 * 60 * 1000);  // a snack a day
    if (&s != &snacks.front()) cook(s.name);
  }
  ask("goto menu/1");
  ask("click koleksijudul");
  ASSERT_EQ(play::where(game), "koleksi/2");
  EXPECT_EQ(text("namasertifikat"), book().current().name);
  // The day the last snack was cooked: the store's clock started on 1 January 2027.
  EXPECT_EQ(text("tanggalsertifikat"), shell::indonesian_date(store.now_ms(), 0));
  ask("click backsertifikat");
  EXPECT_EQ(play::where(game), "koleksi/1");
  EXPECT_TRUE(game.visible("sertifikat"));
  ask("goto menu/1");
  ask("click koleksijudul");
  EXPECT_EQ(play::where(game), "koleksi/1") << "the certificate opens by itself once";
}

TEST_F(ProgressScreens, EveryWayBackToTheTitlePlaysItsTuneOnce) {
  auto tunes = [&] {
    const std::string sounds = game.sounds();
    int n = 0;
    for (std::size_t at = sounds.find("opening"); at != std::string::npos; at = sounds.find("opening", at + 1)) ++n;
    return n;
  };
  const std::vector<std::vector<std::string>> ways = {
      {"click pemainjudul", "click backpemain"},
      {"click pemainjudul", "click kartu_1"},
      {"click pemainjudul", "click kartu_2", "click backbaru", "click backpemain"},
      {"click pemainjudul", "click kartu_2", "click okpemain"},
      {"click koleksijudul", "click backkoleksi"},
  };
  for (const auto& way : ways) {
    for (const std::string& tap : way) ASSERT_EQ(ask(tap), "") << tap;
    EXPECT_EQ(play::where(game), "menu/1") << way.back();
    EXPECT_EQ(tunes(), 1) << way.back() << ": " << game.sounds();
  }
}

TEST(IndonesianDate, ReadsTheDayInTheComputersOwnTime) {
  struct Case {
    std::int64_t at_ms;
    int offset;
    const char* day;
  } cases[] = {
      {0, 0, "1 Januari 1970"},
      {1798761600000, 0, "1 Januari 2027"},
      {1798761600000 - 4 * 3600 * 1000, 7 * 60, "1 Januari 2027"},  // 20:00 UTC is 03:00 in Jakarta
      {1798761600000, -60, "31 Desember 2026"},
      {1835395200000, 0, "29 Februari 2028"},
      {951782400000, 0, "29 Februari 2000"},
      {-86400000, 0, "31 Desember 1969"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::indonesian_date(c.at_ms, c.offset), c.day) << c.at_ms;
}

// A store that could not read its file says so, once, on the title.
struct UnreadableStore : shell::MemoryStore {
  std::vector<std::string> take_notices() override {
    std::vector<std::string> out;
    out.swap(notices);
    return out;
  }
  std::vector<std::string> notices{"Catatan permainan yang lama tidak bisa dibaca."};
};

TEST(ProgressNotice, IsShownOnTheTitleUntilTappedAndOnlyOnce) {
  UnreadableStore store;
  play::Session game(play::library(), store);
  ASSERT_TRUE(game.visible("pesan"));
  EXPECT_EQ(play::text_of(game, "pesanteks"), "Catatan permainan yang lama tidak bisa dibaca.");
  game.ask("click pesan");
  EXPECT_FALSE(game.visible("pesan"));
  game.ask("goto menu/2");
  game.ask("goto menu/1");
  EXPECT_FALSE(game.visible("pesan"));
}

}  // namespace
