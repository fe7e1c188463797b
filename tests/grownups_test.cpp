// The grown-ups' corner, as a teacher or a parent uses it: the gate a child
// does not pass by chance, every child's results and the chart, one child's
// games, the settings (relaxed play, volumes, mute) and clearing or removing
// a player, asked twice; and under it the stores that forget what a grown-up
// asked them to, and nothing else.
#include <gtest/gtest.h>

#include "artwork/embedded.h"
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <random>
#include <set>

#include "cooking/cooking.h"
#include "lessons/lessons.h"
#include "platform/sound_lengths.h"
#include "progress/journal_store.h"
#include "progress/sqlite_store.h"
#include "shell/grownups.h"
#include "shell/progress.h"
#include "shell/progress_screens.h"
#include "shell/score.h"
#include "tests/play.h"
#include "tests/scratch.h"

namespace {

namespace fs = std::filesystem;
using shell::AttemptRecord;
using shell::GameKind;
using shell::Outcome;

// ---- the stores: clearing and removing ----------------------------------------------

struct ScratchFolder : test_support::Scratch {
  ScratchFolder() : test_support::Scratch("dapur-grownups") {}
};

// A store of one kind, and the same record opened again as the next run would.
struct StoreKind {
  const char* name;
  // Both places a record can live are handed over, and each kind uses the one it needs: sqlite the
  // folder, journal the page, memory neither. Calling it again with the same two arguments stands
  // for the next run of the program.
  std::function<std::unique_ptr<shell::ProgressStore>(ScratchFolder&, std::vector<std::string>&)> open;
  bool lasts;  // whether a reopened store reads what the first kept
};

const StoreKind kStoreKinds[] = {
    {"memory", [](ScratchFolder&, std::vector<std::string>&) { return std::make_unique<shell::MemoryStore>(); },
     false},
    {"sqlite",
     [](ScratchFolder& folder, std::vector<std::string>&) -> std::unique_ptr<shell::ProgressStore> {
       // The record lives in the folder, so a second store opened on the same path finds what the
       // first one wrote.
       return std::make_unique<progress::SqliteStore>(folder.path());
     },
     true},
    {"journal",
     [](ScratchFolder&, std::vector<std::string>& page) -> std::unique_ptr<shell::ProgressStore> {
       // The store is opened from the page's records and appends to that same vector, so whatever
       // it writes is there for the next opening. The clock is fixed, which keeps times out of the
       // outcome.
       return std::make_unique<progress::JournalStore>(
           page,
           [&page](const std::string& record) {
             page.push_back(record);
             return true;
           },
           [] { return std::int64_t(1798761600000); });
     },
     true},
};

// The last two numbers are the seconds left and the seconds given. With 60 of 100 left, more than
// half, and a zero before them, such a win earns three stars, which the GameBest{60, 3} check
// below relies on.
shell::FinishedGame won(const char* snack, GameKind game, int score) {
  return {snack, game, Outcome::Won, score, 0, 60, 100};
}

TEST(ForgettingStores, ClearingAndRemovingTouchOnlyThatPlayerAndLast) {
  for (const StoreKind& kind : kStoreKinds) {
    SCOPED_TRACE(kind.name);
    ScratchFolder folder;
    std::vector<std::string> page;
    std::string ani, budi, citra;
    {
      // Store and book live only inside this block, so the first store is gone before the same
      // record is opened again. The ids are declared outside because the second half still asks
      // for those players.
      std::unique_ptr<shell::ProgressStore> store = kind.open(folder, page);
      shell::ProgressBook book(*store);
      // Adding a player also makes them the one playing, so the games and settings that follow
      // belong to Ani until Budi is added, and to Budi until Citra is.
      ani = book.add_player("Ani", "pemain_kucing").player->id;
      book.record(won("bolu", GameKind::Quiz, 80));
      book.record(won("bolu", GameKind::Kitchen, 90));
      book.set_setting("muted", "1");
      budi = book.add_player("Budi", "pemain_gajah").player->id;
      book.record(won("klepon", GameKind::Kitchen, 70));
      book.record({"lupis", GameKind::Quiz, Outcome::TimedOut, 10, 3, 0, 100});
      book.set_setting("relaxed", "1");
      citra = book.add_player("Citra", "pemain_ikan").player->id;
      book.record(won("getuk", GameKind::Quiz, 60));

      // Attempts come back in the order they were recorded, lost games included.
      ASSERT_EQ(book.attempts(budi).size(), 2u);
      EXPECT_EQ(book.attempts(budi)[0].snack, "klepon");
      EXPECT_EQ(book.attempts(budi)[1].outcome, Outcome::TimedOut);
      // An id that belongs to nobody is refused with false; the checks after it show that the real
      // players still have their games.
      EXPECT_FALSE(book.clear_attempts("nobody"));
      EXPECT_FALSE(book.remove_player("nobody"));

      ASSERT_TRUE(book.clear_attempts(ani));
      EXPECT_TRUE(book.attempts(ani).empty());
      // With the games gone the bests derived from them must go too, or the results would show
      // stars for games no longer on record.
      EXPECT_FALSE(book.snack_of(ani, "bolu").kitchen);
      EXPECT_EQ(book.snack_of(ani, "bolu").plays, 0);
      EXPECT_EQ(book.setting_of(ani, "muted"), "1") << "clearing games keeps the settings";

      ASSERT_TRUE(book.remove_player(budi));
      EXPECT_FALSE(book.find_by_name("Budi"));
      // Asking for a removed player's id is allowed and yields nothing: no attempts, no plays.
      EXPECT_TRUE(book.attempts(budi).empty());
      EXPECT_EQ(book.snack_of(budi, "klepon").plays, 0);
      EXPECT_EQ(book.current().id, citra) << "the one playing plays on";
      EXPECT_EQ(book.snack_of(citra, "getuk").quiz, (shell::GameBest{60, 3}));
      // Flushed first, so that the look for notices comes after the store has been told to finish
      // its writing.
      store->flush();
      EXPECT_TRUE(store->take_notices().empty());
    }
    // A second memory store would start empty, so there is nothing to read back.
    if (!kind.lasts) continue;
    std::unique_ptr<shell::ProgressStore> again = kind.open(folder, page);
    shell::ProgressBook book(*again);
    EXPECT_TRUE(again->take_notices().empty()) << "a clearing or a removal reads back as one";
    ASSERT_EQ(book.players().size(), 3u);  // the first start's own, Ani and Citra
    EXPECT_TRUE(book.find_by_name("Ani"));
    EXPECT_FALSE(book.find_by_name("Budi"));
    EXPECT_TRUE(book.attempts(ani).empty());
    EXPECT_EQ(book.snack_of(ani, "bolu").plays, 0);
    EXPECT_EQ(book.setting_of(ani, "muted"), "1");
    EXPECT_EQ(book.setting_of(budi, "relaxed"), std::nullopt);
    // Citra's single game and her place as the one playing must survive the reopening as well,
    // since a clearing or removal replayed too widely would take them along.
    EXPECT_EQ(book.attempts(citra).size(), 1u);
    EXPECT_EQ(book.current().id, citra);
  }
}

// There is always someone playing. Removing the current player passes the play to one who is left,
// and removing the last one makes a new player at once.
TEST(ForgettingStores, RemovingTheOnePlayingHandsThePlayOnAndTheLastMakesANewOne) {
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  // A book opened on an empty store makes a player by itself, so there is one before anybody is
  // added.
  const std::string first = book.current().id;
  const std::string ani = book.add_player("Ani", "pemain_kucing").player->id;
  ASSERT_TRUE(book.remove_player(ani));
  EXPECT_EQ(book.current().id, first);
  ASSERT_TRUE(book.remove_player(first));
  ASSERT_EQ(book.players().size(), 1u);
  // The replacement has an id of its own, so nothing kept under the old id could become the new
  // player's.
  EXPECT_NE(book.current().id, first);
  // The next run starts with the new one too.
  shell::ProgressBook next(store);
  EXPECT_EQ(next.current().id, book.current().id);
}

// Looks at the stored rows themselves rather than through a book, since a book could pass over
// rows left behind by a player it no longer lists.
TEST(ForgettingStores, TheSqliteFileHoldsNoRowOfARemovedPlayer) {
  ScratchFolder folder;
  std::string gone;
  {
    progress::SqliteStore store(folder.path());
    shell::ProgressBook book(store);
    // The name holds a quote and SQL words, so a text that reads like a statement goes through
    // both the storing and the removal.
    gone = book.add_player("Rob'); DELETE FROM x;--", "pemain_kura").player->id;
    book.record(won("onde", GameKind::Kitchen, 50));
    book.set_setting("muted", "1");
    // Dewi becomes the one playing here, so the next game is hers and is the one attempt that must
    // remain.
    book.add_player("Dewi", "pemain_rusa");
    book.record(won("onde", GameKind::Kitchen, 40));
    ASSERT_TRUE(book.remove_player(gone));
    store.flush();
  }
  progress::SqliteStore again(folder.path());
  shell::ProgressSnapshot s = again.load();
  // The player of the first start and Dewi.
  EXPECT_EQ(s.players.size(), 2u);
  ASSERT_EQ(s.attempts.size(), 1u);
  EXPECT_NE(s.attempts[0].player_id, gone);
  for (const auto& [key, value] : s.settings) EXPECT_NE(key.player_id, gone);
}

// ---- the corner, played through the driver ------------------------------------------

// The gate's question read as a grown-up reads it: "enam kali tujuh" is 42.
int answer_to(const std::string& question) {
  // A word's place in the table is its digit, so the order must stay from nol to sembilan.
  static const char* const kWords[] = {"nol", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"};
  auto number = [](const std::string& word) {
    for (int n = 0; n <= 9; ++n)
      if (word == kWords[n]) return n;
    // ADD_FAILURE records the failure and lets the function go on; the ASSERT macros return
    // without a value and so cannot be used in a function that returns an int.
    ADD_FAILURE() << "not a number word: " << word;
    return -1;
  };
  const auto kali = question.find(" kali ");
  if (kali == std::string::npos) {
    ADD_FAILURE() << "not a product in words: " << question;
    return -1;
  }
  // The separator with its two spaces is six characters long. In "enam kali tujuh" it is found at
  // 4, so the words are the first four characters and everything from 10 on, giving 6 * 7.
  return number(question.substr(0, kali)) * number(question.substr(kali + 6));
}

// Plays the corner as a user does, with driver commands sent through ask(), and reads the tables
// row by row. The readers give a marker instead of following a null pointer, so a missing element
// fails as a plain comparison.
struct Corner : play::StoredGame {
  // Through the title's key and the gate, tapping the answer's two digits.
  void open_corner() {
    // Going to the title first lets this be called from whatever screen the test is on.
    ask("goto menu/1");
    ask("click dewasajudul");
    ASSERT_EQ(where(), "dewasa/1");
    const int answer = answer_to(text("soal"));
    // The two taps below split the answer into tens and units, which works only from 10 to 99;
    // anything else stops here.
    ASSERT_GE(answer, 10);
    ASSERT_LE(answer, 99);
    // For 42 this taps angka_4 and then angka_2. There is no key to confirm: the second digit
    // completes the answer, and a right one leads straight on to dewasa/2.
    ask("click angka_" + std::to_string(answer / 10));
    ask("click angka_" + std::to_string(answer % 10));
    ASSERT_EQ(where(), "dewasa/2");
  }
  // Whatever the question is, a two-digit answer that is not its answer.
  std::string wrong_answer() { return std::to_string(answer_to(text("soal")) == 11 ? 12 : 11); }
  // An element inside a row of a table.
  shell::Element* in(const std::string& row, const std::string& name) {
    // The same element names occur in every row, so the row is found first and the name is looked
    // up inside it. Null if either is absent.
    shell::Element* r = game.stage().find(row);
    return r ? game.stage().find_in(*r, name) : nullptr;
  }
  // A missing element comes back as a text naming it and its row, so the failed comparison tells
  // what was not found.
  std::string text_in(const std::string& row, const std::string& name) {
    shell::Element* e = in(row, name);
    return e ? e->text() : "<no " + name + " in " + row + ">";
  }
  // The frames compared in these tests count from 1, so -1 matches none of them.
  int frame_in(const std::string& row, const std::string& name) {
    shell::Element* e = in(row, name);
    return e ? e->frame() : -1;
  }
};

TEST_F(Corner, TheGateLetsTheRightAnswerInByTapsAndByTyping) {
  open_corner();
  ask("goto menu/1");
  ask("click dewasajudul");
  const int answer = answer_to(text("soal"));
  shell::Game& g = game.driver.game();
  ASSERT_TRUE(g.wants_text()) << "the gate takes digits typed on a keyboard";
  g.text_input("x");  // letters type nothing
  g.text_input(std::to_string(answer / 10));
  // The answer line shows an underscore for each digit still to come, so after one digit of 42 it
  // reads "4 _".
  EXPECT_EQ(text("jawaban"), std::to_string(answer / 10) + " _");
  g.key_press(shell::Key::Backspace);
  EXPECT_EQ(text("jawaban"), "_ _");
  // Both digits arrive in a single call and must be taken one after the other, the second one
  // opening the gate.
  g.text_input(std::to_string(answer));
  EXPECT_EQ(where(), "dewasa/2");
  // Past the gate the game must stop asking for text, or it would still be taking digits on a
  // screen with no answer line.
  EXPECT_FALSE(g.wants_text());
}

TEST_F(Corner, TheGateRefusesAWrongAnswerAsksAnewAndClosesAfterThree) {
  ask("click dewasajudul");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_EQ(where(), "dewasa/1");
    // Worked out afresh on each go, because the question changes after a wrong answer and an old
    // wrong number might be right for the new one.
    const std::string wrong = wrong_answer();
    ask("click angka_" + wrong.substr(0, 1));
    EXPECT_EQ(where(), "dewasa/1") << "one digit never answers";
    ask("click angka_" + wrong.substr(1, 1));
    // The first two refusals stay on the gate with the digits wiped and a message shown. The third
    // leaves the screen, so there is nothing of it left to look at.
    if (attempt < 3) {
      EXPECT_EQ(where(), "dewasa/1");
      EXPECT_EQ(text("jawaban"), "_ _");
      EXPECT_FALSE(text("pesangerbang").empty());
    }
  }
  EXPECT_EQ(where(), "menu/1") << "three wrong answers close the gate";
  EXPECT_EQ(play::count(game.sounds(), "opening"), 1) << game.sounds();
}

TEST_F(Corner, TheQuestionsAreTwoDigitProductsAndChangeAfterAWrongAnswer) {
  std::set<std::string> seen;
  ask("click dewasajudul");
  for (int i = 0; i < 60; ++i) {
    const std::string question = text("soal");
    const int answer = answer_to(question);
    EXPECT_GE(answer, 10) << question;
    EXPECT_LE(answer, 99) << question;
    // A set keeps each question once, so its size at the end is the number of different questions
    // among the sixty asked.
    seen.insert(question);
    const std::string wrong = wrong_answer();
    ask("click angka_" + wrong.substr(0, 1));
    ask("click angka_" + wrong.substr(1, 1));
    // Three wrong answers close the gate, so over sixty of them it has to be opened again and
    // again from the title.
    if (where() != "dewasa/1") ask("click dewasajudul");
  }
  EXPECT_GE(seen.size(), 15u) << "a child cannot learn one answer by heart";
}

TEST_F(Corner, AChildsRandomTapsDoNotOpenIt) {
  // A fixed seed keeps the taps the same from run to run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, shell::kStageUnitsWide), y(0, shell::kStageUnitsHigh);
  int opened = 0, taps = 0;
  for (int visit = 0; visit < 100; ++visit) {
    ask("goto dewasa/1");
    // A visit ends after eight taps or as soon as one of them leaves the gate, so taps counts only
    // those that were really made on it.
    for (int tap = 0; tap < 8 && where() == "dewasa/1"; ++tap, ++taps)
      ask("clickat " + std::to_string(int(x(random))) + " " + std::to_string(int(y(random))));
    // Only a screen of the corner beyond the gate counts as opened; being sent back to the title
    // does not.
    if (where().rfind("dewasa/", 0) == 0 && where() != "dewasa/1") ++opened;
  }
  // Guards the result below: of at most 800 taps more than 500 must have landed on the gate, or
  // zero openings would say little.
  EXPECT_GT(taps, 500);
  EXPECT_EQ(opened, 0) << "random taps opened the corner " << opened << " times in 100 visits";
}

TEST_F(Corner, EscapeAndTheBackControlsLeave) {
  open_corner();
  // Each screen of the corner, and the way back from it.
  const std::pair<const char*, const char*> backs[] = {
      {"dewasa/2", "menu/1"}, {"dewasa/3", "dewasa/2"}, {"dewasa/4", "dewasa/2"},
      {"dewasa/5", "dewasa/2"}, {"dewasa/6", "dewasa/2"}, {"dewasa/1", "menu/1"}};
  // Goes by position with the table above: each control is the one that leaves the screen in the
  // same row, so a new screen needs an entry in both.
  const char* back_controls[] = {"backhasil", "backrincian", "backgrafik", "backatur", "backcetak", "tutupdewasa"};
  for (std::size_t i = 0; i < std::size(backs); ++i) {
    ask(std::string("goto ") + backs[i].first);
    ask(std::string("click ") + back_controls[i]);
    EXPECT_EQ(where(), backs[i].second) << back_controls[i];
    EXPECT_EQ(play::count(game.sounds(), "opening"), 1) << "the title's tune plays once: " << game.sounds();
    // The click has already left the screen, so it is entered a second time to try Escape. Escape
    // goes to the title from every one of them, while the back control may go only one step, as
    // from dewasa/3 to dewasa/2.
    ask(std::string("goto ") + backs[i].first);
    ask("key Escape");
    EXPECT_EQ(where(), "menu/1") << "Escape on " << backs[i].first;
    EXPECT_EQ(play::count(game.sounds(), "opening"), 1) << "the title's tune plays once: " << game.sounds();
  }
  // Elsewhere Escape is the window's alone.
  ask("goto game/1");
  ask("key Escape");
  EXPECT_EQ(where(), "game/1");
}

// Two players who played different snacks, as the game records them.
struct TwoPlayers : Corner {
  std::string ani, budi;
  void SetUp() override {
    // The driver answers with an empty text when a command succeeds. The command makes the player
    // and has them play, so the games below are Ani's until Budi is chosen.
    ASSERT_EQ(ask("player Ani"), "");
    ani = book().current().id;
    // A quiz played to its end on the screen: bolu, one wrong tap.
    const shell::Snack& bolu = *play::library().snack("bolu");
    ask("goto game/" + std::to_string(bolu.game_list()));
    ask("click bolu2");
    ask("click mainkan");
    // The one wrong tap costs a star, which is why the results show this quiz at frame 3, two
    // stars, and not at 4.
    ask("click " + bolu.quiz.distractors.front());
    for (const std::string& item : bolu.quiz.correct) ask("click " + item);
    // The won screen is looked for only after one more frame has run.
    ask("frames 1");
    EXPECT_EQ(where(), "bolu/4");
    book().record({"bolu", shell::GameKind::Kitchen, shell::Outcome::Won, 120, 0, 80, 100});  // 3 stars
    ASSERT_EQ(ask("player Budi"), "");
    budi = book().current().id;
    // The order of Budi's four games matters: the screen of one player's games lists them newest
    // first, so its test expects exactly these in reverse.
    book().record({"klepon", shell::GameKind::Quiz, shell::Outcome::TimedOut, 20, 2, 0, 50});
    // One star is for winning. The 2 before the times costs the second, and 10 seconds left of 50
    // is less than half, which costs the third.
    book().record({"klepon", shell::GameKind::Quiz, shell::Outcome::Won, 75, 2, 10, 50});      // 1 star
    book().record({"klepon", shell::GameKind::Kitchen, shell::Outcome::Won, 90, 1, 30, 100});  // 1 star
    // Only 20 of 100 seconds are left, but the zero before them keeps one more star: two in all.
    book().record({"bolu", shell::GameKind::Kitchen, shell::Outcome::Won, 60, 0, 20, 100});    // 2 stars
  }
  // Columns follow the library's order of snacks and count from 1. An unknown name gives the
  // number after the last snack's.
  int column_of(const std::string& snack) {
    const auto names = play::snack_names();
    return int(std::find(names.begin(), names.end(), snack) - names.begin()) + 1;
  }
  std::string cell(const std::string& snack) { return "sel_" + std::to_string(column_of(snack)); }
  // Goes from the row to the snack's cell inside it. Every row has cells of the same names, so a
  // search of the whole stage could find another player's.
  shell::Element* cell_of(int row, const std::string& snack) {
    shell::Element* r = game.stage().find("baris_" + std::to_string(row));
    shell::Element* c = r ? game.stage().find_in(*r, cell(snack)) : nullptr;
    return c;
  }
  // One level further in than text_in(): row, then cell, then the named text. A missing piece at
  // any level gives the marker.
  std::string cell_text(int row, const std::string& snack, const std::string& name) {
    shell::Element* c = cell_of(row, snack);
    shell::Element* e = c ? game.stage().find_in(*c, name) : nullptr;
    return e ? e->text() : "<none>";
  }
  int cell_frame(int row, const std::string& snack, const std::string& name) {
    shell::Element* c = cell_of(row, snack);
    shell::Element* e = c ? game.stage().find_in(*c, name) : nullptr;
    return e ? e->frame() : -1;
  }
};

TEST_F(TwoPlayers, TheResultsShowEachPlayersBestsAndTries) {
  open_corner();
  // Row 1 is the first start's own player, who has not played.
  EXPECT_EQ(text_in("baris_1", "ringkas"), "0 permainan, 0 detik\nbelum bermain");
  EXPECT_EQ(text_in("baris_2", "nama"), "Ani");
  EXPECT_EQ(text_in("baris_3", "nama"), "Budi");
  EXPECT_FALSE(game.visible("baris_4"));
  // A frame is the best game's stars plus one, and frame 1 means no best yet. A score of "-" goes
  // with frame 1.
  struct Cell {
    int row;
    const char* snack;
    int quiz_frame;
    const char* quiz_score;
    int kitchen_frame;
    const char* kitchen_score;
    // Counts every game, not only the won ones: Budi's timed-out klepon quiz makes three with his
    // two wins.
    const char* plays;
  } cells[] = {
      {2, "bolu", 3, "", 4, "120", "2x main"},  // the quiz's score as the screen made it
      {2, "klepon", 1, "-", 1, "-", ""},
      {3, "klepon", 2, "75", 2, "90", "3x main"},
      {3, "bolu", 1, "-", 3, "60", "1x main"},
      {1, "bolu", 1, "-", 1, "-", ""},
  };
  // Ani's quiz was played on the screen, so its score depends on the game's own rules; it is read
  // from the book instead of being written here as a number.
  const int ani_quiz = book().snack_of(ani, "bolu").quiz->score;
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.snack);
    EXPECT_EQ(cell_frame(c.row, c.snack, "kuis"), c.quiz_frame);
    // An empty quiz_score in the table stands for that score read from the book.
    EXPECT_EQ(cell_text(c.row, c.snack, "skorkuis"), *c.quiz_score ? c.quiz_score : std::to_string(ani_quiz));
    EXPECT_EQ(cell_frame(c.row, c.snack, "masak"), c.kitchen_frame);
    EXPECT_EQ(cell_text(c.row, c.snack, "skormasak"), c.kitchen_score);
    EXPECT_EQ(cell_text(c.row, c.snack, "main"), c.plays);
  }
  // Budi's four games took 50 + 40 + 70 + 80 seconds.
  EXPECT_EQ(text_in("baris_3", "ringkas"), "4 permainan, 4 menit\n" + shell::indonesian_date(store.now_ms(), 0));
  for (int col = 1; col <= int(play::library().snacks.size()); ++col)
    EXPECT_EQ(text("kolom_" + std::to_string(col)), play::library().snacks[std::size_t(col - 1)].title);
}

TEST_F(TwoPlayers, OnePlayersRecordShowsEveryGameNewestFirst) {
  open_corner();
  shell::Element* row = game.stage().find("baris_3");
  ASSERT_TRUE(row);
  ask("goto dewasa/2");
  game.stage().find_in(*row, "lihat");
  // Tap Budi's row's arrow.
  shell::Element* arrow = in("baris_3", "lihat");
  ASSERT_TRUE(arrow);
  // The arrow has the same name in every row, so it is tapped by position, at the middle of its
  // box in Budi's row.
  const shell::Rect b = game.stage().box(*arrow);
  ask("clickat " + std::to_string(int((b.l + b.r) / 2)) + " " + std::to_string(int((b.t + b.b) / 2)));
  ASSERT_EQ(where(), "dewasa/3");
  EXPECT_EQ(text("namarincian"), "Budi");
  EXPECT_EQ(text("ringkasan"), "4 permainan, 4 menit bermain");
  // The reverse of the order in SetUp. The escaped bytes are the UTF-8 form of the middle dot
  // between the parts of a line.
  const std::string lines[] = {"Bolu Kukus \xC2\xB7 masak \xC2\xB7 menang \xC2\xB7 skor 60 \xC2\xB7 2 bintang",
                               "Klepon \xC2\xB7 masak \xC2\xB7 menang \xC2\xB7 skor 90 \xC2\xB7 1 bintang",
                               "Klepon \xC2\xB7 kuis \xC2\xB7 menang \xC2\xB7 skor 75 \xC2\xB7 1 bintang",
                               "Klepon \xC2\xB7 kuis \xC2\xB7 waktu habis \xC2\xB7 skor 20 \xC2\xB7 0 bintang"};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const std::string line = text("permainan_" + std::to_string(i + 1));
    EXPECT_NE(line.find(lines[i]), std::string::npos) << line;
    // An rfind that may only match at 0 tests how the line begins. The date is that of the test's
    // fixed clock, so it does not change with the day of the run.
    EXPECT_EQ(line.rfind("1/1/2027 00:00 ", 0), 0u) << line;
  }
  EXPECT_EQ(text("permainan_5"), "");
  const auto names = play::snack_names();
  const std::size_t klepon = std::size_t(std::find(names.begin(), names.end(), "klepon") - names.begin());
  // The rows of this table follow the library's order too, counting from 1.
  const std::string klepon_row = "rincian_" + std::to_string(klepon + 1);
  EXPECT_EQ(text_in(klepon_row, "jajanan"), "Klepon");
  EXPECT_EQ(text_in(klepon_row, "skorkuis"), "75");
  EXPECT_EQ(text_in(klepon_row, "main"), "3x");
  EXPECT_FALSE(game.visible("rincianlanjut"));
  // Many games go on pages; the certificate goes to the desk.
  for (int i = 0; i < 20; ++i) book().record({"lupis", shell::GameKind::Quiz, shell::Outcome::Left, i, 0, 30, 50});
  // Entered again so that the screen is filled from the book with the twenty games just added.
  ask("goto dewasa/3");
  EXPECT_EQ(text("halamanpermainan"), "Halaman 1 dari 3");
  ASSERT_TRUE(game.visible("rincianlanjut"));
  ask("click rincianlanjut");
  ask("click rincianlanjut");
  EXPECT_EQ(text("halamanpermainan"), "Halaman 3 dari 3");
  // There are 24 games now, and the second line of page 3 is the last of them when a page holds
  // 11: 11, 11 and 2. The twenty new ones were left unfinished, so the words for time run out can
  // only come from Budi's very first game.
  EXPECT_NE(text("permainan_2").find("waktu habis"), std::string::npos) << "the oldest game is last";
  ask("click cetaksertifikat");
  ASSERT_TRUE(game.visible("pesandewasa"));
  // In these tests a desk belonging to the driver answers in place of a printer. Its reply carries
  // the player's id, which shows whose certificate was asked for.
  EXPECT_EQ(text("pesanteks"), "(driver) sertifikat " + budi);
}

TEST_F(TwoPlayers, TheChartShowsWhoCookedEachSnackByStars) {
  open_corner();
  ask("click grafik");
  ASSERT_EQ(where(), "dewasa/4");
  // The foot of the bars on the stage, the height of a bar that every player reached, and the
  // players counted: the first start's own, Ani and Budi.
  const double floor = 560, tallest = 360, players = 3;
  struct Bar {
    const char* snack;
    int at_least[3];  // players with 1, 2 and 3 stars or more
  } bars[] = {{"bolu", {2, 2, 1}}, {"klepon", {1, 0, 0}}, {"lumpia", {0, 0, 0}}};
  // Ani cooked bolu for three stars and Budi for two, so both count at one and two stars and only
  // Ani at three. Klepon was cooked by Budi alone, for one star.
  for (const Bar& bar : bars) {
    SCOPED_TRACE(bar.snack);
    const std::string col = std::to_string(column_of(bar.snack));
    EXPECT_EQ(text("jumlah_" + col), std::to_string(bar.at_least[0]) + " dari 3");
    EXPECT_EQ(text("namagrafik_" + col), play::library().snack(bar.snack)->title);
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "batang" + std::to_string(n) + "_" + col;
      const int count = bar.at_least[n - 1];
      // A bar nobody reached is hidden, not drawn with no height.
      EXPECT_EQ(game.visible(name), count > 0) << name;
      if (count > 0) {
        // Stage positions grow downwards, so the top of a bar is the floor less its height: two of
        // three players give 560 - 240 = 320, one of three gives 440.
        EXPECT_NEAR(game.stage().stage_y(*game.stage().find(name)), floor - tallest * count / players, 0.5) << name;
      }
    }
  }
}

TEST_F(TwoPlayers, ExportAndPrintAskTheDeskAndShowWhatItSays) {
  open_corner();
  EXPECT_FALSE(game.visible("pesandewasa"));
  ask("click ekspor");
  ASSERT_TRUE(game.visible("pesandewasa"));
  EXPECT_EQ(text("pesanteks"), "(driver) export");
  ask("click pesandewasa");
  EXPECT_FALSE(game.visible("pesandewasa"));
  ask("click cetakresep");
  ASSERT_EQ(where(), "dewasa/6");
  for (std::size_t i = 0; i < play::library().snacks.size(); ++i) {
    const shell::Snack& snack = play::library().snacks[i];
    const std::string button = "cetak_" + std::to_string(i + 1);
    EXPECT_EQ(text_in(button, "nama"), snack.title);
    ask("click " + button);
    EXPECT_EQ(text("pesanteks"), "(driver) resep " + snack.name);
    ask("click pesandewasa");
  }
  // One export and then one recipe for each snack, so no tap asked the desk twice or not at all.
  EXPECT_EQ(game.driver.desk().asked.size(), 1 + play::library().snacks.size());
}

// ---- relaxed play -------------------------------------------------------------------------------

TEST(RelaxedPlay, NoQuizOrKitchenTimesOutAndWithoutItTheyDo) {
  const shell::Snack& lumpia = play::library().snacks.front();
  struct Case {
    const char* setting;
    bool kitchen;
    // Where the game ends up when its time runs out; empty for the relaxed cases, which stay where
    // they started.
    std::string timed_out_screen;
  } cases[] = {
      {"on", false, ""},
      {"on", true, ""},
      {"off", false, lumpia.name + "/5"},
      {"off", true, lumpia.kitchen_scene() + "/" + std::to_string(lumpia.steps + 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.kitchen ? " kitchen" : " quiz"));
    // A new store and session for every case, so that no setting or finished game reaches the next
    // one.
    shell::MemoryStore store;
    play::Session game(play::library(), store);
    ASSERT_EQ(game.ask(std::string("set relaxed ") + c.setting), "");
    // Play starts on the third screen of a snack's scene for the quiz and on the first of its
    // kitchen scene for cooking.
    const std::string start = c.kitchen ? lumpia.kitchen_scene() + "/1" : lumpia.name + "/3";
    game.ask("goto " + start);
    const std::string timer = c.kitchen ? "timerbox" + lumpia.name : "timerbox1";
    const bool relaxed = std::string(c.setting) == "on";
    EXPECT_EQ(play::text_of(game, timer), relaxed ? "Santai" : std::to_string(c.kitchen ? 100 : 50));
    // 200 seconds, longer than both the quiz's 50 and the kitchen's 100, so any running clock
    // would have ended the game by now.
    game.ask("wait 200000");
    EXPECT_EQ(play::where(game), relaxed ? start : c.timed_out_screen);
    EXPECT_EQ(play::text_of(game, timer), relaxed ? "Santai" : play::text_of(game, timer));
  }
}

TEST(RelaxedPlay, StarsForTimeAreEarnedAsWithTheClockInSight) {
  const shell::Snack& lumpia = play::library().snacks.front();
  // Waiting 10 seconds leaves 40 of 50, waiting 40 leaves 10. No wrong item is tapped, so the time
  // is all that separates three stars from two: the clock goes on counting although it is not
  // shown.
  for (const int waited_s : {10, 40}) {
    SCOPED_TRACE(waited_s);
    shell::MemoryStore store;
    play::Session game(play::library(), store);
    game.ask("set relaxed on");
    game.ask("goto " + lumpia.name + "/3");
    game.ask("wait " + std::to_string(waited_s * 1000));
    for (const std::string& item : lumpia.quiz.correct) game.ask("click " + item);
    game.ask("frames 1");
    ASSERT_EQ(play::where(game), lumpia.name + "/4");
    // Fifty seconds to play: half of them left after 10, not after 40.
    EXPECT_EQ(game.driver.game().progress().snack(lumpia.name).quiz->stars, waited_s == 10 ? 3 : 2);
  }
}

TEST(RelaxedPlay, TheDriverSetsItForTheOnePlayingOnly) {
  shell::MemoryStore store;
  play::Session game(play::library(), store);
  // No value, a value other than on or off, an unknown setting and a word too many. Each is
  // answered with an error, and the check after the loop shows that none of them stored anything.
  for (const char* bad : {"set relaxed", "set relaxed yes", "set fast on", "set relaxed on off"})
    EXPECT_EQ(game.ask(bad).rfind("error: ", 0), 0u) << bad;
  EXPECT_EQ(game.driver.game().progress().setting(shell::kRelaxedSetting), std::nullopt);
  game.ask("set relaxed on");
  EXPECT_EQ(game.driver.game().progress().setting(shell::kRelaxedSetting), "1");
  game.ask("player Budi");
  // The setting is kept with the player, so a new one starts without it.
  EXPECT_EQ(game.driver.game().progress().setting(shell::kRelaxedSetting), std::nullopt);
}

// ---- settings ---------------------------------------------------------------------------------

TEST(SoundKinds, EveryLibrarySoundHasItsKind) {
  const std::pair<const char*, shell::SoundKind> expected[] = {
      {"opening", shell::SoundKind::Music}, {"winning", shell::SoundKind::Music},
      {"audiobahan", shell::SoundKind::Voice}, {"benar", shell::SoundKind::Effects},
      {"salah", shell::SoundKind::Effects}, {"timeout", shell::SoundKind::Effects}};
  for (std::string_view sound : platform::kLibrarySounds) {
    auto row = std::find_if(std::begin(expected), std::end(expected), [&](const auto& e) { return sound == e.first; });
    // A sound added to the library fails here until it gets a row above. The check has to stop the
    // test, since the next line reads through the iterator.
    ASSERT_NE(row, std::end(expected)) << sound << " has no kind in this test";
    EXPECT_EQ(shell::sound_kind(sound), row->second) << sound;
  }
  // Every text read aloud is a voice, as the narration is.
  int read_alouds = 0;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    std::string_view path = f.path;
    if (!path.starts_with("sounds/baca_") || !path.ends_with(".ogg")) continue;
    // Cuts the folder and the ending off, 7 and 4 characters, hence the 11: "sounds/baca_x.ogg"
    // gives "baca_x".
    const std::string_view sound = path.substr(7, path.size() - 11);
    EXPECT_EQ(shell::sound_kind(sound), shell::SoundKind::Voice) << sound;
    ++read_alouds;
  }
  // Without this the loop would pass just as well if no such file were found.
  EXPECT_GT(read_alouds, 0) << "no read-aloud sound found";
  // Only a whole number from 0 to 100 is taken as written. No setting, an empty one, one out of
  // range or one with other characters gives full volume, so a damaged value never silences the
  // game.
  for (const auto& [setting, volume] : std::initializer_list<std::pair<std::optional<std::string>, int>>{
           {std::nullopt, 100}, {"0", 0}, {"40", 40}, {"100", 100}, {"101", 100}, {"-5", 100}, {"4x", 100}, {"", 100}})
    EXPECT_EQ(shell::volume_from_setting(setting), volume) << setting.value_or("(none)");
}

TEST_F(TwoPlayers, SettingsOfOnePlayerFollowThemAndEveryPlayerAtOnceSetsAll) {
  platform::HeadlessPlatform& sound = game.driver.platform();
  open_corner();
  ask("click pengaturan");
  ASSERT_EQ(where(), "dewasa/5");
  EXPECT_EQ(text("namaatur"), "Budi") << "the one playing first";
  EXPECT_EQ(text("musiknilai"), "100%");
  // Each tap is a step of 10, so two bring the music from 100 to 80.
  ask("click musikkurang");
  ask("click musikkurang");
  ask("click efekkurang");
  EXPECT_EQ(text("musiknilai"), "80%");
  EXPECT_EQ(sound.volume(shell::SoundKind::Music), 80) << "heard at once";
  EXPECT_EQ(sound.volume(shell::SoundKind::Effects), 90);
  EXPECT_EQ(sound.volume(shell::SoundKind::Voice), 100);
  for (int i = 0; i < 12; ++i) ask("click suaratambah");
  EXPECT_EQ(text("suaranilai"), "100%") << "no louder than full";
  ask("click bisu");
  EXPECT_TRUE(sound.muted());
  ask("click santai");
  EXPECT_EQ(book().setting(shell::kRelaxedSetting), "1");
  // Ani's settings change Ani's, not what is heard now.
  ask("click pemainlalu");
  EXPECT_EQ(text("namaatur"), "Ani");
  EXPECT_EQ(text("musiknilai"), "100%");
  EXPECT_EQ(frame("bisu"), 1);
  // Ani is being edited while Budi plays: her setting goes down to 90, but the music heard stays
  // at Budi's 80.
  ask("click musikkurang");
  EXPECT_EQ(book().setting_of(ani, "volume_music"), "90");
  EXPECT_EQ(sound.volume(shell::SoundKind::Music), 80);
  // Every player at once: shared values show, differing ones show a dash.
  ask("click pemainlalu");
  // Going back from Ani passes the first start's player and then reaches the choice that stands
  // for everybody.
  ask("click pemainlalu");
  EXPECT_EQ(text("namaatur"), "Semua pemain");
  // Clearing games is offered for one player at a time, so its button is gone here.
  EXPECT_FALSE(game.visible("hapushasil"));
  // The music stands at 100, 90 and 80 for the three players, so there is no one value to show.
  EXPECT_EQ(text("musiknilai"), "-");
  ask("click santai");
  // Budi was relaxed already and the others were not. The tap turns it on for all instead of
  // switching each one over, which would have turned Budi's off.
  for (const shell::PlayerCard& p : book().players()) EXPECT_EQ(book().setting_of(p.id, shell::kRelaxedSetting), "1");
  EXPECT_EQ(frame("santai"), 2);
  ask("click efektambah");
  for (const shell::PlayerCard& p : book().players()) EXPECT_EQ(book().setting_of(p.id, "volume_effects"), "100");
  // Budi is still the one playing, so the change made for everybody is heard at once: his effects
  // go from 90 back to 100.
  EXPECT_EQ(sound.volume(shell::SoundKind::Effects), 100);
  // Choosing a player brings their volumes.
  ask("goto menu/1");
  ASSERT_EQ(ask("player Ani"), "");
  EXPECT_EQ(sound.volume(shell::SoundKind::Music), 90);
  // Only Budi had been muted, so choosing Ani brings the sound back along with her own music
  // volume.
  EXPECT_FALSE(sound.muted());
  ask("goto menu/1");
  ask("click suara_nyala");
  EXPECT_TRUE(sound.muted());
  ask("goto dewasa/5");
  EXPECT_EQ(frame("bisu"), 2) << "the title's switch and the corner's are one setting";
}

TEST_F(TwoPlayers, APlaybackStartsAtItsKindsVolume) {
  book().set_setting("volume_voice", "60");
  book().set_setting("volume_effects", "20");
  // The volumes were written straight to the book, past the settings screen, so the game is told
  // to take them up before anything is played.
  game.driver.game().apply_player_settings();
  const shell::Snack& lumpia = play::library().snacks.front();
  // Gives the volume of the first playback of that sound still running, or -1, which no setting
  // can produce, when it is not sounding.
  auto volume_of = [&](const std::string& sound) {
    for (const auto& s : game.driver.platform().sounding())
      if (s.sound == sound) return s.volume;
    return -1;
  };
  ask("goto " + lumpia.name + "/3");
  ask("click " + lumpia.quiz.distractors.front());
  EXPECT_EQ(volume_of("salah"), 20) << game.sounds();
  ask("goto " + lumpia.kitchen_scene() + "/1");
  EXPECT_EQ(volume_of("audiobahan"), 60) << game.sounds();
}

// ---- clearing and removing, asked twice ---------------------------------------------------------------

struct Forgetting : TwoPlayers {
  // Ani is chosen because Budi is the one playing: what is cleared or removed must be the player
  // on the screen, not the current one.
  void open_settings_for_ani() {
    open_corner();
    ask("click pengaturan");
    ask("click pemainlalu");
    ASSERT_EQ(text("namaatur"), "Ani");
  }
  bool dialog_open() { return game.visible("tanya"); }
};

TEST_F(Forgetting, ClearingAsksTwiceThenForgetsOnlyTheGames) {
  open_settings_for_ani();
  EXPECT_FALSE(dialog_open());
  ask("click hapushasil");
  ASSERT_TRUE(dialog_open());
  EXPECT_NE(text("tanyateks").find("Ani"), std::string::npos);
  // The second question's yes must not show yet, or the first question could be skipped.
  EXPECT_FALSE(game.visible("yakinhapus"));
  EXPECT_EQ(book().attempts(ani).size(), 2u) << "nothing is gone after the first question";
  ask("click yahapus");
  ASSERT_TRUE(dialog_open());
  EXPECT_FALSE(game.visible("yahapus"));
  EXPECT_EQ(book().attempts(ani).size(), 2u) << "nor after the first yes";
  ask("click yakinhapus");
  EXPECT_FALSE(dialog_open());
  EXPECT_TRUE(book().attempts(ani).empty());
  EXPECT_FALSE(book().snack_of(ani, "bolu").kitchen);
  EXPECT_TRUE(book().find_by_name("Ani"));
  // Budi's four games are untouched although he is the one playing.
  EXPECT_EQ(book().attempts(budi).size(), 4u);
  EXPECT_NE(text("pesanatur").find("Ani"), std::string::npos);
}

TEST_F(Forgetting, RemovingAsksTwiceThenForgetsThePlayer) {
  open_settings_for_ani();
  ask("click hapuspemain");
  ask("click yahapus");
  ask("click yakinhapus");
  EXPECT_FALSE(book().find_by_name("Ani"));
  EXPECT_TRUE(book().attempts(ani).empty());
  EXPECT_EQ(book().current().id, budi);
  // The first start's player and Budi remain.
  EXPECT_EQ(book().players().size(), 2u);
  ask("goto dewasa/2");
  // The rows close up: Budi moves from the third row into Ani's second.
  EXPECT_EQ(text_in("baris_2", "nama"), "Budi");
  EXPECT_FALSE(game.visible("baris_3"));
}

TEST_F(Forgetting, EveryWayOutOfTheQuestionsForgetsNothing) {
  // Each way a question can end without a second yes, and the taps and keys that lead to it.
  const std::vector<std::vector<std::string>> ways = {
      {"click hapushasil", "click tidakhapus"},
      {"click hapushasil", "click yahapus", "click batalhapus"},
      {"click hapuspemain", "clickat 100 640"},  // the shade around the question
      {"click hapuspemain", "key Escape"},
      {"click hapuspemain", "click yahapus", "key Escape"},
      // Two quick taps on the same spot: the second lands on the second question's "Batal".
      {"click hapuspemain", "click yahapus", "click yahapus"},
  };
  open_settings_for_ani();
  for (const auto& way : ways) {
    SCOPED_TRACE(way.back());
    for (const std::string& step : way) {
      // After the first yes its button is hidden and cannot be clicked by name, so the second of
      // two quick taps is made at its old position on the stage.
      if (step == "click yahapus" && !game.visible("yahapus")) {
        // Where yahapus stood, tapped again.
        ask("clickat 775 458");
        continue;
      }
      ask(step);
    }
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(where(), "dewasa/5") << "Escape closes the question, not the corner";
    EXPECT_TRUE(book().find_by_name("Ani"));
    EXPECT_EQ(book().attempts(ani).size(), 2u);
    EXPECT_EQ(text("pesanatur"), "Tidak ada yang dihapus.");
  }
}

TEST_F(Forgetting, ReturnPressedTwiceAnswersOnlyTheFirstQuestion) {
  open_settings_for_ani();
  ask("click hapuspemain");
  // The first yes is reached with Tab, so the focus is on a button that disappears once it is
  // pressed.
  ASSERT_TRUE(game.tab_to("yahapus"));
  ask("key Return");
  ASSERT_TRUE(game.visible("yakinhapus"));
  ask("key Return");
  // Neither key may find the second question's yes: the focus must not pass to it by itself, so a
  // key pressed again does nothing and the question stays open.
  ask("key space");
  EXPECT_TRUE(dialog_open());
  EXPECT_TRUE(book().find_by_name("Ani"));
}

// ---- the keyboard ---------------------------------------------------------------------------------------------

// Tab reaches this very element (names repeat from row to row).
bool tab_reaches(play::Session& game, const shell::Element* e) {
  // Compares the elements themselves, and allows one Tab more than there are controls, enough to
  // go all the way round from any starting point.
  for (std::size_t i = 0; i <= game.stage().focus_order().size(); ++i) {
    if (game.stage().focused() == e) return true;
    game.ask("key Tab");
  }
  return false;
}

TEST_F(TwoPlayers, TabReachesEveryControlOfEveryScreenOfTheCorner) {
  // Twenty more games give the list several pages, so the paging controls are on view and get
  // visited as well.
  for (int i = 0; i < 20; ++i) book().record({"lupis", shell::GameKind::Quiz, shell::Outcome::Left, i, 0, 30, 50});
  while (book().players().size() < 8) ASSERT_TRUE(book().add_player("", "pemain_rusa").player);
  const shell::Scene& corner = *play::library().scenes.find("dewasa");
  for (int n = 1; n <= corner.screens; ++n) {
    SCOPED_TRACE(n);
    ask("goto dewasa/" + std::to_string(n));
    // The screen's own order is walked first; the loop after it starts from the elements instead,
    // to find a shown control that the order leaves out.
    for (shell::Element* e : game.stage().focus_order()) EXPECT_TRUE(tab_reaches(game, e)) << e->name();
    // Every shown control is among them.
    for (const shell::Element* e : game.stage().elements()) {
      bool shown = true;
      // An element is on view only if it and everything that holds it are visible.
      for (const shell::Element* p = e; p; p = p->parent()) shown = shown && p->visible();
      if (e->kind() == shell::Kind::Control && shown) {
        const auto order = game.stage().focus_order();
        EXPECT_NE(std::find(order.begin(), order.end(), e), order.end()) << e->name();
      }
    }
  }
  // On the title the key comes after the title's own controls.
  ask("goto menu/1");
  const auto order = game.stage().focus_order();
  ASSERT_FALSE(order.empty());
  auto key = std::find_if(order.begin(), order.end(), [](const shell::Element* e) { return e->name() == "dewasajudul"; });
  ASSERT_NE(key, order.end());
  EXPECT_LT(std::distance(order.begin(), std::find_if(order.begin(), order.end(), [](const shell::Element* e) {
                            return e->name() == "resep1";
                          })),
            std::distance(order.begin(), key));
  // The whole corner by keyboard: into the gate, the answer typed, the settings by Tab and Return.
  ASSERT_TRUE(game.tab_to("dewasajudul"));
  ask("key Return");
  ASSERT_EQ(where(), "dewasa/1");
  const int answer = answer_to(text("soal"));
  // An answer such as 33 needs the same key twice; tab_to is asked for each digit separately, so
  // that works like any other answer.
  for (int digit : {answer / 10, answer % 10}) {
    ASSERT_TRUE(game.tab_to("angka_" + std::to_string(digit)));
    ask("key Return");
  }
  ASSERT_EQ(where(), "dewasa/2");
  ASSERT_TRUE(game.tab_to("pengaturan"));
  ask("key Return");
  ASSERT_TRUE(game.tab_to("santai"));
  ask("key Return");
  EXPECT_EQ(book().setting(shell::kRelaxedSetting), "1");
}

// Every control on view is big enough for a finger and is what a tap on its
// middle reaches (itself, or a text of its own that it answers for).
void expect_big_and_uncovered(play::Session& game, const std::set<std::string>& only = {}) {
  for (const shell::Element* e : game.stage().elements()) {
    // An empty set means every control. Names are given when a question lies over the screen,
    // because the controls behind it are meant to be covered then.
    if (!only.empty() && !only.count(e->name())) continue;
    bool shown = true;
    for (const shell::Element* p = e; p; p = p->parent()) shown = shown && p->visible();
    if (e->kind() != shell::Kind::Control || !shown) continue;
    const shell::Rect b = game.stage().box(*e);
    EXPECT_GE(b.r - b.l, 64) << e->name();
    EXPECT_GE(b.b - b.t, 64) << e->name();
    // The hit may be a part lying on the control. Climbing past elements without a binding finds
    // the one that would answer the tap, which must be this control and not something on top of
    // it.
    const shell::Element* hit = game.stage().hit((b.l + b.r) / 2, (b.t + b.b) / 2);
    while (hit && hit != e && hit->bindings().empty()) hit = hit->parent();
    EXPECT_EQ(hit, e) << e->name() << " is covered";
  }
}

TEST_F(TwoPlayers, EveryControlOfTheCornerIsBigAndUncovered) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    ask("goto dewasa/" + std::to_string(n));
    expect_big_and_uncovered(game);
  }
  ask("goto dewasa/5");
  ask("click hapuspemain");
  // Each of the two questions is checked while it is open, as their buttons are never on view
  // together.
  expect_big_and_uncovered(game, {"tidakhapus", "yahapus"});
  ask("click yahapus");
  expect_big_and_uncovered(game, {"yakinhapus", "batalhapus"});
  ask("goto menu/1");
  expect_big_and_uncovered(game);
}

// Every way back to the title from the screens after the design's, the
// corner's and the players' alike, leaves one title tune playing.
TEST(BackToTheTitle, TheTitlesTunePlaysOnce) {
  // Each way starts on the title, where a new session begins, and ends there, so the tune has one
  // chance to be started a second time.
  const std::vector<std::vector<std::string>> ways = {
      {"click pemainjudul", "click backpemain"},
      {"click pemainjudul", "click kartu_1"},
      {"click pemainjudul", "click kartu_2", "click okpemain"},
      {"click koleksijudul", "click backkoleksi"},
      {"click dewasajudul", "click tutupdewasa"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.back());
    shell::MemoryStore store;
    play::Session game(play::library(), store);
    for (const std::string& step : way) game.ask(step);
    ASSERT_EQ(play::where(game), "menu/1");
    // The tune must still be there and be there once: zero would mean the return had stopped it,
    // two that it had been started over the first.
    EXPECT_EQ(play::count(game.sounds(), "opening"), 1) << game.sounds();
  }
}

}  // namespace
