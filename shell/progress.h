// What the game remembers between runs: the players, every finished game
// (quiz or kitchen) with its score and stars, and each player's settings.
//
// The game keeps the whole record in memory (a class of forty children for a
// school year is a few thousand rows) and reads it from there only, so a
// frame never waits for storage. Every change goes, in the order it was made,
// to a ProgressStore: in memory for the driver and the tests, a SQLite file
// for the window, the browser's storage in the page. A store writes away
// from the drawing thread and never throws; what goes wrong it says once, in
// a notice for the child's grown-up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shell {

enum class GameKind { Quiz, Kitchen };
enum class Outcome { Won, TimedOut, Left };

// The names stored for them ("quiz", "kitchen"; "won", "timed_out", "left").
const char* game_kind_name(GameKind kind);
const char* outcome_name(Outcome outcome);
std::optional<GameKind> game_kind_from_name(const std::string& name);
std::optional<Outcome> outcome_from_name(const std::string& name);

struct PlayerCard {
  std::string id;       // made once, never reused: unique across computers too
  std::string name;     // as typed (UTF-8), at most kMaxNameLetters letters
  std::string picture;  // one of kPlayerPictures
  std::int64_t created_at = 0;  // milliseconds since 1970 (UTC)
};

struct AttemptRecord {
  std::string player_id;
  std::string snack;
  GameKind game = GameKind::Quiz;
  Outcome outcome = Outcome::Left;
  int score = 0;
  int stars = 0;  // 0..3
  int wrong_taps = 0;
  int seconds_left = 0;
  std::int64_t started_at = 0, ended_at = 0;  // milliseconds since 1970 (UTC)
};

// A setting of one player ("muted" = "1"), or of the computer when the
// player id is empty ("player" = the one who played last).
struct SettingKey {
  std::string player_id, key;
  auto operator<=>(const SettingKey&) const = default;
};

struct ProgressSnapshot {
  std::vector<PlayerCard> players;       // in the order they were made
  std::vector<AttemptRecord> attempts;   // in the order they ended
  std::map<SettingKey, std::string> settings;
};

// Where the record lives. load() runs once, before the first change; the
// changes after it are applied in the order they are made. A store that
// cannot read what it had starts empty; one that cannot write keeps going in
// memory; either way take_notices() says so once.
class ProgressStore {
 public:
  virtual ~ProgressStore() = default;
  virtual ProgressSnapshot load() = 0;
  virtual void add_player(const PlayerCard& player) = 0;
  virtual void add_attempt(const AttemptRecord& attempt) = 0;
  virtual void set_setting(const SettingKey& key, const std::string& value) = 0;
  // Blocks until every change made so far is stored (or has failed).
  virtual void flush() = 0;
  // Messages for a grown-up, in plain Indonesian, each given once.
  virtual std::vector<std::string> take_notices() = 0;
  // The wall clock, in milliseconds since 1970 (UTC): the record's times.
  virtual std::int64_t now_ms() = 0;
};

// A store that keeps everything in memory and forgets it at exit: the
// driver's (unless told a folder) and the tests'. Its clock starts at a
// fixed day and moves only when told, so runs repeat exactly.
class MemoryStore : public ProgressStore {
 public:
  ProgressSnapshot load() override { return kept_; }
  void add_player(const PlayerCard& player) override { kept_.players.push_back(player); }
  void add_attempt(const AttemptRecord& attempt) override { kept_.attempts.push_back(attempt); }
  void set_setting(const SettingKey& key, const std::string& value) override { kept_.settings[key] = value; }
  void flush() override {}
  std::vector<std::string> take_notices() override { return {}; }
  std::int64_t now_ms() override { return clock_ms_; }
  void advance_clock(std::int64_t ms) { clock_ms_ += ms; }

 private:
  ProgressSnapshot kept_;
  std::int64_t clock_ms_ = 1798761600000;  // 2027-01-01 00:00 UTC
};

inline constexpr int kMaxNameLetters = 24;
inline constexpr int kMaxPlayers = 40;

}  // namespace shell
