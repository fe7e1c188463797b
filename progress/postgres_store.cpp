// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/postgres_store.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "progress/libpq.h"
#include "progress/sqlite_store.h"
#include "shell/language.h"

namespace progress {

namespace {

// The server's schema, one step per version, as the SQLite file's
// (sqlite_store.cpp): the same tables, the same view, the same game ids.
// A step once released is never changed; a new version adds a step.
constexpr const char* kServerMigrations[] = {
    // 1: the players, their finished games and the settings.
    R"sql(
CREATE TABLE players(
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  picture TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE attempts(
  id BIGSERIAL PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  snack TEXT NOT NULL,
  game TEXT NOT NULL CHECK (game IN ('quiz', 'kitchen')),
  outcome TEXT NOT NULL CHECK (outcome IN ('won', 'timed_out', 'left')),
  score INTEGER NOT NULL,
  stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3),
  wrong_taps INTEGER NOT NULL,
  seconds_left INTEGER NOT NULL,
  started_at BIGINT NOT NULL,
  ended_at BIGINT NOT NULL
);
CREATE INDEX attempts_by_player ON attempts(player_id);
CREATE TABLE settings(
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (player_id, key)
);
)sql",
    // 2: the grown-ups' results per player, snack and game.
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
    // 3: each finished game's own id, so a game sent twice is kept once.
    R"sql(
ALTER TABLE attempts ADD COLUMN uid TEXT;
UPDATE attempts SET uid = md5(random()::text || id::text) WHERE uid IS NULL;
ALTER TABLE attempts ALTER COLUMN uid SET NOT NULL;
CREATE UNIQUE INDEX attempts_by_uid ON attempts(uid);
)sql",
};
// The step at index i takes a database from version i to i + 1, so three steps make version 3.
// Adding a step raises this number by itself, and connect() then turns down servers that have not
// been migrated.
constexpr int kServerSchemaVersion = int(std::size(kServerMigrations));

// Any number, the same in every copy of the game: two migrations at once
// take turns.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7303040501)";

// Strips blanks, tabs and line ends from both ends. Text of nothing else comes out empty, which
// callers take as not set.
std::string trimmed(std::string text) {
  auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space((unsigned char)text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && space((unsigned char)text[first])) ++first;
  return text.substr(first);
}

// The password the string carries, if any (libpq's own reading of it).
std::string password_in(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = pq::conninfo_parse(conninfo.c_str(), &error);
  // Freed on both outcomes; it is null when the string could be parsed, and freemem() passes over
  // null.
  pq::freemem(error);
  std::string out;
  if (!options) return out;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val) out = o->val;
  pq::conninfo_free(options);
  return out;
}

std::string replaced_all(std::string text, const std::string& secret) {
  // An empty secret would be found at every position and the loop would never end.
  if (secret.empty()) return text;
  // The search goes on behind the three stars just written, so a secret made of stars is not found
  // again in its own replacement. With secret ab, xabyab becomes x***yab, the search resumes at 4,
  // and the result is x***y***.
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
    text.replace(at, secret.size(), "***");
  return text;
}

// The first line of what libpq says, for a message.
std::string first_line(const char* message) {
  std::string out = message ? message : "";
  if (std::size_t end = out.find('\n'); end != std::string::npos) out.resize(end);
  return trimmed(out);
}

// The connection, with the game's own defaults before the string (so the
// string's own values win): a short connect timeout, keepalives and a
// bound on unanswered sends, so a server that goes away is noticed.
pg_conn* connect_to(const std::string& conninfo, std::chrono::milliseconds timeout) {
  // Rounded up to whole seconds, as libpq takes no fractions: 1500 ms gives 2. At least 1, because
  // libpq reads 0 as waiting without limit.
  const std::string seconds = std::to_string(std::max<long long>(1, (timeout.count() + 999) / 1000));
  // Names and values are matched by position and both lists end in a null, so an entry must be
  // added to both. The keepalive times are in seconds, tcp_user_timeout in milliseconds.
  const char* keywords[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                            "keepalives_count", "tcp_user_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {seconds.c_str(), "1", "5", "2", "3", "10000", "dapur-nusantara", conninfo.c_str(), nullptr};
  // The 1 lets libpq expand a whole connection string given as dbname. Later entries override
  // earlier ones, so dbname has to stay last for the player's string to win.
  return pq::connectdb_params(keywords, values, 1);
}

// Owns one libpq result and clears it at the end of its scope. It can be neither copied nor moved,
// so the result is cleared once; the exec() helpers can still return one because it is built
// directly in the caller's variable.
struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* result) : r(result) {}
  ~Result() { pq::clear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  // True for a command that ran and for a query that returned rows, even none. A null result, as
  // from a null connection, is a failure.
  bool ok() const {
    ExecStatusType s = pq::result_status(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int rows() const { return pq::ntuples(r); }
  // Copies the text, so it stays valid after the result is cleared.
  std::string text(int row, int column) const { return pq::getvalue(r, row, column); }
  std::int64_t number(int row, int column) const { return std::strtoll(pq::getvalue(r, row, column), nullptr, 10); }
  // The row itself was refused (a constraint, a value out of range), not the connection.
  bool refused_row() const {
    // The first two characters of an SQLSTATE are its class: 22 is bad data, 23 a broken
    // constraint, so stars of 5 give 23514 and count as refused. A failure noticed only by the
    // client, such as a lost connection, carries no state and does not.
    const char* state = pq::result_error_field(r, PG_DIAG_SQLSTATE);
    return state && (std::strncmp(state, "22", 2) == 0 || std::strncmp(state, "23", 2) == 0);
  }
};

Result exec(pg_conn* conn, const char* sql) { return Result(pq::exec(conn, sql)); }

Result exec(pg_conn* conn, const char* sql, const std::vector<std::string>& params) {
  // Holds only pointers into params, which must live until the call returns. Types are left to the
  // server to infer, and values travel as text both ways.
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  return Result(pq::exec_params(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

// attempt_of() reads by position in this list, 0 for id up to 11 for uid, so a change in the order
// must be made in both. Column 0 is also what last_seq_ follows.
constexpr const char* kAttemptColumns =
    "id, player_id, snack, game, outcome, score, stars, wrong_taps, seconds_left, started_at, ended_at, uid";

// An attempt row (kAttemptColumns); false for one this build cannot read.
bool attempt_of(const Result& r, int row, shell::AttemptRecord& a) {
  // Both names are checked before the record is touched, so a refused row leaves it unchanged.
  auto game = shell::game_kind_from_name(r.text(row, 3));
  auto outcome = shell::outcome_from_name(r.text(row, 4));
  if (!game || !outcome) return false;
  a.player_id = r.text(row, 1);
  a.snack = r.text(row, 2);
  a.game = *game;
  a.outcome = *outcome;
  a.score = int(r.number(row, 5));
  a.stars = int(r.number(row, 6));
  a.wrong_taps = int(r.number(row, 7));
  a.seconds_left = int(r.number(row, 8));
  a.started_at = r.number(row, 9);
  a.ended_at = r.number(row, 10);
  // The game's own id is the uid column. The numeric id in column 0 is the server's count and
  // means nothing on this computer.
  a.id = r.text(row, 11);
  return true;
}

const char* const kSchemaNotReady =
    shell::N_("Server kelas belum siap untuk permainan ini. Minta pengelola server menjalankan "
    "'dapur --migrate-database'. Sementara itu hasil disimpan di komputer ini.");
const char* const kServerAway =
    shell::N_("Server kelas sedang tidak terjangkau. Hasil disimpan di komputer ini dan dikirim "
    "saat server kembali.");
const char* const kShowsClass = shell::N_("Hasil yang ditampilkan: seluruh kelas, dari server kelas.");
const char* const kShowsLocal =
    shell::N_("Server kelas tidak terjangkau saat permainan dibuka, jadi hanya hasil komputer ini yang "
    "ditampilkan. Hasil baru dikirim saat server kembali.");
const char* const kForgetLocal =
    shell::N_("Hasil di server kelas hanya bisa dihapus oleh pengelola server. Yang dihapus hanya catatan "
    "di komputer ini.");
const char* const kRowRefused = shell::N_("Sebagian hasil ditolak oleh server kelas; hasil itu tetap tersimpan di komputer ini.");
const char* const kPasswordInSetting =
    shell::N_("Kata sandi basis data tertulis di pengaturan koneksi. Pindahkan ke ~/.pgpass; kata sandi "
    "tidak pernah ditampilkan.");

}  // namespace

// The environment goes before the file, and a blank variable falls through to it. Only the file's
// first line is looked at: if that is blank or begins with #, there is no setting, whatever
// follows.
std::optional<std::string> database_setting(const EnvLookup& env, const std::filesystem::path& file) {
  if (std::optional<std::string> set = env("DAPUR_DATABASE")) {
    std::string value = trimmed(*set);
    if (!value.empty()) return value;
  }
  std::ifstream in(file);
  std::string line;
  if (in && std::getline(in, line)) {
    line = trimmed(line);
    if (!line.empty() && line[0] != '#') return line;
  }
  return std::nullopt;
}

// Hides the password in three passes: wherever the value libpq finds occurs, then in the URI form,
// then after the keyword. The last two work on the text alone, for strings libpq cannot parse.
std::string redacted(const std::string& conninfo) {
  std::string out = replaced_all(conninfo, password_in(conninfo));
  // A URI's user:password@ (libpq may not parse a broken one).
  if (std::size_t scheme = out.find("://"); scheme != std::string::npos) {
    std::size_t at = out.find('@', scheme + 3);
    std::size_t colon = out.find(':', scheme + 3);
    std::size_t slash = out.find('/', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at && (slash == std::string::npos || at < slash))
      out.replace(colon + 1, at - colon - 1, "***");
  }
  // password=... in keyword form, quoted or not, in a string libpq refused.
  for (std::size_t at = out.find("password"); at != std::string::npos; at = out.find("password", at + 8)) {
    std::size_t i = at + 8;
    while (i < out.size() && out[i] == ' ') ++i;
    // The word without an equals sign behind it, as in a user or database name, is not a setting.
    if (i >= out.size() || out[i] != '=') continue;
    ++i;
    while (i < out.size() && out[i] == ' ') ++i;
    std::size_t end = i;
    if (end < out.size() && out[end] == '\'') {
      // Walks to the closing quote, stepping over escaped characters. In password = 'a b' host=x
      // the value runs from 11 up to 16, quotes included, and the result is password = *** host=x.
      // With no closing quote everything up to the end is hidden, and the min() below keeps the
      // end inside the string.
      for (++end; end < out.size() && out[end] != '\''; ++end)
        if (out[end] == '\\') ++end;
      end = std::min(end + 1, out.size());
    } else {
      while (end < out.size() && out[end] != ' ' && out[end] != '&') ++end;
    }
    if (out.compare(i, end - i, "***") != 0) out.replace(i, end - i, "***");
  }
  return out;
}

int server_schema_version() { return kServerSchemaVersion; }

// Brings the server's schema up to this build's version in one transaction, and returns an empty
// string or the reason it failed. When no connection is made, version_after keeps the caller's
// value.
std::string migrate_database(const std::string& conninfo, int& version_after) {
  const std::string secret = password_in(conninfo);
  // Must be called right after the failure, before another command replaces the connection's
  // message. The secret is taken out here because libpq's text may quote the connection string.
  auto why = [&](const std::string& what, pg_conn* conn) {
    return replaced_all(what + ": " + first_line(pq::error_message(conn)), secret);
  };
  pg_conn* conn = connect_to(conninfo, std::chrono::seconds(10));
  if (pq::status(conn) != CONNECTION_OK) {
    std::string out = why("cannot connect to " + redacted(conninfo), conn);
    pq::finish(conn);
    return out;
  }
  std::string error;
  // Does nothing once an error is set, so the steps can be written one after another and the first
  // error is the one reported.
  auto step = [&](const char* sql, const char* what) {
    if (!error.empty()) return;
    if (!exec(conn, sql).ok()) error = why(what, conn);
  };
  // PostgreSQL can undo changes of tables too, so a failure in any step leaves the database as it
  // was.
  step("BEGIN", "cannot begin");
  // Taken before the version is read: a second migration waits here and then sees the version the
  // first one left. The server frees the lock when the transaction ends.
  step(kMigrationLock, "cannot take the migration lock");
  step("CREATE TABLE IF NOT EXISTS dapur_schema(version INTEGER NOT NULL)", "cannot make dapur_schema");
  int version = 0;
  if (error.empty()) {
    // No row means the table was just made, and the version starts from 0.
    Result r = exec(conn, "SELECT version FROM dapur_schema");
    if (!r.ok()) error = why("cannot read the schema version", conn);
    else if (r.rows() == 0) step("INSERT INTO dapur_schema(version) VALUES (0)", "cannot set the schema version");
    else version = int(r.number(0, 0));
  }
  if (error.empty() && version > kServerSchemaVersion)
    error = "the database was made by a newer version of the game (schema " + std::to_string(version) + ")";
  // A database at version 1 runs the steps at index 1 and 2 and ends at 3; one that is up to date
  // runs none. The version is stored after each step, in the same transaction.
  for (; error.empty() && version < kServerSchemaVersion; ++version) {
    step(kServerMigrations[version], ("cannot migrate to version " + std::to_string(version + 1)).c_str());
    const std::string set = "UPDATE dapur_schema SET version = " + std::to_string(version + 1);
    step(set.c_str(), "cannot set the schema version");
  }
  step("COMMIT", "cannot commit");
  // Ends the failed transaction; its own result changes nothing in the error already kept.
  if (!error.empty()) exec(conn, "ROLLBACK");
  pq::finish(conn);
  version_after = version;
  return error;
}

// Opens the local file, then tries the server once on the calling thread, so opening may take as
// long as the connection does. No exception leaves the constructor. The sender starts last, when
// the view and the sets of ids are complete, so the work before it needs no lock.
PostgresStore::PostgresStore(std::string conninfo, const std::filesystem::path& local_folder, Options options)
    : conninfo_(std::move(conninfo)), password_(password_in(conninfo_)), options_(options) {
  try {
    local_ = std::make_unique<SqliteStore>(local_folder);
    shell::ProgressSnapshot local = local_->load();
    for (std::string& n : local_->take_notices()) notices_.push_back(std::move(n));
    if (!password_.empty()) notices_.push_back(kPasswordInSetting);
    shell::ProgressSnapshot server;
    if (connect() && read_server(server)) {
      // Set here only, so it tells what the view held when the game was opened; a later
      // reconnection does not change it.
      scope_ = shell::Scope::WholeClass;
      notices_.push_back(kShowsClass);
      view_ = std::move(server);
      // What this computer has and the server not yet: it goes soon.
      for (const shell::PlayerCard& p : local.players)
        if (!on_server_players_.contains(p.id)) view_.players.push_back(p);
      // Games are matched by their own id, so one already sent is not shown twice.
      for (const shell::AttemptRecord& a : local.attempts)
        if (!on_server_attempts_.contains(a.id)) view_.attempts.push_back(a);
      // Settings come from this computer alone: read_server() fetches none.
      view_.settings = local.settings;
    } else {
      // The connection may have been made and the reading failed. Closing it makes the sender
      // begin with a full connect().
      disconnect();
      notices_.push_back(kShowsLocal);
      // The notice above already says the server is away, so the sender does not say it again
      // until it has been connected once.
      told_away_ = true;
      view_ = std::move(local);
    }
    for (const shell::AttemptRecord& a : view_.attempts) view_attempt_ids_.insert(a.id);
    changes_ = 1;  // what the file had before this run, unsent perhaps
    // From here on conn_, the on_server_ sets, refused_ and last_seq_ belong to the sender thread.
    // They have no lock of their own, so other methods must not use them while it runs.
    if (options_.send) sender_ = std::thread([this] { sender_loop(); });
    else disconnect();
  } catch (...) {
    disconnect();
    // local_ is never null after construction, and the other methods call it without a check. If
    // the file store could not be made, progress is held in memory.
    if (!local_) local_ = std::make_unique<shell::MemoryStore>();
  }
}

PostgresStore::~PostgresStore() {
  {
    // Set under the mutex, so the sender cannot miss it between testing its condition and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The sender makes a last attempt to send before it ends, so this can wait on the network. Only
  // after the join may this thread touch conn_.
  if (sender_.joinable()) sender_.join();
  disconnect();
}

std::string PostgresStore::shown(std::string message) const { return replaced_all(std::move(message), password_); }

// Makes a new connection and returns true only when the schema fits and the known ids are read;
// otherwise conn_ is null. It can call notice_once(), which locks mutex_, so it must be called
// without that lock held.
bool PostgresStore::connect() {
  disconnect();
  conn_ = connect_to(conninfo_, options_.connect_timeout);
  if (pq::status(conn_) != CONNECTION_OK) {
    disconnect();
    return false;
  }
  Result version = exec(conn_, "SELECT version FROM dapur_schema");
  // The version has to match exactly, older and newer both being turned down. A server without the
  // dapur_schema table fails the query and gets the same notice.
  if (!version.ok() || version.rows() != 1 || version.number(0, 0) != kServerSchemaVersion) {
    notice_once(told_schema_, kSchemaNotReady);
    disconnect();
    return false;
  }
  // What the server has already: nothing of it is sent again.
  Result players = exec(conn_, "SELECT id FROM players");
  Result games = exec(conn_, "SELECT uid FROM attempts");
  if (!players.ok() || !games.ok()) {
    disconnect();
    return false;
  }
  // Emptied only once both queries have succeeded, then rebuilt, so after each connection the sets
  // hold just what the server reported.
  on_server_players_.clear();
  on_server_attempts_.clear();
  for (int i = 0; i < players.rows(); ++i) on_server_players_.insert(players.text(i, 0));
  for (int i = 0; i < games.rows(); ++i) on_server_attempts_.insert(games.text(i, 0));
  return true;
}

void PostgresStore::disconnect() {
  if (conn_) pq::finish(conn_);
  conn_ = nullptr;
}

// Reads the whole class into out, which is filled only after both queries have succeeded.
bool PostgresStore::read_server(shell::ProgressSnapshot& out) {
  Result players = exec(conn_, "SELECT id, name, picture, created_at FROM players ORDER BY created_at, id");
  if (!players.ok()) return false;
  std::string sql = std::string("SELECT ") + kAttemptColumns + " FROM attempts ORDER BY id";
  Result games = exec(conn_, sql.c_str());
  if (!games.ok()) return false;
  for (int i = 0; i < players.rows(); ++i)
    out.players.push_back({players.text(i, 0), players.text(i, 1), players.text(i, 2), players.number(i, 3)});
  for (int i = 0; i < games.rows(); ++i) {
    shell::AttemptRecord a;
    if (attempt_of(games, i, a)) out.attempts.push_back(std::move(a));
    // Moves on even for a row that attempt_of() could not read, so pull() does not fetch that row
    // again and again.
    last_seq_ = std::max(last_seq_, games.number(i, 0));
  }
  return true;
}

// Sends what the local file has and the server's sets lack. True means nothing is left to try,
// refused rows included; false means the connection should be dropped and the rest tried later.
// Repeating it does no harm: a row whose reply was lost meets ON CONFLICT, counts as sent and is
// not doubled.
bool PostgresStore::send_unsent() {
  const shell::ProgressSnapshot local = local_->load();
  auto refused = [&](const std::string& id) {
    // Remembered in memory, so a refused row is not tried again by this object; its copy in the
    // file is not touched.
    refused_.insert(id);
    notice_once(told_refused_, kRowRefused);
  };
  // Players go first, because an attempt's player_id must already exist in the server's players
  // table.
  for (const shell::PlayerCard& p : local.players) {
    if (on_server_players_.contains(p.id) || refused_.contains(p.id)) continue;
    Result r = exec(conn_,
                    "INSERT INTO players(id, name, picture, created_at) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (id) DO NOTHING",
                    {p.id, p.name, p.picture, std::to_string(p.created_at)});
    // Also true when the row was there already. A refusal counts only while the connection still
    // stands, and any other failure ends the pass.
    if (r.ok()) on_server_players_.insert(p.id);
    else if (r.refused_row() && pq::status(conn_) == CONNECTION_OK) refused(p.id);
    else return false;
  }
  for (const shell::AttemptRecord& a : local.attempts) {
    // A game without an id is left out: the server could not recognise it when it came a second
    // time.
    if (a.id.empty() || on_server_attempts_.contains(a.id) || refused_.contains(a.id)) continue;
    if (!on_server_players_.contains(a.player_id)) continue;  // its player was refused
    Result r = exec(conn_,
                    "INSERT INTO attempts(player_id, snack, game, outcome, score, stars, wrong_taps, seconds_left, "
                    "started_at, ended_at, uid) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
                    "ON CONFLICT (uid) DO NOTHING",
                    {a.player_id, a.snack, shell::game_kind_name(a.game), shell::outcome_name(a.outcome),
                     std::to_string(a.score), std::to_string(a.stars), std::to_string(a.wrong_taps),
                     std::to_string(a.seconds_left), std::to_string(a.started_at), std::to_string(a.ended_at), a.id});
    if (r.ok()) on_server_attempts_.insert(a.id);
    else if (r.refused_row() && pq::status(conn_) == CONNECTION_OK) refused(a.id);
    else return false;
  }
  return true;
}

// Fetches what other computers have added and merges it into the view. The queries run before the
// lock is taken, so a slow server does not hold up the game's own calls.
bool PostgresStore::pull() {
  Result players = exec(conn_, "SELECT id, name, picture, created_at FROM players ORDER BY created_at, id");
  // With last_seq_ at 40 only rows from 41 on come back. Players have no such counter and are read
  // whole each time.
  std::string sql = std::string("SELECT ") + kAttemptColumns + " FROM attempts WHERE id > $1 ORDER BY id";
  Result games = exec(conn_, sql.c_str(), {std::to_string(last_seq_)});
  if (!players.ok() || !games.ok()) return false;
  std::lock_guard lock(mutex_);
  for (int i = 0; i < players.rows(); ++i) {
    const std::string id = players.text(i, 0);
    on_server_players_.insert(id);
    if (std::none_of(view_.players.begin(), view_.players.end(), [&](const auto& p) { return p.id == id; }))
      view_.players.push_back({id, players.text(i, 1), players.text(i, 2), players.number(i, 3)});
  }
  for (int i = 0; i < games.rows(); ++i) {
    // Counted before the row is read, for the same reason as in read_server().
    last_seq_ = std::max(last_seq_, games.number(i, 0));
    shell::AttemptRecord a;
    if (!attempt_of(games, i, a)) continue;
    on_server_attempts_.insert(a.id);
    // A game played here comes back from the server with a new row number but its old id. The
    // insert then reports it as known and it is not added again.
    if (view_attempt_ids_.insert(a.id).second) view_.attempts.push_back(std::move(a));
  }
  return true;
}

void PostgresStore::sender_loop() {
  // The steady clock, so a change of the computer's date neither delays nor hurries the next pull.
  auto next_pull = std::chrono::steady_clock::now() + options_.pull;
  for (;;) {
    std::uint64_t target = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      // Taken before the file is read. A change counted so far was written to the file first, so
      // this pass finds it; one that comes during the pass has a higher number and is not claimed
      // as sent.
      target = changes_;
      // Cleared together with reading the number, so a change made from now on sets it again and
      // cuts the wait below short.
      dirty_ = false;
    }
    // connect() runs outside the lock, for the network and for its notices. Success clears
    // told_away_, so the next loss of the server is told anew.
    if (!conn_ && connect()) {
      std::lock_guard lock(mutex_);
      told_away_ = false;
    }
    bool ok = false;
    if (conn_) {
      ok = send_unsent();
      // Pulls only after a good send and when the time has come. A failed pull counts as a failed
      // pass, and the connection is made afresh.
      if (ok && std::chrono::steady_clock::now() >= next_pull) {
        ok = pull();
        next_pull = std::chrono::steady_clock::now() + options_.pull;
      }
      if (!ok) disconnect();
    }
    {
      std::unique_lock lock(mutex_);
      online_ = ok;
      if (ok) {
        // Wakes delivered(), which waits for this number to pass its own.
        changes_sent_ = std::max(changes_sent_, target);
        sent_.notify_all();
      } else if (!told_away_) {
        told_away_ = true;
        notices_.push_back(kServerAway);
      }
      if (stopping_) break;
      // The condition is tested before sleeping, so a change made during the pass starts the next
      // one at once. Otherwise a good pass waits for the next pull and a failed one for the retry
      // time.
      wake_.wait_for(lock, ok ? options_.pull : options_.retry, [this] { return dirty_ || stopping_; });
    }
  }
  // What was played up to the end goes now if the server is there (once
  // more if it just went); what cannot go waits in the file for next time.
  bool pending = false;
  {
    std::lock_guard lock(mutex_);
    pending = changes_sent_ < changes_;
  }
  if (pending && (conn_ || connect())) {
    // The first try may find a connection that died unnoticed, so one new connection gets a second
    // try and no more; closing the game must not hang on retries.
    if (!send_unsent() && connect()) send_unsent();
  }
  disconnect();
}

shell::ProgressSnapshot PostgresStore::load() {
  try {
    std::lock_guard lock(mutex_);
    // Hands out a copy made under the lock, as the sender may add to the view at any time.
    return view_;
  } catch (...) {
    return {};
  }
}

void PostgresStore::add_player(const shell::PlayerCard& player) {
  // The file comes first, outside the lock, and only then is the change counted, as sender_loop()
  // relies on. If the part below throws, the player is already with the local store and a later
  // pass can still send it.
  local_->add_player(player);
  try {
    std::lock_guard lock(mutex_);
    view_.players.push_back(player);
    ++changes_;
    dirty_ = true;
  } catch (...) {
  }
  wake_.notify_all();
}

void PostgresStore::add_attempt(const shell::AttemptRecord& attempt) {
  shell::AttemptRecord a = attempt;
  // Given before the file is written, so the file, the view and the server know the game by one
  // id.
  if (a.id.empty()) a.id = shell::new_random_id();
  local_->add_attempt(a);
  try {
    std::lock_guard lock(mutex_);
    if (view_attempt_ids_.insert(a.id).second) view_.attempts.push_back(a);
    ++changes_;
    dirty_ = true;
  } catch (...) {
  }
  wake_.notify_all();
}

// Does not count as a change: settings stay on this computer and are not sent.
void PostgresStore::set_setting(const shell::SettingKey& key, const std::string& value) {
  local_->set_setting(key, value);
  try {
    std::lock_guard lock(mutex_);
    view_.settings[key] = value;
  } catch (...) {
  }
}

void PostgresStore::clear_attempts(const std::string& player_id) {
  local_->clear_attempts(player_id);
  try {
    std::lock_guard lock(mutex_);
    // The ids stay in view_attempt_ids_ on purpose of the merge: a later pull that meets these
    // games again does not bring them back into the view.
    std::erase_if(view_.attempts, [&](const shell::AttemptRecord& a) { return a.player_id == player_id; });
    // Said only when the view was read from the server, and once, shared with remove_player().
    if (scope_ == shell::Scope::WholeClass && !told_forget_) {
      told_forget_ = true;
      notices_.push_back(kForgetLocal);
    }
  } catch (...) {
  }
}

void PostgresStore::remove_player(const std::string& player_id) {
  local_->remove_player(player_id);
  try {
    std::lock_guard lock(mutex_);
    std::erase_if(view_.attempts, [&](const shell::AttemptRecord& a) { return a.player_id == player_id; });
    std::erase_if(view_.players, [&](const shell::PlayerCard& p) { return p.id == player_id; });
    // Settings are keyed by player and name, so all of this player's entries go.
    std::erase_if(view_.settings, [&](const auto& s) { return s.first.player_id == player_id; });
    if (scope_ == shell::Scope::WholeClass && !told_forget_) {
      told_forget_ = true;
      notices_.push_back(kForgetLocal);
    }
  } catch (...) {
  }
}

std::vector<shell::AttemptRecord> PostgresStore::attempts(const std::string& player_id) {
  try {
    std::lock_guard lock(mutex_);
    std::vector<shell::AttemptRecord> out;
    for (const shell::AttemptRecord& a : view_.attempts)
      if (a.player_id == player_id) out.push_back(a);
    return out;
  } catch (...) {
    return {};
  }
}

void PostgresStore::flush() { local_->flush(); }

std::vector<std::string> PostgresStore::take_notices() {
  // Taken before the lock, so mutex_ is not held during a call into the local store.
  std::vector<std::string> out = local_->take_notices();
  std::lock_guard lock(mutex_);
  // Every notice passes through shown() here, so the password is taken out in one place whatever
  // text was queued.
  for (std::string& n : notices_) out.push_back(shown(std::move(n)));
  notices_.clear();
  return out;
}

std::int64_t PostgresStore::now_ms() { return local_->now_ms(); }

// Waits until a pass that began after this call has succeeded, or gives up after the time allowed.
// Without a sender thread nothing can signal it, and it returns false when the time is up.
bool PostgresStore::delivered(std::chrono::milliseconds within) {
  local_->flush();
  std::unique_lock lock(mutex_);
  const std::uint64_t target = changes_;
  // With changes_ at 4 the target is 4 and the count becomes 5. A pass already under way can
  // report 4 at most, which is not above the target; the next one reports 5.
  ++changes_;  // one more pass, after everything up to now
  dirty_ = true;
  wake_.notify_all();
  return sent_.wait_for(lock, within, [&] { return changes_sent_ > target; });
}

void PostgresStore::notice(std::string text) {
  std::lock_guard lock(mutex_);
  notices_.push_back(std::move(text));
}

// Locks mutex_ itself, so callers must not hold it. The flag is tested and set under that lock,
// and the caller owns it, one for each kind of notice.
void PostgresStore::notice_once(bool& told, const std::string& text) {
  std::lock_guard lock(mutex_);
  if (told) return;
  told = true;
  notices_.push_back(text);
}

// With no database set, this is the plain local store. A failure while reading the settings keeps
// what was found before it, and a missing folder is passed on as an empty path.
std::unique_ptr<shell::ProgressStore> open_configured_store(const EnvLookup& env, PostgresStore::Options options) {
  std::optional<std::string> database;
  std::optional<std::filesystem::path> folder;
  try {
    database = database_setting(env);
    folder = data_folder(env);
  } catch (...) {
  }
  if (!database) return open_progress_store(folder.value_or(std::filesystem::path()));
  return std::make_unique<PostgresStore>(*database, folder.value_or(std::filesystem::path()), options);
}

}  // namespace progress
