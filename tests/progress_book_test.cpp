// SPDX-License-Identifier: GPL-3.0-or-later
// What the game remembers: players, stars and each snack's best, as the
// book keeps them and as a child earns them through the driver.
#include <gtest/gtest.h>

#include <string>

#include "lessons/lessons.h"
#include "shell/progress.h"
#include "tests/play.h"

namespace {

using shell::GameKind;
using shell::Outcome;

// Checks the star and letter-counting rules as plain functions, then the progress book over a
// store in memory, then the same book behind the driver's commands. A later run is imitated by
// building a second book or session on a store that an earlier one wrote to. The driver tests read
// their results mostly from the line that progress_line cuts out of the progress command's answer.
TEST(Stars, OneForWinningOneForNoWrongTapOneForHalfTheTimeLeft) {
  struct Case {
    Outcome outcome;
    int wrong_taps, seconds_left, limit, stars;
  } cases[] = {
      {Outcome::Won, 0, 50, 100, 3},     // exactly half left counts
      {Outcome::Won, 0, 49, 100, 2},     // a second short of half
      {Outcome::Won, 1, 50, 100, 2},     // one wrong tap
      {Outcome::Won, 3, 10, 100, 1},     // won, no more
      {Outcome::Won, 0, 25, 50, 3},      // the quiz's 50 seconds
      {Outcome::Won, 0, 24, 50, 2},
      {Outcome::TimedOut, 0, 0, 50, 0},  // nothing for a game not won
      {Outcome::Left, 0, 40, 50, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell::stars_earned(c.outcome, c.wrong_taps, c.seconds_left, c.limit), c.stars)
        << shell::outcome_name(c.outcome) << " wrong " << c.wrong_taps << " left " << c.seconds_left << "/"
        << c.limit;
}

TEST(Utf8Letters, CountsCodePointsAndRefusesWhatIsNotUtf8) {
  EXPECT_EQ(shell::utf8_letters("Ani"), 3);
  EXPECT_EQ(shell::utf8_letters("Siti Nur'aini"), 13);
  // Six bytes make two letters here, as each of these code points takes three bytes.
  EXPECT_EQ(shell::utf8_letters("\xea\xa6\xb1\xea\xa6\xb6"), 2);  // Javanese script
  EXPECT_EQ(shell::utf8_letters("\xf0\x9f\x8d\xa9 Budi"), 6);     // an emoji is one letter
  EXPECT_EQ(shell::utf8_letters(""), 0);
  // In order: a byte UTF-8 never uses, a lead byte with nothing after it, a three-byte letter cut
  // after two, a slash spelled in two bytes instead of one, a surrogate (U+D800), and U+110000,
  // one past the last code point.
  for (const char* bad : {"\xff", "\xc3", "A\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(shell::utf8_letters(bad)) << "accepted " << bad;
}

TEST(ProgressBook, AFirstStartMakesOnePlayerAndTheNextStartsWithWhoPlayedLast) {
  shell::MemoryStore store;
  {
    shell::ProgressBook book(store);
    ASSERT_EQ(book.players().size(), 1u);
    EXPECT_EQ(book.current().name, shell::kPlayerPictures[0].name);
    EXPECT_EQ(book.current().picture, shell::kPlayerPictures[0].picture);
    ASSERT_TRUE(book.add_player("Budi", "pemain_gajah").player);
    ASSERT_TRUE(book.add_player("", "pemain_ikan").player);
    EXPECT_EQ(book.current().name, "Ikan");  // a child who cannot type takes the picture's name
    // Adding a player also makes them current, so Ikan would be playing without this choice. Budi
    // is neither the first nor the last added, so finding him current in the second book shows
    // that the choice itself was stored.
    ASSERT_TRUE(book.choose(book.find_by_name("Budi")->id));
  }
  shell::ProgressBook again(store);
  EXPECT_EQ(again.players().size(), 3u);
  EXPECT_EQ(again.current().name, "Budi");
  EXPECT_NE(again.players()[0].id, again.players()[1].id);
}

TEST(ProgressBook, RefusesANameTooLongNotUtf8AnUnknownPictureAndAFullClass) {
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  const std::string longest(shell::kMaxNameLetters - 1, 'a');
  EXPECT_TRUE(book.add_player(longest + "\xf0\x9f\x8d\xa9", "pemain_rusa").player);  // 24 letters, 27 bytes
  EXPECT_EQ(book.current().name, longest + "\xf0\x9f\x8d\xa9");
  // With 23 letters in `longest`, two more make 25, one over the limit.
  EXPECT_FALSE(book.add_player(longest + "bc", "pemain_rusa").player);
  EXPECT_FALSE(book.add_player("Ani\xff", "pemain_rusa").player);
  EXPECT_FALSE(book.add_player("Ani\nBudi", "pemain_rusa").player);
  EXPECT_FALSE(book.add_player("Ani\tBudi", "pemain_rusa").player);
  EXPECT_FALSE(book.add_player("Ani", "pemain_naga").player);
  // The first start's own player and the one accepted name: the refused ones left nobody behind.
  EXPECT_EQ(book.players().size(), 2u);
  // The book's size goes into each name, so the names differ as the class fills up.
  while (int(book.players().size()) < shell::kMaxPlayers)
    ASSERT_TRUE(book.add_player("Anak " + std::to_string(book.players().size()), "pemain_ayam").player);
  shell::ProgressBook::Added full = book.add_player("Satu lagi", "pemain_ayam");
  EXPECT_FALSE(full.player);
  EXPECT_NE(full.error.find(std::to_string(shell::kMaxPlayers)), std::string::npos) << full.error;
}

TEST(ProgressBook, KeepsTheBestOfWonGamesAndCountsEveryGame) {
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  // After the outcome come score, wrong taps, seconds left and limit. Two wrong taps lose one
  // star, while 60 of 100 seconds left keeps the one for time: 2 in all.
  EXPECT_EQ(book.record({"bolu", GameKind::Kitchen, Outcome::Won, 80, 2, 60, 100}), 2);
  // Two stars by the other route: no wrong tap, but 10 of 100 seconds is less than half.
  EXPECT_EQ(book.record({"bolu", GameKind::Kitchen, Outcome::Won, 95, 0, 10, 100}), 2);
  // The highest score of all belongs to a game that was not won, so the 95 checked below shows
  // that it does not count as a best.
  EXPECT_EQ(book.record({"bolu", GameKind::Kitchen, Outcome::TimedOut, 120, 0, 0, 100}), 0);
  EXPECT_EQ(book.record({"bolu", GameKind::Quiz, Outcome::Left, 30, 0, 40, 50}), 0);
  shell::SnackProgress bolu = book.snack("bolu");
  ASSERT_TRUE(bolu.kitchen);
  EXPECT_EQ(*bolu.kitchen, (shell::GameBest{95, 2}));  // the best score and the best stars
  EXPECT_FALSE(bolu.quiz);                             // left, never won
  EXPECT_EQ(bolu.plays, 4);
  EXPECT_TRUE(bolu.cooked());
  EXPECT_FALSE(book.snack("lumpia").cooked());

  // Another player starts with nothing; the first player's record is theirs.
  ASSERT_TRUE(book.add_player("Sari", "pemain_kupu").player);
  EXPECT_EQ(book.snack("bolu").plays, 0);
  shell::ProgressBook reread(store);
  // Sari is current now, so the first player's record has to be asked for by id.
  EXPECT_EQ(reread.snack_of(reread.players()[0].id, "bolu").kitchen, bolu.kitchen);

  // Every game went to the store with its player and times.
  shell::ProgressSnapshot kept = store.load();
  ASSERT_EQ(kept.attempts.size(), 4u);
  EXPECT_EQ(kept.attempts[0].player_id, kept.players[0].id);
  EXPECT_EQ(kept.attempts[0].ended_at - kept.attempts[0].started_at, 40'000);  // 40 of 100 seconds used
}

// ---- through the driver, as a child plays ------------------------------------------

std::string progress_line(play::Session& game, const std::string& snack) {
  // The space after the name keeps a longer name that merely starts the same from matching. On the
  // last line no newline is found, as `ask` strips it, and substr then stops at the end of the
  // text. A snack that is not listed gives an empty string.
  std::string all = game.ask("progress");
  std::size_t at = all.find(snack + " ");
  return at == std::string::npos ? "" : all.substr(at, all.find('\n', at) - at);
}

void win_lumpia_quiz(play::Session& game, bool one_wrong_tap) {
  ASSERT_EQ(game.ask("goto lumpia/3"), "");
  const shell::SnackQuiz& key = game.stage().library().snack("lumpia")->quiz;
  // The wrong tap has to come first, while the quiz is still open: tapping the correct items wins
  // it.
  if (one_wrong_tap) game.ask("click " + key.distractors.front());
  for (const std::string& item : key.correct) game.ask("click " + item);
  game.ask("frames 1");
  ASSERT_EQ(play::where(game), "lumpia/4");
}

TEST(ProgressInTheDriver, AWonQuizShowsItsScoreAndStarsAndLastsIntoTheNextRun) {
  shell::MemoryStore store;
  // The score of a quiz without a wrong tap, worked out from the library and the lesson's points,
  // so the test holds when either changes.
  const int right = int(play::library().snack("lumpia")->quiz.correct.size()) * lessons::kQuizRight;
  {
    play::Session game(play::library(), store);
    EXPECT_EQ(progress_line(game, "lumpia"), "lumpia quiz=- cook=- plays=0");
    win_lumpia_quiz(game, true);
    // kQuizWrong is added because it carries its own sign. The wrong tap costs one star, leaving
    // 2.
    EXPECT_EQ(progress_line(game, "lumpia"),
              "lumpia quiz=" + std::to_string(right + lessons::kQuizWrong) + "/2 cook=- plays=1");
    // A clean second win replaces both the score and the stars, and plays goes up to 2.
    win_lumpia_quiz(game, false);
    EXPECT_EQ(progress_line(game, "lumpia"), "lumpia quiz=" + std::to_string(right) + "/3 cook=- plays=2");
  }
  play::Session next_run(play::library(), store);
  EXPECT_EQ(progress_line(next_run, "lumpia"), "lumpia quiz=" + std::to_string(right) + "/3 cook=- plays=2");
}

TEST(ProgressInTheDriver, TimedOutAndLeftGamesCountAsPlaysWithoutStars) {
  play::Session game;
  game.ask("goto bolu/3");
  // The wait is in milliseconds: the quiz's whole time and one second more, so that it has surely
  // run out.
  game.ask("wait " + std::to_string(lessons::kQuizSeconds * 1000 + 1000));
  EXPECT_EQ(play::where(game), "bolu/5");
  game.ask("goto bolu/3");
  // Leaving by the quiz's own back control ends the game as left, which still counts as a play.
  game.ask("click " + game.stage().library().snack("bolu")->quiz.back);
  EXPECT_EQ(play::where(game), "bolu/1");
  EXPECT_EQ(progress_line(game, "bolu"), "bolu quiz=- cook=- plays=2");
}

TEST(ProgressInTheDriver, EachPlayerHasTheirOwnRecordAndSoundSwitch) {
  play::Session game;
  win_lumpia_quiz(game, false);
  game.ask("goto menu/1");
  game.ask("click suara_nyala");  // the first player turns the sound off
  ASSERT_TRUE(game.driver.platform().muted());
  // A name the book does not have yet makes a new player and switches to them, with the sound on
  // and no games played.
  EXPECT_EQ(game.ask("player Ani"), "");
  EXPECT_FALSE(game.driver.platform().muted());
  EXPECT_EQ(progress_line(game, "lumpia"), "lumpia quiz=- cook=- plays=0");
  // This name is already in the book, from the first start, so the command goes back to that
  // player, and their muted sound and lumpia record return.
  EXPECT_EQ(game.ask("player " + std::string(shell::kPlayerPictures[0].name)), "");
  EXPECT_TRUE(game.driver.platform().muted());
  EXPECT_NE(progress_line(game, "lumpia"), "lumpia quiz=- cook=- plays=0");
}

TEST(ProgressInTheDriver, PlayerRefusesAnEmptyOrTooLongName) {
  play::Session game;
  EXPECT_EQ(game.ask("player").rfind("error: ", 0), 0u);
  EXPECT_EQ(game.ask("player " + std::string(shell::kMaxNameLetters + 1, 'x')).rfind("error: ", 0), 0u);
  // Everything after the command word is the name, spaces included.
  EXPECT_EQ(game.ask("player Nama Dengan Spasi"), "");
  EXPECT_EQ(game.driver.game().progress().current().name, "Nama Dengan Spasi");
}

}  // namespace
