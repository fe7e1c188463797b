// SPDX-License-Identifier: GPL-3.0-or-later
// A class's progress on one PostgreSQL server, shared by every computer of
// the class, with this computer's SQLite file (sqlite_store.h) in front of it.
//
// Local first: every change goes to the SQLite file as it always does, and a
// sender thread of the store's own delivers the players and finished games to
// the server, each game by its id (INSERT ... ON CONFLICT DO NOTHING), so a
// game sent again after a lost connection is kept there once. While the
// server is away (unreachable, slow, restarting) the game plays on from
// memory, the file keeps everything, and the sender tries again every second;
// what was played meanwhile goes when the server is back, and what was still
// unsent at exit goes on the next start. Settings stay on this computer.
//
// At start the store reads the server's record within a short timeout
// (2 s), else this computer's copy, and says once which it shows
// (ProgressStore::scope). While it runs it also brings in, every few
// seconds, the games the class's other computers send, so a grown-up's look
// at one child shows them.
//
// Which server: a libpq connection string in DAPUR_DATABASE, else the first
// line of /etc/dapur-nusantara/database; neither means the SQLite file
// alone. The string goes to libpq only. A password belongs in ~/.pgpass,
// PGPASSFILE or a service file, never in the string: one there anyway is
// never shown (redacted() everywhere a message could carry it).
//
// The game needs only to read players and games and add them: it never
// makes or changes tables. `dapur --migrate-database` (migrate_database)
// brings the server's schema up to date, run once by an administrator.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "progress/data_folder.h"
#include "shell/progress.h"

struct pg_conn;

namespace progress {

inline constexpr const char* kDatabaseFile = "/etc/dapur-nusantara/database";

// The connection string the environment names (DAPUR_DATABASE, else the
// first line of `file`), without surrounding white space; nothing when
// neither names one (the game then uses its SQLite file alone).
std::optional<std::string> database_setting(const EnvLookup& env,
                                            const std::filesystem::path& file = kDatabaseFile);

// The string as a message may show it: the value of any password (keyword
// or URI form) replaced by "***".
std::string redacted(const std::string& conninfo);

// The schema version the game needs on the server.
int server_schema_version();

// Brings the server's schema up to date (one transaction, under a lock, so
// two at once migrate once). Empty on success, else why not (redacted).
std::string migrate_database(const std::string& conninfo, int& version_after);

class PostgresStore : public shell::ProgressStore {
 public:
  struct Options {
    std::chrono::milliseconds connect_timeout{2000};  // at start, and each try after
    std::chrono::milliseconds retry{1000};            // between tries while the server is away
    std::chrono::milliseconds pull{3000};             // between looks for the class's new games
    bool send = true;  // false: read the record only (the reports), no sender thread
  };
  // `local_folder` holds this computer's SQLite file (empty: in memory only).
  // Reads the server's record (or the local copy) before it returns; never throws.
  PostgresStore(std::string conninfo, const std::filesystem::path& local_folder, Options options);
  PostgresStore(std::string conninfo, const std::filesystem::path& local_folder)
      : PostgresStore(std::move(conninfo), local_folder, Options{}) {}
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  shell::ProgressSnapshot load() override;
  void add_player(const shell::PlayerCard& player) override;
  void add_attempt(const shell::AttemptRecord& attempt) override;
  void set_setting(const shell::SettingKey& key, const std::string& value) override;
  void clear_attempts(const std::string& player_id) override;
  void remove_player(const std::string& player_id) override;
  std::vector<shell::AttemptRecord> attempts(const std::string& player_id) override;
  // Every change is in the local file; the server gets it when it can.
  void flush() override;
  std::vector<std::string> take_notices() override;
  std::int64_t now_ms() override;
  int utc_offset_minutes(std::int64_t at_ms) override { return local_utc_offset_minutes(at_ms); }
  shell::Scope scope() const override { return scope_; }

  // For the tests and the driver: whether the server holds every game and
  // player played here, waiting up to `within` for it.
  bool delivered(std::chrono::milliseconds within);

 private:
  bool connect();      // sender thread (and the constructor)
  void disconnect();
  bool read_server(shell::ProgressSnapshot& out);
  bool send_unsent();  // false: the connection failed
  bool pull();         // the class's games that came since the last look
  void sender_loop();
  void notice(std::string text);
  void notice_once(bool& told, const std::string& text);
  std::string shown(std::string message) const;  // the password, if any, never in it

  std::string conninfo_, password_;
  Options options_;
  std::unique_ptr<shell::ProgressStore> local_;
  pg_conn* conn_ = nullptr;  // the sender thread's alone once it runs
  std::int64_t last_seq_ = 0;
  std::set<std::string> on_server_players_, on_server_attempts_, refused_;

  mutable std::mutex mutex_;
  std::condition_variable wake_, sent_;
  bool stopping_ = false, dirty_ = true, online_ = false;
  bool told_away_ = false, told_back_ = false, told_schema_ = false, told_forget_ = false, told_refused_ = false;
  shell::Scope scope_ = shell::Scope::ThisComputer;
  shell::ProgressSnapshot view_;            // what load() gave, and every change and arrival since
  std::set<std::string> view_attempt_ids_;  // the games in it
  std::uint64_t changes_ = 0, changes_sent_ = 0;
  std::vector<std::string> notices_;
  std::thread sender_;
};

// The store the environment asks for: the class's server when a connection
// string is set (database_setting), else the SQLite file in the data folder.
std::unique_ptr<shell::ProgressStore> open_configured_store(const EnvLookup& env, PostgresStore::Options options = {});

}  // namespace progress
