// SPDX-License-Identifier: GPL-3.0-or-later
// The progress record in a SQLite file (progress.sqlite in the data folder,
// progress/data_folder.h). The children's finished games are what this
// guards most: each is committed within moments of its add_attempt, on a
// writer thread of the store's own, and nothing the store meets (a file that
// is not a database, a full disk, a folder it may not write) throws,
// crashes, or loses what was played in this run.
//
// - A file it cannot read (not a database, damaged, or made by a newer
//   version of the game) is moved aside, never overwritten, and the store
//   starts a new one: progress.sqlite.unreadable-YYYYMMDD-HHMMSS, with -2,
//   -3 ... when that name is taken, and its -wal and -shm files with it.
// - A folder or file it cannot write: the store keeps the record in memory
//   for this run (load() returns it, with every change made since).
// Each says so once, in a notice for a grown-up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "progress/data_folder.h"
#include "progress/notices.h"
#include "shell/progress.h"

struct sqlite3;
struct sqlite3_stmt;

namespace progress {

// The schema version this build writes (PRAGMA user_version); a file with a
// newer one is set aside as unreadable.
int schema_version();

// The notice for a file that was set aside; `aside` is where it went.
std::string unreadable_notice(const std::filesystem::path& aside);

// Renames `file` to FILE.unreadable-YYYYMMDD-HHMMSS (local time of `when`)
// in its folder, adding -2, -3 ... until the name is free: no file is ever
// replaced. FILE-wal, FILE-shm and FILE-journal, where present, follow it
// (NEW-wal, ...). The new path, or nullopt when the file could not be moved.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file, std::time_t when);

class SqliteStore : public shell::ProgressStore {
 public:
  // Opens (or makes) `folder`/progress.sqlite, checks it and brings its
  // schema up to date, on the store's writer thread: the constructor returns
  // at once, and every call that reads or changes the record waits for the
  // opening to end. An empty folder means none could be found: the store is
  // in memory from the start. Never throws.
  explicit SqliteStore(const std::filesystem::path& folder);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  shell::ProgressSnapshot load() override;
  void add_player(const shell::PlayerCard& player) override;
  void add_attempt(const shell::AttemptRecord& attempt) override;
  void set_setting(const shell::SettingKey& key, const std::string& value) override;
  void clear_attempts(const std::string& player_id) override;
  void remove_player(const std::string& player_id) override;
  // From what this run read and changed (the file holds no more than that,
  // unless another copy of the game shares it).
  std::vector<shell::AttemptRecord> attempts(const std::string& player_id) override;
  void flush() override;
  std::vector<std::string> take_notices() override;
  std::int64_t now_ms() override;
  int utc_offset_minutes(std::int64_t at_ms) override { return local_utc_offset_minutes(at_ms); }

  // Whether changes still go to the file (false once the store keeps them in
  // memory only). For the tests and a grown-ups' screen.
  bool saving() const;
  const std::filesystem::path& file() const;

 private:
  struct SettingChange {
    shell::SettingKey key;
    std::string value;
  };
  struct Forget {
    std::string player_id;
    bool player = false;  // the player too, not only their games
  };
  using Change = std::variant<shell::PlayerCard, shell::AttemptRecord, SettingChange, Forget>;
  enum class Opened { Ok, Unreadable, CannotWrite };

  void open(const std::filesystem::path& folder);
  // open(), and then, whatever came of it, the store is ready for questions.
  void open_guarded(const std::filesystem::path& folder);
  // The store's lock, once the file has been opened (or given up).
  std::unique_lock<std::mutex> wait_open() const;
  Opened open_waiting(shell::ProgressSnapshot& read);
  Opened try_open(shell::ProgressSnapshot& read);
  void close_db();
  void enqueue(Change change);
  void write_loop();
  // Applies one batch in one transaction; false when the file cannot be
  // written any more (the batch is then not in the file).
  bool write_batch(const std::vector<Change>& batch);
  int write_one(const Change& change);
  int forget(const Forget& f);
  // Gives the notice that changes stay in memory, once; with `stop`, no
  // change goes to the file from then on.
  void cannot_save(bool stop);
  void notice(std::string text);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  int open_rc_ = 0;  // why try_open last failed
  sqlite3_stmt* insert_player_ = nullptr;
  sqlite3_stmt* insert_attempt_ = nullptr;
  sqlite3_stmt* upsert_setting_ = nullptr;

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  mutable std::condition_variable opened_cv_;
  bool opened_ = false;  // the opening has ended
  std::deque<Change> queue_;
  std::uint64_t enqueued_ = 0, finished_ = 0;  // changes handed in, and applied or failed
  bool stopping_ = false;
  bool saving_ = false;
  bool told_cannot_save_ = false;
  shell::ProgressSnapshot kept_;  // what was read, and every change since
  std::vector<std::string> notices_;
  std::thread writer_;
};

// The store for `folder`.
std::unique_ptr<shell::ProgressStore> open_progress_store(const std::filesystem::path& folder);
// The store for the folder the environment names (data_folder); in memory,
// with the notice, when it names none.
std::unique_ptr<shell::ProgressStore> open_progress_store(const EnvLookup& env);

}  // namespace progress
