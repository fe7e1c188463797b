// SPDX-License-Identifier: GPL-3.0-or-later
// The progress record in its SQLite file: what goes in comes out after a
// reopen, byte for byte; a kill at any moment loses no finished game; a bad
// file is set aside, never overwritten; a folder or disk that will not take
// writes leaves the game playing in memory; two copies of the game share a
// file. Every test works on real files in a scratch folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "progress/data_folder.h"
#include "progress/sqlite_store.h"
#include "tests/finished_game.h"
#include "tests/scratch.h"

namespace {

namespace fs = std::filesystem;
using progress::SqliteStore;
using shell::AttemptRecord;
using shell::GameKind;
using shell::Outcome;
using shell::PlayerCard;
using shell::ProgressSnapshot;
using shell::SettingKey;

// A folder of the test's own, and the progress file in it.
struct Scratch : test_support::Scratch {
  Scratch() : test_support::Scratch("dapur-progress") {}
  // Some tests spell the name out as "progress.sqlite" and its companions as "-wal" and "-shm", so
  // kFileName has to stay that same name for them to meet the store's file.
  fs::path file() const { return path() / progress::kFileName; }
};

// A file that is missing and a file of no bytes both come back as an empty string. Callers that
// must tell the two apart ask fs::exists first.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held, and makes the file if need be, but not its folder. The stream
// closes on return, so the bytes are in place before the next step opens the file.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The same seed gives the same bytes on every run, since the standard fixes the output of mt19937.
// Each byte is the low eight bits of one draw.
std::string random_bytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = char(random() & 0xff);
  return bytes;
}

// SQLite itself, beside the store: to make fixtures and look into files.
class Db {
 public:
  // No SQLITE_OPEN_CREATE: looking at a file that is not there must not make one and so change
  // what a test finds. No busy timeout is set either, so a lock held elsewhere comes back as an
  // error at once instead of a wait.
  explicit Db(const fs::path& file) { sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
  // SQLite refuses to close a connection with a live statement, which is why rows() finalizes its
  // own before it returns. When the last connection to a file in WAL mode closes, the log is
  // written back into the main file and removed; several fixtures count on that.
  ~Db() { sqlite3_close(db_); }
  // A copy would close the same handle a second time.
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  // Takes several statements separated by semicolons and drops any rows they give. The return
  // value is SQLite's result code, for the test to check where it matters.
  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  // The rows of a query, each as its columns joined by '|'.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    // A query that does not compile comes back as a row of its own, so a failed comparison shows
    // SQLite's words instead of an empty result. No statement was made in that case, so there is
    // nothing to finalize.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {"error: " + message()};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        // SQL NULL arrives as a null pointer and is written as the word NULL, so a row of 'ani',
        // NULL and 1 reads "ani|NULL|1". An empty text stays empty between its bars.
        row += (i ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : std::string("NULL"));
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    return out;
  }
  // Gives the first row, or an empty string when the query has none. The foreign key check at the
  // end relies on the latter: no broken reference means no row.
  std::string one(const std::string& sql) {
    std::vector<std::string> r = rows(sql);
    return r.empty() ? "" : r[0];
  }
  std::string message() { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_ = nullptr;
};

// SQLite answers with the single row "ok" for a sound file, else with one row per problem, of
// which the first is returned. The connection is a temporary and is closed again before the caller
// goes on.
std::string integrity(const fs::path& file) { return Db(file).one("PRAGMA integrity_check"); }

// A snapshot as text, one line per row, for comparisons that show what differs.
std::string describe(const ProgressSnapshot& s) {
  // Players and attempts keep the order they have in the snapshot, so comparing two of these texts
  // checks the order of the rows as well as their content.
  std::ostringstream out;
  for (const PlayerCard& p : s.players)
    out << "player " << p.id << " [" << p.name << "] " << p.picture << " " << p.created_at << "\n";
  for (const AttemptRecord& a : s.attempts)
    out << "attempt " << a.player_id << " " << a.snack << " " << shell::game_kind_name(a.game) << " "
        << shell::outcome_name(a.outcome) << " score=" << a.score << " stars=" << a.stars
        << " wrong=" << a.wrong_taps << " left=" << a.seconds_left << " " << a.started_at << "-" << a.ended_at
        << "\n";
  // The brackets make an empty player id visible: a setting that belongs to no player reads
  // "setting [] player=p1".
  for (const auto& [key, value] : s.settings) out << "setting [" << key.player_id << "] " << key.key << "=" << value << "\n";
  return out.str();
}

// The other numbers follow from the score, so one number identifies a whole row and a mixed-up
// column shows. A score of 70 starts 70 minutes after the fixed base time, ends 45 seconds later,
// and has 0 wrong taps (70 % 7) and 10 seconds left (70 % 60). A higher score therefore also means
// a later game, whatever order the games are added in.
AttemptRecord attempt(const std::string& player, int score, Outcome outcome = Outcome::Won, int stars = 2,
                      const std::string& snack = "klepon", GameKind game = GameKind::Quiz) {
  // Widened before the multiplication, so that the product in milliseconds is worked out in 64
  // bits and large scores cannot overflow an int.
  const std::int64_t started = 1798761600000 + std::int64_t(score) * 60000;
  AttemptRecord a = test_support::finished_game(player, snack, game, outcome, score, stars, started, started + 45000);
  a.wrong_taps = score % 7;
  a.seconds_left = score % 60;
  return a;
}

// Picture and time of creation are fixed; tests that care about them build a PlayerCard of their
// own.
PlayerCard player(const std::string& id, const std::string& name) {
  return PlayerCard{id, name, "kucing", 1798761600000};
}

// ---- where the file lives ---------------------------------------------------------

TEST(DataFolder, FollowsTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    // Empty where the environment gives no place for the folder at all.
    std::optional<std::string> folder;
  };
  // The rows spell out the order of choice. DAPUR_DATA_DIR wins and is taken as it stands, even
  // when relative, with nothing added. Next comes XDG_DATA_HOME, if it is an absolute path, then
  // HOME with .local/share, both with dapur-nusantara added. A variable set to nothing counts as
  // not set, so an empty DAPUR_DATA_DIR beside XDG_DATA_HOME=/data gives /data/dapur-nusantara.
  const Case cases[] = {
      {{{"DAPUR_DATA_DIR", "/srv/kelas-3"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/ani"}}, "/srv/kelas-3"},
      {{{"DAPUR_DATA_DIR", "catatan"}, {"HOME", "/home/ani"}}, "catatan"},
      {{{"DAPUR_DATA_DIR", ""}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ani"}}, "/data/dapur-nusantara"},
      {{{"XDG_DATA_HOME", "/home/ani/.data"}, {"HOME", "/home/ani"}}, "/home/ani/.data/dapur-nusantara"},
      {{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/home/ani"}}, "/home/ani/.local/share/dapur-nusantara"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ani"}}, "/home/ani/.local/share/dapur-nusantara"},
      {{{"HOME", "/home/ani"}}, "/home/ani/.local/share/dapur-nusantara"},
      {{{"XDG_DATA_HOME", "relative"}}, std::nullopt},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    SCOPED_TRACE(shown);
    // Keeps apart a variable that is not set (no value) and one set to an empty string, as the
    // cases test both. The lookup reads the case's map, so the real environment of the test run
    // plays no part.
    progress::EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    std::optional<fs::path> folder = progress::data_folder(env);
    // Has to be an ASSERT: the comparison below reads *c.folder, which needs both sides to hold a
    // value.
    ASSERT_EQ(folder.has_value(), c.folder.has_value());
    if (folder) {
      EXPECT_EQ(folder->string(), *c.folder);
    }
  }
}

// Leaves the permission bits together with setuid, setgid and sticky, and drops the bits for the
// file type. The struct starts as zeros, so a path that cannot be looked up gives 0, which none of
// the expected modes equals.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(DataFolder, MakesMissingFoldersForTheOwnerOnly) {
  Scratch scratch;
  fs::path there = scratch.path() / "share";
  // mkdir takes the umask off the mode it is given, so the chmod after it sets exactly 0755.
  // Without that, the later check that this folder kept its mode would depend on the settings of
  // whoever runs the test.
  ASSERT_EQ(::mkdir(there.c_str(), 0755), 0);
  ::chmod(there.c_str(), 0755);
  // Two levels are missing here, so the test sees the mode of a folder made on the way as well as
  // that of the last one.
  fs::path folder = there / "a" / "dapur-nusantara";
  std::error_code error;
  ASSERT_TRUE(progress::make_data_folder(folder, error)) << error.message();
  EXPECT_EQ(mode_of(there / "a"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(there), 0755u) << "a folder that was there is left as it was";
  EXPECT_TRUE(progress::make_data_folder(folder, error)) << "and one made before is fine";

  // A plain file stands first in the middle of the wanted path, then at its very end. Both must
  // fail, and the first must also say why.
  write_bytes(scratch.path() / "plain", "x");
  EXPECT_FALSE(progress::make_data_folder(scratch.path() / "plain" / "dapur", error));
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_FALSE(progress::make_data_folder(scratch.path() / "plain", error)) << "a file where the folder goes";
}

// ---- what goes in comes out ----------------------------------------------------------

TEST(ProgressStore, EverythingComesBackAfterAReopen) {
  Scratch scratch;
  // Names that come back changed, or do damage, if they are pasted into SQL text, cut at a quote,
  // read as a format or a placeholder, or squeezed out of UTF-8. The empty name is there because
  // it must not turn into NULL or be refused.
  const std::vector<std::string> names = {
      "Ani",
      "Budi 🍡🥥",
      "O'Brien \"si kecil\"",
      "'); DROP TABLE players;--",
      "Robert'); DELETE FROM attempts; --",
      "ꦱꦸꦱꦶꦭꦺꦴ",   // Javanese script
      "فاطمة",       // Arabic
      "小明 さくら 민준",
      "%s %n \\ ? ?1 :name @x $y",
      "",
  };
  ProgressSnapshot expected;
  {
    // This store lives in a block of its own, so that it is gone before the second one opens. What
    // the second one loads can then come from the file alone.
    SqliteStore store(scratch.path());
    ProgressSnapshot empty = store.load();
    EXPECT_TRUE(empty.players.empty() && empty.attempts.empty() && empty.settings.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The name is part of the id too, so the awkward text also passes through the primary key
      // and through the references from attempts and settings.
      PlayerCard p{"p-" + std::to_string(i) + "-" + names[i], names[i], i % 2 ? "kucing" : "ikan",
                   1798761600000 + std::int64_t(i)};
      store.add_player(p);
      expected.players.push_back(p);
    }
    const Outcome outcomes[] = {Outcome::Won, Outcome::TimedOut, Outcome::Left};
    // Twelve games over ten players, so the first two players get a second game. Outcomes, star
    // counts and both kinds of game take turns. Scores run down from 100 to 89, so a load that
    // sorted by score would come out in the wrong order.
    for (int i = 0; i < 12; ++i) {
      AttemptRecord a = attempt(expected.players[std::size_t(i) % names.size()].id, 100 - i, outcomes[i % 3], i % 4,
                                i % 2 ? "semar_mendem" : "kue lumpia 'spesial'", i % 2 ? GameKind::Kitchen : GameKind::Quiz);
      // The first game starts at -5, the sixth at 0 and the last at 6, so negative times and zero
      // must both survive.
      a.started_at = -5 + i;                       // times as they come, even odd ones
      // The shift binds tighter than the bar, and i fits in the low bits that the shift left at
      // zero, so this is 2199023255552 + i.
      a.ended_at = std::int64_t(1) << 41 | i;      // past 32 bits
      store.add_attempt(a);
      expected.attempts.push_back(a);
    }
    // A key is a player's id and a name, with an empty id for a setting of the whole game. These
    // five writes leave four settings, since one key appears twice.
    const std::pair<SettingKey, std::string> settings[] = {
        {{"", "player"}, expected.players[3].id},
        {{expected.players[1].id, "muted"}, "1"},
        {{expected.players[1].id, "relaxed"}, "0"},
        {{expected.players[4].id, "muted"}, "'); DROP TABLE settings;--"},
        {{expected.players[1].id, "muted"}, "0"},  // set again: the last one counts
    };
    for (const auto& [key, value] : settings) {
      store.set_setting(key, value);
      // Plain assignment gives the expected side the same rule the store must follow: a later
      // value replaces the earlier one.
      expected.settings[key] = value;
    }
    EXPECT_EQ(describe(store.load()), describe(expected)) << "changes show at once, before they are written";
    store.flush();
    EXPECT_TRUE(store.take_notices().empty());
  }
  SqliteStore again(scratch.path());
  EXPECT_EQ(describe(again.load()), describe(expected));
  EXPECT_TRUE(again.take_notices().empty());
  // Byte for byte, not only as the store reads them: the file holds the names as typed.
  Db db(scratch.file());
  // Both sides go through SQLite's hex(), so the bytes themselves are compared, not text that some
  // later conversion might have put right.
  EXPECT_EQ(db.one("SELECT hex(name) FROM players WHERE name LIKE 'Budi%'"),
            db.one("SELECT hex(CAST(X'4275646920F09F8DA1F09FA5A5' AS TEXT))"));
  // The right count also shows that the names holding SQL were stored as text: the players table
  // is still there with each of its rows.
  EXPECT_EQ(db.one("SELECT count(*) FROM players"), std::to_string(names.size()));
  EXPECT_EQ(integrity(scratch.file()), "ok");
}

TEST(ProgressStore, ClockIsTheWallClock) {
  Scratch scratch;
  SqliteStore store(scratch.path());
  auto wall = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // The three values are read from left to right, each finished before the next begins, so the
  // store's time must fall between the two readings of the system clock. The test allows no
  // tolerance and needs none.
  std::int64_t before = wall(), now = store.now_ms(), after = wall();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// A row that does not fit the record is kept for this run and told of; the
// rest is still written.
TEST(ProgressStore, ARefusedRowStaysInMemoryAndTheRestIsWritten) {
  // Each row breaks a different rule of the file: the first names a player that the players table
  // does not have, the second has more stars than the 0 to 3 the table allows.
  const std::pair<const char*, AttemptRecord> refused[] = {
      {"a player never added", attempt("nobody", 50)},
      {"four stars", attempt("ani", 60, Outcome::Won, 4)},
  };
  for (const auto& [what, bad] : refused) {
    SCOPED_TRACE(what);
    Scratch scratch;
    {
      SqliteStore store(scratch.path());
      store.load();
      store.add_player(player("ani", "Ani"));
      // The bad row goes in ahead of a good one, so a store that gave up on the rest after a
      // refusal would lose the game with 70 points.
      store.add_attempt(bad);
      store.add_attempt(attempt("ani", 70));
      store.flush();
      // One refused row brings exactly one notice.
      EXPECT_EQ(store.take_notices(), std::vector<std::string>{progress::kCannotSaveNotice});
      // A refused row is not a file that takes no writes: the store must go on saving, which the
      // game added below then proves.
      EXPECT_TRUE(store.saving());
      EXPECT_EQ(store.load().attempts.size(), 2u);
      // Added after the flush and never flushed itself. It is found again below, so closing the
      // store has to write what is still waiting.
      store.add_attempt(attempt("ani", 80));
    }
    SqliteStore again(scratch.path());
    ProgressSnapshot read = again.load();
    // Here the refused game is gone: it was kept for that run and never reached the file.
    ASSERT_EQ(read.attempts.size(), 2u);
    EXPECT_EQ(read.attempts[0].score, 70);
    EXPECT_EQ(read.attempts[1].score, 80);
  }
}

// ---- off the game's thread, and promptly ----------------------------------------------------

TEST(ProgressStore, WritesDoNotWaitForTheFile) {
  Scratch scratch;
  SqliteStore store(scratch.path());
  store.load();
  store.add_player(player("ani", "Ani"));
  // Puts the player in the file before the lock is taken, so what waits behind the lock is just
  // the games and the setting added below.
  store.flush();
  // Another copy of the game holds the file's write lock: the store's writer
  // waits for it, the game does not.
  Db other(scratch.file());
  // IMMEDIATE takes the write lock right away; a plain BEGIN would not take it until its first
  // write, and nothing would be held up.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK) << other.message();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) store.add_attempt(attempt("ani", i));
  store.set_setting({"ani", "muted"}, "1");
  auto took = std::chrono::steady_clock::now() - start;
  // The lock is still held at this point and nothing has yet been set up to release it. Had any of
  // these 21 calls written to the file itself, it would have been stuck behind the lock.
  EXPECT_LT(took, std::chrono::milliseconds(50));
  // Answered from memory, as not one of these games can be in the file yet.
  EXPECT_EQ(store.load().attempts.size(), 20u);

  // The connection is used on this thread while the main thread sits in flush(). The main thread
  // does not touch it again until after the join, so the two never use it together.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  store.flush();  // returns once the lock is gone and all is written
  auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  // The lock goes 300 ms after the thread starts, and the thread starts later than the clock did.
  // A flush that truly waits therefore cannot come in under 250 ms; one that returns early does.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_EQ(other.one("SELECT count(*) FROM attempts"), "20");
  EXPECT_EQ(other.one("SELECT value FROM settings WHERE player_id = 'ani' AND key = 'muted'"), "1");
  EXPECT_TRUE(store.take_notices().empty());
}

TEST(ProgressStore, AFinishedGameIsCommittedWithin100Milliseconds) {
  Scratch scratch;
  SqliteStore store(scratch.path());
  store.load();
  store.add_player(player("ani", "Ani"));
  store.flush();
  // Opened before the clock starts, so the time to open a connection is not counted. A separate
  // connection sees committed rows and no others, which makes the count below a test of the
  // commit.
  Db look(scratch.file());
  // The best of three, so that a moment of a busy machine is not taken for
  // a store that waits before it writes.
  auto best = std::chrono::steady_clock::duration::max();
  for (int i = 1; i <= 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    store.add_attempt(attempt("ani", i));
    // Asks again about every millisecond, and stops after five seconds so that a store that never
    // writes fails the test instead of hanging it.
    while (look.one("SELECT count(*) FROM attempts") != std::to_string(i) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    best = std::min(best, std::chrono::steady_clock::now() - start);
  }
  EXPECT_LT(best, std::chrono::milliseconds(100));
}

TEST(ProgressStore, LoadsAYearOfAClassQuickly) {
  Scratch scratch;
  { SqliteStore make(scratch.path()); }
  {
    // The store above has made the tables and closed again. Db could not have made the file, since
    // it opens without the flag for that.
    Db db(scratch.file());
    // One transaction for all rows; otherwise each insert of a player would be a commit of its
    // own.
    ASSERT_EQ(db.exec("BEGIN"), SQLITE_OK);
    for (int p = 0; p < 40; ++p)
      db.exec("INSERT INTO players VALUES ('p" + std::to_string(p) + "', 'Anak " + std::to_string(p) +
              "', 'kucing', 0)");
    // The recursive query counts i from 0 to 4999. Each of the 40 players gets 125 games, stars
    // run from 0 to 3 as the table demands, and the score is i itself, so the last game must come
    // back with 4999.
    ASSERT_EQ(db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                      "INSERT INTO attempts(player_id, snack, game, outcome, score, stars, wrong_taps, "
                      "seconds_left, started_at, ended_at) SELECT 'p' || (i % 40), 'klepon', 'quiz', 'won', "
                      "i, i % 4, 0, 10, i, i FROM n"),
              SQLITE_OK)
        << db.message();
    ASSERT_EQ(db.exec("COMMIT"), SQLITE_OK);
  }
  // The measured time covers opening the file as well as reading it, as a player waits for both at
  // the start.
  auto start = std::chrono::steady_clock::now();
  SqliteStore store(scratch.path());
  ProgressSnapshot read = store.load();
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(read.attempts.size(), 5000u);
  EXPECT_EQ(read.attempts[4999].score, 4999);
  EXPECT_EQ(read.players.size(), 40u);
  // A few milliseconds on an ordinary machine; the bound leaves room for the
  // sanitizers and a busy one, and still catches a load that grows badly.
  EXPECT_LT(took, std::chrono::milliseconds(250));
  std::printf("open and load of 5000 finished games: %.1f ms\n",
              std::chrono::duration<double, std::milli>(took).count());
}

// ---- a kill at any moment -------------------------------------------------------------

TEST(ProgressStore, AKillAtAnyMomentLosesNoFlushedGame) {
  // A fresh seed each run tries new moments over time. It is shown with any failure, and putting
  // it back in gives the same kill points, though not the same timing inside the machine.
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Right at the start (the file being made), early, in the middle of play,
  // and right after a game's flush returned (the moment a flush that
  // returns too soon would lose it).
  struct Run {
    // Both ends are included in the draw, so {0, 0} always kills at once.
    int from, to;
    bool after_a_flush;  // the range counts flushed games, else milliseconds
  };
  const Run runs[] = {{0, 0, false}, {0, 15, false},  {15, 80, false}, {80, 300, false},
                      {1, 20, true}, {20, 400, true}, {400, 3000, true}};
  for (const Run& run : runs) {
    int at = std::uniform_int_distribution<int>(run.from, run.to)(random);
    SCOPED_TRACE("killed after " + std::to_string(at) + (run.after_a_flush ? " flushed games" : " ms"));
    Scratch scratch;
    int pipe_fds[2];
    // The child reports each game through this pipe after its flush has returned. That tells the
    // parent the least number of games the file must hold.
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // The parent has no store open at this point. fork() copies just the calling thread, so a
    // store made earlier would reach the child without its writer; the child makes its own
    // instead.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      SqliteStore store(scratch.path());
      store.load();
      store.add_player(player("kid", "Kid"));
      // Far more games than the child gets to play before it is killed. Should it finish all the
      // same, it ends by itself and the parent's check on the signal fails.
      for (int i = 0; i < 1000000; ++i) {
        store.add_attempt(attempt("kid", i));
        // The order matters: the number is sent after the flush returns, so the parent never
        // counts a game the store had not yet promised to keep.
        store.flush();  // as a finished game does
        if (::write(pipe_fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // A count, not an index: a report of game i means that i + 1 games are flushed.
    int flushed = 0, i = 0;
    // For a count of 7 the parent reads the reports 0 to 6 and kills at once, while the child is
    // between games or already in the next. The loop also ends if the child closes the pipe early.
    if (run.after_a_flush) {
      while (flushed < at && ::read(pipe_fds[0], &i, sizeof i) == sizeof i) flushed = i + 1;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(at));
    }
    ::kill(child, SIGKILL);
    // Waiting comes before the pipe is emptied. Once the child is gone and the parent has closed
    // its own writing end, the last reads pick up reports still in the pipe and then meet its end
    // instead of blocking.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    while (::read(pipe_fds[0], &i, sizeof i) == sizeof i) flushed = i + 1;
    ::close(pipe_fds[0]);

    SqliteStore store(scratch.path());
    ProgressSnapshot read = store.load();
    EXPECT_TRUE(store.take_notices().empty()) << "a killed game's file is not unreadable";
    // At least, not exactly: a game may be in the file while its report was cut off by the kill.
    ASSERT_GE(read.attempts.size(), std::size_t(flushed));
    // Every game in order, none half there: 0, 1, 2, ...
    for (std::size_t n = 0; n < read.attempts.size(); ++n) {
      ASSERT_EQ(read.attempts[n].score, int(n));
      EXPECT_EQ(read.attempts[n].player_id, "kid");
    }
    // A game refers to its player, so a file with any game in it must hold the player too.
    if (!read.attempts.empty()) {
      EXPECT_EQ(read.players.size(), 1u);
    }
    if (fs::exists(scratch.file())) {
      EXPECT_EQ(integrity(scratch.file()), "ok");
    }
    std::printf("killed after %d%s: %d flushed, %zu in the file\n", at, run.after_a_flush ? " games" : " ms", flushed,
                read.attempts.size());
  }
}

// ---- a file it cannot read ----------------------------------------------------------------

std::vector<fs::path> set_aside(const fs::path& folder) {
  // Lists the main files and leaves out the logs and shared memory moved with them, so each bad
  // file counts once. Sentinels a test puts there are listed as well, which is why callers compare
  // the list before and after.
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // rfind with position 0 can match at the start of the name and nowhere else, which makes it a
    // test for the prefix.
    if (name.rfind("progress.sqlite.unreadable-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos)
      out.push_back(entry.path());
  }
  // A directory is read in no fixed order; sorting gives the same list each time.
  std::sort(out.begin(), out.end());
  return out;
}

// A real progress file of `games` finished games, closed (its log written back).
void make_progress_file(const fs::path& folder, int games) {
  // The store closes at the end of the function, and with it the last connection. That writes the
  // waiting games and folds the log into the main file, so no flush is needed and callers may
  // damage the one file left.
  SqliteStore store(folder);
  store.load();
  store.add_player(player("ani", "Ani"));
  for (int i = 0; i < games; ++i) store.add_attempt(attempt("ani", i));
}

TEST(ProgressStore, AnUnreadableFileIsSetAsideAndPlayStartsAfresh) {
  struct Case {
    const char* what;
    // Puts a bad progress.sqlite (and perhaps its companions) in the folder.
    std::function<void(const fs::path& folder, unsigned seed)> make;
  };
  const Case cases[] = {
      {"random bytes, with a log and shared memory beside it",
       [](const fs::path& folder, unsigned seed) {
         // A seed of its own for each file keeps the three apart, so a log and a shared memory
         // file that changed places would be noticed.
         write_bytes(folder / "progress.sqlite", random_bytes(8192, seed));
         write_bytes(folder / "progress.sqlite-wal", random_bytes(3000, seed + 1));
         write_bytes(folder / "progress.sqlite-shm", random_bytes(32768, seed + 2));
       }},
      {"a real file cut in half",
       [](const fs::path& folder, unsigned seed) {
         // The seeds are 7919 and 15838, so the first round makes a file from 1519 games and the
         // second adds 1538. The two bad files then differ, and one written over the other would
         // show.
         make_progress_file(folder, 1500 + int(seed % 100));
         // With a log still beside it, SQLite could bring back pages from the missing half, and
         // the file would not be broken in the way this case means.
         ASSERT_FALSE(fs::exists(folder / "progress.sqlite-wal"));
         fs::resize_file(folder / "progress.sqlite", fs::file_size(folder / "progress.sqlite") / 2);
       }},
      {"a damaged index, its tables still readable",
       [](const fs::path& folder, unsigned seed) {
         make_progress_file(folder, 400);
         int page = 0, page_size = 0;
         {
           // The connection must be closed before the page is overwritten below, so that nothing
           // is written back over the damage.
           Db db(folder / "progress.sqlite");
           page = std::stoi(db.one("SELECT rootpage FROM sqlite_master WHERE name = 'attempts_by_game'"));
           page_size = std::stoi(db.one("PRAGMA page_size"));
         }
         ASSERT_FALSE(fs::exists(folder / "progress.sqlite-wal"));
         // Opened for reading as well as writing, which keeps the rest of the file; for writing
         // alone it would be emptied.
         std::fstream file(folder / "progress.sqlite", std::ios::binary | std::ios::in | std::ios::out);
         // SQLite numbers its pages from 1, so with pages of 4096 bytes page 3 begins at byte
         // 8192.
         file.seekp(std::streamoff(page - 1) * page_size);
         std::string junk = random_bytes(std::size_t(page_size), seed);
         junk[0] = 0x0a;  // still a leaf page of an index, its cells wrong
         file.write(junk.data(), std::streamsize(junk.size()));
       }},
      {"a file of a newer game",
       [](const fs::path& folder, unsigned seed) {
         make_progress_file(folder, 3 + int(seed % 5));
         // The file is sound and just carries a version one higher than this build knows. It must
         // be set aside like a broken one, not opened and changed. The connection closes at the
         // end of the statement, so the new number is in the main file.
         Db(folder / "progress.sqlite").exec("PRAGMA user_version = " + std::to_string(progress::schema_version() + 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    // Names the store might choose this second or the next are taken
    // already: those files must not be touched.
    std::map<fs::path, std::string> sentinels;
    // Covers the second before now up to three seconds ahead, as the clock moves on while the test
    // runs.
    for (int d = -1; d <= 3; ++d) {
      std::time_t when = std::time(nullptr) + d;
      std::tm local {};
      ::localtime_r(&when, &local);
      char stamp[32];
      // Has to match the form of the store's own names, local time included, or the sentinels
      // would stand in nobody's way.
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
      sentinels[scratch.path() / (std::string("progress.sqlite.unreadable-") + stamp)] = "keep me " + std::to_string(d);
    }
    for (const auto& [path, bytes] : sentinels) write_bytes(path, bytes);

    std::map<fs::path, std::string> bad_files;  // each bad file's bytes, by where it went
    // The second round breaks the file the first one left working, in the same folder, so its name
    // must avoid the first bad file as well as the sentinels.
    for (unsigned round = 1; round <= 2; ++round) {
      SCOPED_TRACE("bad file " + std::to_string(round));
      c.make(scratch.path(), round * 7919);
      // Taken before the store opens. Companions that are not there get no entry, and the check
      // further down uses that to know which ones must have moved.
      std::map<std::string, std::string> before;
      for (const char* name : {"progress.sqlite", "progress.sqlite-wal", "progress.sqlite-shm"})
        if (fs::exists(scratch.path() / name)) before[name] = read_bytes(scratch.path() / name);
      std::vector<fs::path> aside_before = set_aside(scratch.path());

      SqliteStore store(scratch.path());
      ProgressSnapshot read = store.load();
      EXPECT_TRUE(read.players.empty() && read.attempts.empty() && read.settings.empty());
      std::vector<std::string> notices = store.take_notices();
      ASSERT_EQ(notices.size(), 1u);
      std::vector<fs::path> aside_after = set_aside(scratch.path());
      ASSERT_EQ(aside_after.size(), aside_before.size() + 1);
      fs::path aside;
      // The new file is the one that was not in the list before; its name cannot be told in
      // advance.
      for (const fs::path& p : aside_after)
        if (std::find(aside_before.begin(), aside_before.end(), p) == aside_before.end()) aside = p;
      EXPECT_EQ(notices[0], progress::unreadable_notice(aside));
      // Checked apart from the line above, which would pass even if unreadable_notice() left the
      // file's name out.
      EXPECT_NE(notices[0].find(aside.filename().string()), std::string::npos);
      // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print kilobytes of binary
      // when it fails.
      EXPECT_TRUE(read_bytes(aside) == before["progress.sqlite"]) << "the bad file is kept as it was";
      for (const char* companion : {"-wal", "-shm"}) {
        std::string name = std::string("progress.sqlite") + companion;
        if (before.count(name)) {
          fs::path moved = aside;
          // += adds to the last part of the path, giving a name that ends in "-wal" beside the
          // file; / would look for something inside it.
          moved += companion;
          EXPECT_TRUE(read_bytes(moved) == before[name])
              << companion << " goes with it: " << read_bytes(moved).size() << " bytes of " << before[name].size();
        }
      }
      // Keyed by path, so a second bad file moved to the same name would leave one entry where two
      // are expected later.
      bad_files[aside] = before["progress.sqlite"];

      // The new file works, and is good after a reopen.
      EXPECT_TRUE(store.saving());
      store.add_player(player("budi", "Budi"));
      store.add_attempt(attempt("budi", 42));
      store.flush();
      EXPECT_TRUE(store.take_notices().empty()) << "one notice, once";
      EXPECT_EQ(Db(scratch.file()).one("SELECT score FROM attempts"), "42");
    }
    // After both rounds, so a name taken in either of them would show.
    for (const auto& [path, bytes] : sentinels) EXPECT_EQ(read_bytes(path), bytes) << path;
    ASSERT_EQ(bad_files.size(), 2u) << "the second bad file has a name of its own";
    for (const auto& [path, bytes] : bad_files) EXPECT_TRUE(read_bytes(path) == bytes) << path;
  }
}

TEST(MoveAside, NeverTakesANameInUse) {
  Scratch scratch;
  const std::time_t when = 1798939500;  // a fixed moment: the names are known
  std::tm local {};
  ::localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("progress.sqlite.unreadable-") + stamp;
  write_bytes(scratch.path() / base, "first");
  // The main file with -2 does not exist; just its log does. That alone must rule out -2, because
  // a file moved there would have an old log beside it that SQLite could take for its own.
  write_bytes(scratch.path() / (base + "-2-wal"), "a log of the second");  // its log's name is taken

  write_bytes(scratch.file(), "bad one");
  write_bytes(scratch.path() / "progress.sqlite-wal", "its log");
  std::optional<fs::path> moved = progress::move_aside(scratch.file(), when);
  ASSERT_TRUE(moved);
  // The bare name is taken, -2 is ruled out by its log, so -3 is the first that is free for the
  // file and its companions together.
  EXPECT_EQ(moved->filename().string(), base + "-3");
  EXPECT_EQ(read_bytes(*moved), "bad one");
  EXPECT_EQ(read_bytes(scratch.path() / (base + "-3-wal")), "its log");
  EXPECT_EQ(read_bytes(scratch.path() / base), "first");
  EXPECT_EQ(read_bytes(scratch.path() / (base + "-2-wal")), "a log of the second");
  EXPECT_FALSE(fs::exists(scratch.file()));
  EXPECT_FALSE(fs::exists(scratch.path() / "progress.sqlite-wal"));

  EXPECT_FALSE(progress::move_aside(scratch.file(), when)) << "nothing there, nothing moved";
}

// ---- a folder or disk that takes no writes ----------------------------------------------------

void plays_on_in_memory(SqliteStore& store) {
  // What a store that cannot write must still do, whatever the cause: say so once, begin empty,
  // and keep what it is given for as long as it lives.
  EXPECT_FALSE(store.saving());
  EXPECT_EQ(store.take_notices(), std::vector<std::string>{progress::kCannotSaveNotice});
  ProgressSnapshot read = store.load();
  EXPECT_TRUE(read.players.empty() && read.attempts.empty());
  store.add_player(player("ani", "Ani"));
  store.add_attempt(attempt("ani", 10));
  store.add_attempt(attempt("ani", 20));
  store.set_setting({"", "player"}, "ani");
  // Must return even though there is nowhere to write.
  store.flush();
  read = store.load();
  EXPECT_EQ(read.players.size(), 1u);
  ASSERT_EQ(read.attempts.size(), 2u);
  EXPECT_EQ(read.attempts[1].score, 20);
  // A variable of its own, because the preprocessor would take the comma inside the braces as the
  // end of a macro argument.
  const SettingKey last_player{"", "player"};
  EXPECT_EQ(read.settings[last_player], "ani");
  EXPECT_TRUE(store.take_notices().empty()) << "the notice comes once";
}

TEST(ProgressStore, AFolderItCannotWriteLeavesTheGameInMemory) {
  Scratch scratch;
  write_bytes(scratch.path() / "a-file", "not a folder");
  {
    SCOPED_TRACE("the folder's path runs through a file");
    // The folder cannot be made, as one part of its path is a plain file.
    SqliteStore store(scratch.path() / "a-file" / "dapur-nusantara");
    plays_on_in_memory(store);
    EXPECT_EQ(read_bytes(scratch.path() / "a-file"), "not a folder");
  }
  {
    SCOPED_TRACE("progress.sqlite is a folder");
    fs::path folder = scratch.path() / "with-a-folder";
    // Something inside the folder makes it plain if the store removed it, or moved it away, to
    // make room for its own file.
    fs::create_directories(folder / "progress.sqlite" / "inside");
    SqliteStore store(folder);
    plays_on_in_memory(store);
    EXPECT_TRUE(fs::is_directory(folder / "progress.sqlite" / "inside")) << "left as it was";
    // Exactly one entry: nothing was made beside the folder and nothing was set aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  {
    SCOPED_TRACE("no folder found at all");
    // No variable has a value, so no folder can be chosen. The factory must still hand back a
    // store the game can use, not a null pointer.
    auto store = progress::open_progress_store(progress::EnvLookup(
        [](const std::string&) -> std::optional<std::string> { return std::nullopt; }));
    auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
    ASSERT_NE(sqlite, nullptr);
    plays_on_in_memory(*sqlite);
  }
  // Root may write whatever the mode bits say, so the case would prove nothing there.
  if (::geteuid() != 0) {
    SCOPED_TRACE("a folder without the write bit");
    fs::path folder = scratch.path() / "locked";
    // The owner may list and enter the folder but not make files in it. The umask can take bits
    // away but never add the write bit.
    ASSERT_EQ(::mkdir(folder.c_str(), 0500), 0);
    SqliteStore store(folder);
    plays_on_in_memory(store);
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

// In a child whose files may not grow past a few kilobytes (RLIMIT_FSIZE, as
// a full disk): the games it could write are in the file, the rest in
// memory, and the file is still good.
TEST(ProgressStore, AFullDiskLeavesTheGameInMemory) {
  struct Case {
    const char* what;
    bool full_from_the_start;
  };
  for (const Case c : {Case{"full from the start", true}, Case{"full in the middle of play", false}}) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    constexpr int kGames = 60;
    // The limit and the ignored signal belong to a process, and a lowered hard limit cannot in
    // general be raised again. A child keeps both away from the tests that follow.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Going over the limit normally ends a process with SIGXFSZ. Ignoring the signal turns that
    // into a failed write, which is the way a full disk shows itself.
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      auto limit = [](rlim_t bytes) {
        struct rlimit r {bytes, bytes};
        return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
      };
      // Failures in the child cannot reach the parent's test result, so each check has its own
      // exit code, from 10 to 15, and 0 means all held.
      if (c.full_from_the_start && !limit(0)) ::_exit(10);
      int code = 0;
      {
        // The block closes the store before _exit, which runs no destructors. Closing with games
        // that cannot be written must work too.
        SqliteStore store(scratch.path());
        store.load();
        store.add_player(player("ani", "Ani"));
        // Brings the tables and the player into the file before its size is measured; the limit
        // has to strike among the games, not before them.
        store.flush();
        if (!c.full_from_the_start) {
          // The limit holds for each file by itself, so the bigger of the two decides. A biggest
          // file of 40000 bytes gives a limit of 64576, which leaves room for some games but not
          // for all 60.
          std::uintmax_t biggest = 0;
          for (const char* name : {"progress.sqlite", "progress.sqlite-wal"}) {
            std::error_code error;
            std::uintmax_t size = fs::file_size(scratch.path() / name, error);
            if (!error) biggest = std::max(biggest, size);
          }
          if (!limit(rlim_t(biggest + 24 * 1024))) ::_exit(11);
        }
        for (int i = 0; i < kGames; ++i) {
          store.add_attempt(attempt("ani", i));
          store.flush();
        }
        std::vector<std::string> notices = store.take_notices();
        ProgressSnapshot read = store.load();
        // One notice in all, although many flushes found no room.
        if (notices != std::vector<std::string>{progress::kCannotSaveNotice}) code = 12;
        else if (store.saving()) code = 13;
        else if (read.attempts.size() != kGames || read.players.size() != 1) code = 14;
        else
          for (int i = 0; i < kGames; ++i)
            if (read.attempts[std::size_t(i)].score != i) code = 15;
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status to read, so this comes before the check on the
    // code.
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed (signal " << WTERMSIG(status) << ")";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The parent was never limited, so this store can write, and whatever it finds is what the
    // child got into the file.
    SqliteStore store(scratch.path());
    ProgressSnapshot read = store.load();
    EXPECT_TRUE(store.take_notices().empty()) << "a file that filled up is not unreadable";
    EXPECT_TRUE(store.saving());
    if (c.full_from_the_start) {
      EXPECT_TRUE(read.attempts.empty());
    } else {
      EXPECT_GT(read.attempts.size(), 0u) << "the games before the disk filled up were written";
      // Guards the test itself: with all 60 games written, the limit would never have been met.
      EXPECT_LT(read.attempts.size(), std::size_t(kGames)) << "the disk never filled up: no test";
      // The games in the file are the first ones without a gap, so none was written after an
      // earlier one had failed.
      for (std::size_t n = 0; n < read.attempts.size(); ++n) EXPECT_EQ(read.attempts[n].score, int(n));
      EXPECT_EQ(integrity(scratch.file()), "ok");
    }
    std::printf("%s: %zu of %d games in the file\n", c.what, read.attempts.size(), kGames);
  }
}

// ---- two copies of the game on one file ------------------------------------------------------

TEST(ProgressStore, TwoGamesShareOneFile) {
  Scratch scratch;
  constexpr int kGames = 80;
  // Both start together, on a file that neither has made yet.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // Run by both processes, the child with "budi" and the parent with "ani". It returns a code
  // instead of using ASSERT, because the child can tell its result in no other way than its exit
  // status.
  auto play = [&](const std::string& who, int base) {
    char byte;
    // Waits for the starting signal. Each process takes one byte, so both go on at nearly the same
    // time and race to make the file.
    if (::read(go[0], &byte, 1) != 1) return 20;
    SqliteStore store(scratch.path());
    store.load();
    store.add_player(player(who, who));
    for (int i = 0; i < kGames; ++i) {
      store.add_attempt(attempt(who, base + i));
      // Written for i = 0, 3, 6 and so on up to 78, so the last value is kGames - 2, which is what
      // the parent looks for at the end.
      if (i % 3 == 0) store.set_setting({who, "round"}, std::to_string(i));
      // Both processes write this same key over and over, so either may turn out to be the last.
      store.set_setting({"", "player"}, who);
      store.flush();
    }
    if (!store.take_notices().empty()) return 21;
    if (!store.saving()) return 22;
    return 0;
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Forked before any store exists in this process, and ended with _exit so that the child does
  // not go on to run the parent's checks.
  if (child == 0) ::_exit(play("budi", 1000));
  // Two bytes, one for each process. The pipe holds them, so it does not matter whether the child
  // is already waiting.
  ASSERT_EQ(::write(go[1], "xx", 2), 2);
  EXPECT_EQ(play("ani", 0), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(go[0]);
  ::close(go[1]);

  SqliteStore store(scratch.path());
  ProgressSnapshot read = store.load();
  EXPECT_TRUE(store.take_notices().empty());
  ASSERT_EQ(read.players.size(), 2u);
  ASSERT_EQ(read.attempts.size(), std::size_t(2 * kGames));
  std::map<std::string, std::vector<int>> scores;
  // How the two processes take turns is not known, so the games are split by player; within one
  // player the order must be the order of play.
  for (const AttemptRecord& a : read.attempts) scores[a.player_id].push_back(a.score);
  for (int i = 0; i < kGames; ++i) {
    EXPECT_EQ(scores["ani"][std::size_t(i)], i);
    EXPECT_EQ(scores["budi"][std::size_t(i)], 1000 + i);
  }
  const SettingKey ani_round{"ani", "round"}, budi_round{"budi", "round"}, last_player{"", "player"};
  EXPECT_EQ(read.settings[ani_round], std::to_string(kGames - 2));
  EXPECT_EQ(read.settings[budi_round], std::to_string(kGames - 2));
  std::string last = read.settings[last_player];
  EXPECT_TRUE(last == "ani" || last == "budi") << last;
  EXPECT_EQ(integrity(scratch.file()), "ok");
}

TEST(ProgressStore, TwoStoresInOneProgramShareOneFile) {
  Scratch scratch;
  {
    SqliteStore first(scratch.path()), second(scratch.path());
    first.add_player(player("ani", "Ani"));
    second.add_player(player("budi", "Budi"));
    // Both players have to be in the file before the loop: the second store adds games for a
    // player it never added itself, and the file refuses a game whose player is missing.
    first.flush();
    second.flush();
    for (int i = 0; i < 30; ++i) {
      first.add_attempt(attempt("ani", i));
      second.add_attempt(attempt("budi", 100 + i));
      second.add_attempt(attempt("ani", 200 + i));  // a player the other one made
    }
    EXPECT_TRUE(first.take_notices().empty());
    EXPECT_TRUE(second.take_notices().empty());
  }
  SqliteStore again(scratch.path());
  // Three games in each of 30 rounds. None was flushed, so all that were still waiting had to be
  // written when the two stores closed.
  EXPECT_EQ(again.load().attempts.size(), 90u);
  EXPECT_TRUE(again.take_notices().empty());
  EXPECT_EQ(integrity(scratch.file()), "ok");
}

// ---- the schema ---------------------------------------------------------------------------------

// A file as the first version of the game wrote it (schema version 1, kept
// here as it was), brought up to date on open.
TEST(ProgressStore, AVersion1FileIsMigrated) {
  Scratch scratch;
  {
    // Opened with SQLite directly, because the file must be made here and Db does not make files.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.file().c_str(), &db), SQLITE_OK);
    const char* version1 = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE players(id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, picture TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE attempts(id INTEGER PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),
  snack TEXT NOT NULL, game TEXT NOT NULL CHECK (game IN ('quiz', 'kitchen')),
  outcome TEXT NOT NULL CHECK (outcome IN ('won', 'timed_out', 'left')), score INTEGER NOT NULL,
  stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3), wrong_taps INTEGER NOT NULL,
  seconds_left INTEGER NOT NULL, started_at INTEGER NOT NULL, ended_at INTEGER NOT NULL);
CREATE INDEX attempts_by_player ON attempts(player_id);
CREATE TABLE settings(player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY (player_id, key));
INSERT INTO players VALUES ('p1', 'Sari', 'ikan', 1798761600000);
INSERT INTO attempts VALUES (1, 'p1', 'getuk', 'kitchen', 'won', 70, 2, 1, 12, 10, 20);
INSERT INTO attempts VALUES (2, 'p1', 'getuk', 'kitchen', 'timed_out', 90, 3, 0, 0, 30, 40);
INSERT INTO settings VALUES ('', 'player', 'p1');
PRAGMA user_version = 1;
)sql";
    ASSERT_EQ(sqlite3_exec(db, version1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the store opens the file, so the store meets it as a finished game would have
    // left it.
    sqlite3_close(db);
  }
  {
    SqliteStore store(scratch.path());
    ProgressSnapshot read = store.load();
    EXPECT_TRUE(store.take_notices().empty());
    // The rows must come through the change of schema with the same values and in the same order.
    EXPECT_EQ(describe(read),
              "player p1 [Sari] ikan 1798761600000\n"
              "attempt p1 getuk kitchen won score=70 stars=2 wrong=1 left=12 10-20\n"
              "attempt p1 getuk kitchen timed_out score=90 stars=3 wrong=0 left=0 30-40\n"
              "setting [] player=p1\n");
    // The migrated file must take new games as well. This one is written when the block closes the
    // store, and is the third of the three tries counted below.
    store.add_attempt(attempt("p1", 80, Outcome::Won, 1, "getuk", GameKind::Kitchen));
  }
  Db db(scratch.file());
  EXPECT_EQ(db.one("PRAGMA user_version"), std::to_string(progress::schema_version()));
  EXPECT_EQ(db.one("SELECT count(*) FROM attempts"), "3");
  // The game with 90 points ran out of time, so the best score is the 80 just added. The stars
  // come from the won games with 2 and 1, giving 2, while tries counts all three.
  EXPECT_EQ(db.one("SELECT best_score, best_stars, tries FROM best WHERE player_id = 'p1'"), "80|2|3");
  EXPECT_EQ(integrity(scratch.file()), "ok");
}

TEST(ProgressStore, BestCountsWonGamesOnly) {
  Scratch scratch;
  {
    SqliteStore store(scratch.path());
    store.add_player(player("ani", "Ani"));
    store.add_player(player("budi", "Budi"));
    // Ani's quiz has its best score and its most stars in different won games, 80 points with 2
    // stars and 60 points with 3, so each must be found by itself.
    AttemptRecord games[] = {
        attempt("ani", 80, Outcome::Won, 2, "klepon", GameKind::Quiz),
        attempt("ani", 95, Outcome::TimedOut, 3, "klepon", GameKind::Quiz),  // higher, but not won
        attempt("ani", 60, Outcome::Won, 3, "klepon", GameKind::Quiz),
        attempt("ani", 99, Outcome::Left, 0, "klepon", GameKind::Kitchen),
        attempt("budi", 40, Outcome::Won, 1, "klepon", GameKind::Quiz),
    };
    for (AttemptRecord& g : games) store.add_attempt(g);
  }
  Db db(scratch.file());
  // For Ani's quiz that gives 80 and 3 stars out of three tries. The last end is that of the 95
  // point game, because attempt() sets later times for higher scores. Her one kitchen game was
  // left, so there is no best, yet it counts as a try.
  EXPECT_EQ(db.rows("SELECT player_id, snack, game, best_score, best_stars, tries, last_ended_at FROM best "
                    "ORDER BY player_id, game"),
            (std::vector<std::string>{
                "ani|klepon|kitchen|NULL|NULL|1|" + std::to_string(attempt("", 99).ended_at),
                "ani|klepon|quiz|80|3|3|" + std::to_string(attempt("", 95).ended_at),
                "budi|klepon|quiz|40|1|1|" + std::to_string(attempt("", 40).ended_at),
            }));
  // The journal mode is kept in the file, so a new connection reports the one the store chose.
  EXPECT_EQ(db.one("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.one("PRAGMA foreign_key_check"), "");
}

}  // namespace
