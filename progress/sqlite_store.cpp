// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/sqlite_store.h"

#include "shell/language.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <iterator>
#include <span>
#include <utility>

namespace progress {

namespace {

// The schema, one step per version: step N brings a file from version N to
// N + 1. A step once released is never changed; a new version adds a step.
constexpr const char* kMigrations[] = {
    // 1: the players, their finished games and the settings.
    R"sql(
CREATE TABLE players(
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  picture TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE attempts(
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  snack TEXT NOT NULL,
  game TEXT NOT NULL CHECK (game IN ('quiz', 'kitchen')),
  outcome TEXT NOT NULL CHECK (outcome IN ('won', 'timed_out', 'left')),
  score INTEGER NOT NULL,
  stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3),
  wrong_taps INTEGER NOT NULL,
  seconds_left INTEGER NOT NULL,
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL
);
CREATE INDEX attempts_by_player ON attempts(player_id);
CREATE TABLE settings(
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (player_id, key)
);
)sql",
    // 2: the grown-ups' results: per player, snack and game the best score
    // and stars of the won games, how many were played, and when last.
    R"sql(
DROP INDEX attempts_by_player;
CREATE INDEX attempts_by_game ON attempts(player_id, snack, game);
CREATE VIEW best AS
SELECT player_id, snack, game,
       MAX(CASE WHEN outcome = 'won' THEN score END) AS best_score,
       MAX(CASE WHEN outcome = 'won' THEN stars END) AS best_stars,
       COUNT(*) AS tries,
       MAX(ended_at) AS last_ended_at
FROM attempts
GROUP BY player_id, snack, game;
)sql",
    // 3: each finished game's own id (shell::AttemptRecord::id), so that a
    // game sent again to a class's server is kept there once. Games stored
    // before it get one now, of the same form.
    R"sql(
ALTER TABLE attempts ADD COLUMN uid TEXT;
UPDATE attempts SET uid = lower(hex(randomblob(16))) WHERE uid IS NULL;
CREATE UNIQUE INDEX attempts_by_uid ON attempts(uid);
)sql",
};
constexpr int kSchemaVersion = int(std::size(kMigrations));

// Long enough for another copy of the game to finish any write it makes.
constexpr int kBusyTimeoutMs = 5000;

bool unreadable_code(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The first column of the first row of a query that gives one.
int query_int(sqlite3* db, const char* sql, int& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      out = sqlite3_column_int(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_ERROR;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

int quick_check(sqlite3* db, bool& ok) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  ok = false;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Every step the file lacks in one transaction, the version read inside
// it: two copies of the game opening one old file at once migrate it once,
// and a new file is made with one commit (one sync of the log), not one for
// each step. A step that fails leaves the file as it was.
int migrate(sqlite3* db) {
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  int version = 0;
  rc = query_int(db, "PRAGMA user_version", version);
  // A newer game made it newer while this one was opening it.
  if (rc == SQLITE_OK && version > kSchemaVersion) rc = SQLITE_ERROR;
  for (; rc == SQLITE_OK && version < kSchemaVersion; ++version) {
    rc = exec(db, kMigrations[version]);
    if (rc == SQLITE_OK) {
      // The version is this build's own number, not data.
      std::string set_version = "PRAGMA user_version = " + std::to_string(version + 1);
      rc = exec(db, set_version.c_str());
    }
  }
  if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return rc;
}

std::string column_text(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  int bytes = sqlite3_column_bytes(stmt, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), std::size_t(bytes));
}

int bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Runs a query and hands each row to `row`.
template <typename Row>
int each_row(sqlite3* db, const char* sql, Row row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK) {
    int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
      row(stmt);
    } else {
      rc = step == SQLITE_DONE ? SQLITE_OK : step;
      break;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// The whole record, as made (players) and as ended (attempts).
int read_all(sqlite3* db, shell::ProgressSnapshot& out) {
  shell::ProgressSnapshot read;
  int rc = each_row(db, "SELECT id, name, picture, created_at FROM players ORDER BY rowid", [&](sqlite3_stmt* s) {
    read.players.push_back(
        shell::PlayerCard{column_text(s, 0), column_text(s, 1), column_text(s, 2), sqlite3_column_int64(s, 3)});
  });
  if (rc == SQLITE_OK)
    rc = each_row(db,
                  "SELECT player_id, snack, game, outcome, score, stars, wrong_taps, seconds_left, started_at, "
                  "ended_at, uid FROM attempts ORDER BY id",
                  [&](sqlite3_stmt* s) {
                    auto game = shell::game_kind_from_name(column_text(s, 2));
                    auto outcome = shell::outcome_from_name(column_text(s, 3));
                    if (!game || !outcome) return;
                    shell::AttemptRecord a;
                    a.player_id = column_text(s, 0);
                    a.snack = column_text(s, 1);
                    a.game = *game;
                    a.outcome = *outcome;
                    a.score = sqlite3_column_int(s, 4);
                    a.stars = sqlite3_column_int(s, 5);
                    a.wrong_taps = sqlite3_column_int(s, 6);
                    a.seconds_left = sqlite3_column_int(s, 7);
                    a.started_at = sqlite3_column_int64(s, 8);
                    a.ended_at = sqlite3_column_int64(s, 9);
                    a.id = column_text(s, 10);
                    read.attempts.push_back(std::move(a));
                  });
  if (rc == SQLITE_OK)
    rc = each_row(db, "SELECT player_id, key, value FROM settings", [&](sqlite3_stmt* s) {
      read.settings[shell::SettingKey{column_text(s, 0), column_text(s, 1)}] = column_text(s, 2);
    });
  if (rc == SQLITE_OK) out = std::move(read);
  return rc;
}

// rename() that never replaces what is at `to`.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link fails on a taken name.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
  if (errno == EEXIST) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool exists_no_follow(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Whether SQLite may open the file at all: it is missing or empty (a new
// record), or starts as a database does. Anything else is set aside without
// SQLite touching it, for SQLite would take a log beside it for its own
// (and delete it on close).
bool may_be_a_database(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // missing, or not ours to read: SQLite says which
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[sizeof kMagic];
  std::size_t got = 0;
  bool unreadable = false;
  while (got < sizeof head) {
    ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) unreadable = true;  // a folder, say: not for moving aside
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  if (unreadable || got == 0) return true;
  return got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0;
}

std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path out = path;
  out += suffix;
  return out;
}

}  // namespace

int schema_version() { return kSchemaVersion; }

// The sentence and the file each on a line of their own: the title
// translates the sentence alone.
std::string unreadable_notice(const std::filesystem::path& aside) {
  return std::string(shell::N_("Catatan permainan yang lama tidak bisa dibaca, jadi permainan mulai dari awal. "
                               "File lamanya disimpan sebagai:")) +
         "\n" + aside.string();
}

std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file, std::time_t when) {
  std::tm local {};
  if (!::localtime_r(&when, &local)) return std::nullopt;
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) return std::nullopt;
  const std::string base = file.filename().string() + ".unreadable-" + stamp;
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path target = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    bool taken = exists_no_follow(target);
    for (const char* suffix : kCompanions) taken = taken || exists_no_follow(with_suffix(target, suffix));
    if (taken) continue;
    if (!rename_no_replace(file, target)) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    // The journal of a file belongs to it: left behind, a new file of the
    // same name would take it for its own.
    for (const char* suffix : kCompanions) {
      std::filesystem::path companion = with_suffix(file, suffix);
      if (exists_no_follow(companion) && !rename_no_replace(companion, with_suffix(target, suffix)))
        return std::nullopt;
    }
    return target;
  }
  return std::nullopt;
}

// The writer thread opens the file too, so that the caller goes on with
// its own start meanwhile; whatever asks the store anything waits for the
// opening to end (wait_open).
SqliteStore::SqliteStore(const std::filesystem::path& folder) {
  try {
    writer_ = std::thread([this, folder] {
      open_guarded(folder);
      if (saving()) write_loop();
    });
  } catch (...) {
    // No thread: the file is read here, and changes stay in memory.
    open_guarded(folder);
    close_db();
    cannot_save(true);
  }
}

void SqliteStore::open_guarded(const std::filesystem::path& folder) {
  try {
    open(folder);
  } catch (...) {
    close_db();
    cannot_save(true);
  }
  {
    std::lock_guard lock(mutex_);
    opened_ = true;
  }
  opened_cv_.notify_all();
}

std::unique_lock<std::mutex> SqliteStore::wait_open() const {
  std::unique_lock lock(mutex_);
  opened_cv_.wait(lock, [this] { return opened_; });
  return lock;
}

const std::filesystem::path& SqliteStore::file() const {
  wait_open();
  return file_;
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();  // the writer empties the queue first
  close_db();
}

void SqliteStore::open(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || !make_data_folder(folder, error)) {
    cannot_save(true);
    return;
  }
  file_ = folder / kFileName;
  shell::ProgressSnapshot read;
  Opened opened = open_waiting(read);
  if (opened == Opened::Unreadable) {
    close_db();
    read = {};
    std::optional<std::filesystem::path> aside = move_aside(file_, std::time(nullptr));
    // Never start a new file over one that is still there.
    if (!aside) {
      cannot_save(true);
      return;
    }
    notice(unreadable_notice(*aside));
    opened = open_waiting(read);
    if (opened == Opened::Unreadable) read = {};
  }
  kept_ = std::move(read);
  if (opened != Opened::Ok) {
    close_db();
    cannot_save(true);
    return;
  }
  saving_ = true;
}

// Another copy of the game that is making or converting the file holds it
// for a moment, and some of SQLite's steps (turning a new file to WAL) say
// "busy" at once rather than wait: those are tried again for as long as a
// write would wait.
SqliteStore::Opened SqliteStore::open_waiting(shell::ProgressSnapshot& read) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    Opened opened = try_open(read);
    if (opened != Opened::CannotWrite || (open_rc_ & 0xff) != SQLITE_BUSY ||
        std::chrono::steady_clock::now() > until)
      return opened;
    close_db();
    read = {};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

SqliteStore::Opened SqliteStore::try_open(shell::ProgressSnapshot& read) {
  open_rc_ = SQLITE_OK;
  auto failed = [this](int rc) {
    open_rc_ = rc;
    return unreadable_code(rc) ? Opened::Unreadable : Opened::CannotWrite;
  };
  if (!may_be_a_database(file_)) return Opened::Unreadable;
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file has passed its checks, closing it leaves its log as it
  // is (no checkpoint into a damaged file, no log deleted).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  int version = 0;
  if ((rc = query_int(db_, "PRAGMA user_version", version)) != SQLITE_OK) return failed(rc);
  if (version > kSchemaVersion) return Opened::Unreadable;
  bool intact = false;
  if ((rc = quick_check(db_, intact)) != SQLITE_OK) return failed(rc);
  if (!intact) return Opened::Unreadable;

  // A file this build may read but not write: what it holds, for this run.
  auto read_only = [&](int why) {
    open_rc_ = why;
    if (unreadable_code(why)) return Opened::Unreadable;
    int now = 0;
    if (query_int(db_, "PRAGMA user_version", now) == SQLITE_OK && now == kSchemaVersion) {
      int rc = read_all(db_, read);
      if (unreadable_code(rc)) return Opened::Unreadable;
    }
    return Opened::CannotWrite;
  };
  if (sqlite3_db_readonly(db_, "main") == 1) return read_only(SQLITE_READONLY);
  // WAL: a reader never waits for the writer, and a commit is one append.
  // synchronous=FULL syncs the log at every commit, so a finished game
  // survives a power cut too (a flat battery right after the game); the
  // game writes a few rows a minute, on the writer thread.
  if ((rc = exec(db_, "PRAGMA journal_mode = WAL")) != SQLITE_OK) return read_only(rc);
  if ((rc = exec(db_, "PRAGMA synchronous = FULL")) != SQLITE_OK) return read_only(rc);
  if ((rc = exec(db_, "PRAGMA foreign_keys = ON")) != SQLITE_OK) return read_only(rc);
  if ((rc = migrate(db_)) != SQLITE_OK) return read_only(rc);

  auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  };
  if ((rc = prepare("INSERT INTO players(id, name, picture, created_at) VALUES (?1, ?2, ?3, ?4)",
                    &insert_player_)) != SQLITE_OK ||
      (rc = prepare("INSERT INTO attempts(player_id, snack, game, outcome, score, stars, wrong_taps, seconds_left, "
                    "started_at, ended_at, uid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
                    "ON CONFLICT(uid) DO NOTHING",
                    &insert_attempt_)) != SQLITE_OK ||
      (rc = prepare("INSERT INTO settings(player_id, key, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value",
                    &upsert_setting_)) != SQLITE_OK)
    return failed(rc);
  if ((rc = read_all(db_, read)) != SQLITE_OK) return failed(rc);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return Opened::Ok;
}

void SqliteStore::close_db() {
  for (sqlite3_stmt** stmt : {&insert_player_, &insert_attempt_, &upsert_setting_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  // The last connection to close checkpoints the log into the file.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqliteStore::cannot_save(bool stop) {
  std::lock_guard lock(mutex_);
  if (stop) saving_ = false;
  if (told_cannot_save_) return;
  told_cannot_save_ = true;
  try {
    notices_.push_back(kCannotSaveNotice);
  } catch (...) {
  }
}

void SqliteStore::notice(std::string text) {
  std::lock_guard lock(mutex_);
  try {
    notices_.push_back(std::move(text));
  } catch (...) {
  }
}

void SqliteStore::enqueue(Change change) {
  try {
    std::unique_lock lock = wait_open();
    // In memory first: whatever becomes of the write, this run has it.
    if (auto* player = std::get_if<shell::PlayerCard>(&change)) {
      bool known = false;
      for (const shell::PlayerCard& p : kept_.players) known = known || p.id == player->id;
      if (!known) kept_.players.push_back(*player);
    } else if (auto* attempt = std::get_if<shell::AttemptRecord>(&change)) {
      // Every game in the file has an id of its own (the book makes them).
      if (attempt->id.empty()) attempt->id = shell::new_random_id();
      kept_.attempts.push_back(*attempt);
    } else if (auto* setting = std::get_if<SettingChange>(&change)) {
      kept_.settings[setting->key] = setting->value;
    } else if (auto* forget = std::get_if<Forget>(&change)) {
      const std::string& id = forget->player_id;
      std::erase_if(kept_.attempts, [&](const shell::AttemptRecord& a) { return a.player_id == id; });
      if (forget->player) {
        std::erase_if(kept_.players, [&](const shell::PlayerCard& p) { return p.id == id; });
        std::erase_if(kept_.settings, [&](const auto& s) { return s.first.player_id == id; });
      }
    }
    if (!saving_) return;
    queue_.push_back(std::move(change));
    ++enqueued_;
  } catch (...) {
    return;
  }
  wake_.notify_one();
}

void SqliteStore::write_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything written
    std::vector<Change> batch;
    try {
      batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    } catch (...) {
      batch.clear();  // no memory for a batch: the changes stay in kept_
    }
    std::uint64_t taken = queue_.size();
    queue_.clear();
    bool saving = saving_;
    lock.unlock();
    if (saving && !batch.empty() && !write_batch(batch)) {
      close_db();
      cannot_save(true);
    }
    lock.lock();
    finished_ += taken;
    done_.notify_all();
  }
}

bool SqliteStore::write_batch(const std::vector<Change>& batch) {
  if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
  bool refused = false;
  for (const Change& change : batch) {
    int rc = write_one(change);
    if (rc == SQLITE_OK) continue;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) {
      // This one row does not fit the record (a player's id twice, an
      // attempt of a player never added): the others are still written.
      refused = true;
      continue;
    }
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return false;
  }
  if (exec(db_, "COMMIT") != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return false;
  }
  // What was refused stays in memory for this run, and the grown-up hears so.
  if (refused) cannot_save(false);
  return true;
}

int SqliteStore::write_one(const Change& change) {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  if (auto* p = std::get_if<shell::PlayerCard>(&change)) {
    stmt = insert_player_;
    sqlite3_reset(stmt);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 1, p->id);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 2, p->name);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 3, p->picture);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 4, p->created_at);
  } else if (auto* a = std::get_if<shell::AttemptRecord>(&change)) {
    stmt = insert_attempt_;
    sqlite3_reset(stmt);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 1, a->player_id);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 2, a->snack);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt, 3, shell::game_kind_name(a->game), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt, 4, shell::outcome_name(a->outcome), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 5, a->score);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 6, a->stars);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 7, a->wrong_taps);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 8, a->seconds_left);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 9, a->started_at);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 10, a->ended_at);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 11, a->id);
  } else if (auto* s = std::get_if<SettingChange>(&change)) {
    stmt = upsert_setting_;
    sqlite3_reset(stmt);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 1, s->key.player_id);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 2, s->key.key);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 3, s->value);
  } else if (auto* f = std::get_if<Forget>(&change)) {
    return forget(*f);
  }
  if (!stmt) return SQLITE_MISUSE;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

// Inside the batch's transaction: all of it is gone, or none.
int SqliteStore::forget(const Forget& f) {
  const char* const kGames[] = {"DELETE FROM attempts WHERE player_id = ?1"};
  const char* const kPlayer[] = {"DELETE FROM attempts WHERE player_id = ?1", "DELETE FROM settings WHERE player_id = ?1",
                                 "DELETE FROM players WHERE id = ?1"};
  const std::span<const char* const> steps = f.player ? std::span<const char* const>(kPlayer) : kGames;
  for (const char* sql : steps) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bind_text(stmt, 1, f.player_id);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  }
  return SQLITE_OK;
}

shell::ProgressSnapshot SqliteStore::load() {
  try {
    std::unique_lock lock = wait_open();
    return kept_;
  } catch (...) {
    return {};
  }
}

void SqliteStore::add_player(const shell::PlayerCard& player) {
  try {
    enqueue(player);
  } catch (...) {
  }
}

void SqliteStore::add_attempt(const shell::AttemptRecord& attempt) {
  try {
    enqueue(attempt);
  } catch (...) {
  }
}

void SqliteStore::set_setting(const shell::SettingKey& key, const std::string& value) {
  try {
    enqueue(SettingChange{key, value});
  } catch (...) {
  }
}

void SqliteStore::clear_attempts(const std::string& player_id) {
  try {
    enqueue(Forget{player_id, false});
  } catch (...) {
  }
}

void SqliteStore::remove_player(const std::string& player_id) {
  try {
    enqueue(Forget{player_id, true});
  } catch (...) {
  }
}

std::vector<shell::AttemptRecord> SqliteStore::attempts(const std::string& player_id) {
  try {
    std::unique_lock lock = wait_open();
    std::vector<shell::AttemptRecord> out;
    for (const shell::AttemptRecord& a : kept_.attempts)
      if (a.player_id == player_id) out.push_back(a);
    return out;
  } catch (...) {
    return {};
  }
}

void SqliteStore::flush() {
  std::unique_lock lock = wait_open();
  std::uint64_t target = enqueued_;
  done_.wait(lock, [&] { return finished_ >= target; });
}

std::vector<std::string> SqliteStore::take_notices() {
  std::unique_lock lock = wait_open();
  std::vector<std::string> out;
  out.swap(notices_);
  return out;
}

std::int64_t SqliteStore::now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool SqliteStore::saving() const {
  std::unique_lock lock = wait_open();
  return saving_;
}

std::unique_ptr<shell::ProgressStore> open_progress_store(const std::filesystem::path& folder) {
  return std::make_unique<SqliteStore>(folder);
}

std::unique_ptr<shell::ProgressStore> open_progress_store(const EnvLookup& env) {
  std::optional<std::filesystem::path> folder;
  try {
    folder = data_folder(env);
  } catch (...) {
  }
  return std::make_unique<SqliteStore>(folder.value_or(std::filesystem::path()));
}

}  // namespace progress
