// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of a class's shared record that need no server: every game's
// own id through each store, the setting that names the server, a password
// never shown, and a game thread that never waits for a server that does
// not answer. (tests/class_database_test.py plays two computers against a
// real one.)
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <string>

#include "progress/journal_store.h"
#include "progress/postgres_store.h"
#include "progress/sqlite_store.h"
#include "shell/progress.h"
#include "tests/scratch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Scratch : test_support::Scratch {
  Scratch() : test_support::Scratch("dapur-class") {}
};

shell::FinishedGame won_kitchen(const char* snack) {
  return {snack, shell::GameKind::Kitchen, shell::Outcome::Won, 90, 0, 40, 60};
}

TEST(AttemptIds, TheBookGivesEveryGameAnIdOfItsOwn) {
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  for (int i = 0; i < 50; ++i) book.record(won_kitchen("bolu"));
  std::set<std::string> ids;
  for (const shell::AttemptRecord& a : store.load().attempts) {
    EXPECT_TRUE(std::regex_match(a.id, std::regex("[0-9a-f]{32}"))) << a.id;
    ids.insert(a.id);
  }
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_NE(ids.count(book.current().id), 1u);  // not the player's id either
}

TEST(AttemptIds, TheSqliteFileKeepsThemAndGivesOldGamesOne) {
  Scratch scratch;
  // A file of the version before games had ids, with one game in it.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((scratch.path() / progress::kFileName).c_str(), &db), SQLITE_OK);
    const char* old = R"sql(
CREATE TABLE players(id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, picture TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE attempts(id INTEGER PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id), snack TEXT NOT NULL,
  game TEXT NOT NULL, outcome TEXT NOT NULL, score INTEGER NOT NULL, stars INTEGER NOT NULL, wrong_taps INTEGER NOT NULL,
  seconds_left INTEGER NOT NULL, started_at INTEGER NOT NULL, ended_at INTEGER NOT NULL);
CREATE INDEX attempts_by_game ON attempts(player_id, snack, game);
CREATE TABLE settings(player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (player_id, key));
INSERT INTO players VALUES ('p1', 'Siti', 'pemain_kucing', 1);
INSERT INTO attempts VALUES (1, 'p1', 'bolu', 'quiz', 'won', 80, 2, 1, 30, 1000, 2000);
INSERT INTO attempts VALUES (2, 'p1', 'lupis', 'quiz', 'left', 0, 0, 0, 0, 3000, 4000);
PRAGMA user_version = 2;
)sql";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::string added;
  std::vector<std::string> old_ids;
  {
    progress::SqliteStore store(scratch.path());
    ASSERT_TRUE(store.saving());
    shell::ProgressSnapshot read = store.load();
    ASSERT_EQ(read.attempts.size(), 2u);
    for (const auto& a : read.attempts) {
      EXPECT_TRUE(std::regex_match(a.id, std::regex("[0-9a-f]{32}"))) << a.id;
      old_ids.push_back(a.id);
    }
    EXPECT_NE(old_ids[0], old_ids[1]);
    shell::AttemptRecord a = read.attempts[0];
    a.id = added = shell::new_random_id();
    store.add_attempt(a);
    // The same game again (a resend) is kept once.
    store.add_attempt(a);
    store.flush();
  }
  progress::SqliteStore again(scratch.path());
  std::vector<std::string> ids;
  for (const auto& a : again.load().attempts) ids.push_back(a.id);
  EXPECT_EQ(ids, (std::vector<std::string>{old_ids[0], old_ids[1], added}));
}

TEST(AttemptIds, TheJournalCarriesThemAndStillReadsRecordsWithout) {
  shell::PlayerCard p{"p1", "Siti", "pemain_kucing", 1};
  shell::AttemptRecord a{"p1", "bolu", shell::GameKind::Kitchen, shell::Outcome::Won, 90, 3, 0, 40, 10, 20,
                         "0123456789abcdef0123456789abcdef"};
  progress::Replayed r = progress::replay({progress::player_record(p), progress::attempt_record(a),
                                           "attempt\t1\tp1\tlupis\tquiz\twon\t70\t1\t2\t5\t30\t40"});
  EXPECT_EQ(r.unreadable, 0);
  ASSERT_EQ(r.snapshot.attempts.size(), 2u);
  EXPECT_EQ(r.snapshot.attempts[0].id, a.id);
  EXPECT_EQ(r.snapshot.attempts[0].score, 90);
  EXPECT_EQ(r.snapshot.attempts[1].snack, "lupis");
  EXPECT_EQ(r.snapshot.attempts[1].id, "");
  // A record of version 2 without its id is damaged.
  progress::Replayed broken = progress::replay(
      {progress::player_record(p), "attempt\t2\tp1\tlupis\tquiz\twon\t70\t1\t2\t5\t30\t40"});
  EXPECT_EQ(broken.unreadable, 1);
}

TEST(ClassSetting, TheEnvironmentFirstThenTheSystemFile) {
  Scratch scratch;
  const fs::path file = scratch.path() / "database";
  auto env_of = [](std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  };
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> file_text;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{{"DAPUR_DATABASE", ""}}, std::nullopt, std::nullopt},
      {{{"DAPUR_DATABASE", "  host=a dbname=b  "}}, "host=file", "host=a dbname=b"},
      {{{"DAPUR_DATABASE", " "}}, "host=file dbname=kelas\nsecond line\n", "host=file dbname=kelas"},
      {{}, "\n", std::nullopt},
      {{}, "# host=commented\n", std::nullopt},
  };
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.file_text) std::ofstream(file) << *c.file_text;
    EXPECT_EQ(progress::database_setting(env_of(c.env), file), c.want) << (c.file_text ? *c.file_text : "(no file)");
  }
}

TEST(ClassSetting, APasswordIsNeverShown) {
  const std::pair<std::string, std::string> cases[] = {
      {"host=h dbname=d user=u password=rahasia1", "rahasia1"},
      {"host=h password = 'ra has\\'ia2' dbname=d", "ra has"},
      {"postgresql://u:rahasia3@h/d?sslmode=verify-full", "rahasia3"},
      {"postgresql://u@h/d?password=rahasia4", "rahasia4"},
      {"host=h password=rahasia5 dbname='broken", "rahasia5"},  // libpq cannot parse it
  };
  for (const auto& [conninfo, secret] : cases) {
    const std::string shown = progress::redacted(conninfo);
    EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    EXPECT_NE(shown.find("h"), std::string::npos);
  }
  EXPECT_EQ(progress::redacted("host=h dbname=d user=u"), "host=h dbname=d user=u");
  // Nor in the notices of a store whose server is not there.
  Scratch scratch;
  progress::PostgresStore::Options quick;
  quick.connect_timeout = std::chrono::milliseconds(500);
  quick.send = false;
  progress::PostgresStore store("host=" + scratch.path().string() + " dbname=d user=u password=rahasia6",
                                scratch.path(), quick);
  std::string said;
  for (const std::string& n : store.take_notices()) said += n + "\n";
  EXPECT_EQ(said.find("rahasia6"), std::string::npos) << said;
  EXPECT_NE(said.find("pgpass"), std::string::npos) << said;
  EXPECT_EQ(store.scope(), shell::Scope::ThisComputer);
}

// A server that takes the connection and never says a word: the slowest
// kind of trouble.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) return;
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(ClassStore, TheGameNeverWaitsForAServerThatDoesNotAnswer) {
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  Scratch scratch;
  progress::PostgresStore::Options options;
  options.connect_timeout = std::chrono::milliseconds(1000);
  options.retry = std::chrono::milliseconds(50);
  const auto opening = Clock::now();
  auto store = std::make_unique<progress::PostgresStore>(
      "host=127.0.0.1 port=" + std::to_string(silent.port()) + " dbname=kelas user=dapur_game sslmode=disable",
      scratch.path(), options);
  // Opening waits for the server at most its timeout (on a thread of its own in the game).
  EXPECT_LT(Clock::now() - opening, std::chrono::milliseconds(3000));
  EXPECT_EQ(store->scope(), shell::Scope::ThisComputer);
  shell::ProgressBook book(*store);
  // Every call the game makes on its frames, while the sender is stuck
  // connecting: each well within a frame.
  auto slowest = Clock::duration::zero();
  for (int i = 0; i < 40; ++i) {
    const auto began = Clock::now();
    book.record(won_kitchen(i % 2 ? "bolu" : "lupis"));
    book.set_setting("muted", i % 2 ? "1" : "0");
    (void)book.attempts(book.current().id);
    (void)store->take_notices();
    slowest = std::max(slowest, Clock::now() - began);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_LT(slowest, std::chrono::milliseconds(16));
  EXPECT_EQ(book.attempts(book.current().id).size(), 40u);
  EXPECT_FALSE(store->delivered(std::chrono::milliseconds(100)));
  store.reset();
  // All of it is in this computer's file, for the server later.
  progress::SqliteStore local(scratch.path());
  EXPECT_EQ(local.load().attempts.size(), 40u);
}

}  // namespace
