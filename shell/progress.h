// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "shell/language.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
  // Made once when the game ends, like a player's id: a store that sends the
  // game elsewhere again (after a lost connection) sends the same id, and
  // the other side keeps one copy.
  std::string id;
};

// A setting of one player ("muted" = "1"), or of the computer when the
// player id is empty ("player" = the one who played last).
struct SettingKey {
  std::string player_id, key;
  bool operator==(const SettingKey&) const = default;
  bool operator<(const SettingKey& o) const { return player_id != o.player_id ? player_id < o.player_id : key < o.key; }
};

struct ProgressSnapshot {
  std::vector<PlayerCard> players;       // in the order they were made
  std::vector<AttemptRecord> attempts;   // in the order they ended
  std::map<SettingKey, std::string> settings;
};

// What the record a store gave at load() covers: every computer of a class
// (a shared server that answered) or only what was played on this one.
enum class Scope { ThisComputer, WholeClass };
// The corner's words for it: "Komputer ini saja", "Seluruh kelas".
const char* scope_words(Scope scope);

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
  // What a grown-up asked for twice: a player's finished games forgotten
  // (the player stays), or the player with their games and settings.
  virtual void clear_attempts(const std::string& player_id) = 0;
  virtual void remove_player(const std::string& player_id) = 0;
  // Every finished game of one player, in the order they ended, with the
  // changes made so far: for a grown-up's look at one child, on a tap.
  virtual std::vector<AttemptRecord> attempts(const std::string& player_id) = 0;
  // Blocks until every change made so far is stored (or has failed).
  virtual void flush() = 0;
  // Messages for a grown-up, in plain Indonesian, each given once.
  virtual std::vector<std::string> take_notices() = 0;
  // The wall clock, in milliseconds since 1970 (UTC): the record's times.
  virtual std::int64_t now_ms() = 0;
  // How far the computer's own time is from UTC at that moment, for the
  // dates a child reads (the certificate's).
  virtual int utc_offset_minutes(std::int64_t at_ms) {
    (void)at_ms;
    return 0;
  }
  // What load() gave: this computer's record unless a class's server's.
  virtual Scope scope() const { return Scope::ThisComputer; }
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
  void clear_attempts(const std::string& player_id) override;
  void remove_player(const std::string& player_id) override;
  std::vector<AttemptRecord> attempts(const std::string& player_id) override;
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

// The pictures a child chooses from, each with the name a child who cannot
// type yet takes with it.
struct PlayerPicture {
  const char* picture;
  const char* name;
};
inline constexpr PlayerPicture kPlayerPictures[] = {
    {"pemain_kucing", N_("Kucing")},   {"pemain_kelinci", N_("Kelinci")}, {"pemain_gajah", N_("Gajah")},
    {"pemain_harimau", N_("Harimau")}, {"pemain_komodo", N_("Komodo")},   {"pemain_orangutan", N_("Orangutan")},
    {"pemain_kura", N_("Kura-kura")},  {"pemain_ikan", N_("Ikan")},       {"pemain_ayam", N_("Ayam")},
    {"pemain_rusa", N_("Rusa")},       {"pemain_kupu", N_("Kupu-kupu")},  {"pemain_burung", N_("Burung")},
};
const PlayerPicture* player_picture(std::string_view picture);

// Stars for a finished game: one for winning, one more for winning without
// a wrong tap, one more for winning with at least half the time left.
int stars_earned(Outcome outcome, int wrong_taps, int seconds_left, int seconds_limit);

struct GameBest {
  int score = 0;
  int stars = 0;
  bool operator==(const GameBest&) const = default;
};

// One player's record of one snack: the best won quiz and kitchen (nothing
// for a game never won) and how many games of it ended, won or not.
struct SnackProgress {
  std::optional<GameBest> quiz, kitchen;
  int plays = 0;
  std::int64_t first_cooked_at = 0;  // when its kitchen was first won
  std::int64_t last_played_at = 0;   // when a game of it last ended
  std::int64_t ms_played = 0;        // the games' lengths together
  bool cooked() const { return kitchen.has_value(); }
};

// A game as it ended, before the book stamps its player and times.
struct FinishedGame {
  std::string snack;
  GameKind game = GameKind::Quiz;
  Outcome outcome = Outcome::Left;
  int score = 0;
  int wrong_taps = 0;
  int seconds_left = 0;
  int seconds_limit = 0;
};

// The record as the game reads it, always from memory, and the one way to
// change it. Memory holds the players, their settings and each one's best
// per snack, which do not grow with play; the attempts themselves only go
// to the store. On a first start it makes a player without asking, so a child
// alone at home meets no extra step; afterwards it starts with whoever
// played last.
class ProgressBook {
 public:
  explicit ProgressBook(ProgressStore& store);

  const std::vector<PlayerCard>& players() const { return snapshot_.players; }
  const PlayerCard& current() const;
  bool choose(std::string_view player_id);
  const PlayerCard* find_by_name(std::string_view name) const;

  // Makes a player and chooses it. An empty name takes the picture's own;
  // the answer is an error, in Indonesian, for a name over kMaxNameLetters
  // letters, not UTF-8 or holding a control character, a picture not among kPlayerPictures, or a class
  // that is full.
  struct Added {
    const PlayerCard* player = nullptr;
    std::string error;
  };
  Added add_player(std::string name, std::string picture);

  // Records a finished game for the one playing; its stars.
  int record(const FinishedGame& game);
  SnackProgress snack(std::string_view snack) const;  // the one playing
  SnackProgress snack_of(std::string_view player_id, std::string_view snack) const;

  // The current player's settings ("muted"), and the computer's.
  std::optional<std::string> setting(std::string_view key) const;
  void set_setting(std::string_view key, std::string value);
  // Any player's, for the grown-ups' corner.
  std::optional<std::string> setting_of(std::string_view player_id, std::string_view key) const;
  void set_setting_of(std::string_view player_id, std::string_view key, std::string value);

  // A grown-up's, after asking twice. Clearing forgets a player's games (the
  // player stays); removing forgets the player too, and when it was the one
  // playing the first player left plays (a new one when none is left).
  // False for a player the book does not know.
  bool clear_attempts(std::string_view player_id);
  bool remove_player(std::string_view player_id);
  // Every finished game of a player, from the store (not kept in memory).
  std::vector<AttemptRecord> attempts(std::string_view player_id);

  std::vector<std::string> take_notices() { return store_.take_notices(); }
  ProgressStore& store() { return store_; }

 private:
  void add_to_summary(const AttemptRecord& a);
  const PlayerCard* find(std::string_view player_id) const;
  ProgressStore& store_;
  ProgressSnapshot snapshot_;
  std::size_t current_ = 0;
  std::map<std::pair<std::string, std::string>, SnackProgress, std::less<>> summary_;  // (player, snack)
};

// 128 random bits as 32 lowercase hex digits: the ids of players and of
// finished games, unique across computers without asking anyone.
std::string new_random_id();

// A moment (milliseconds since 1970, UTC) as the calendar reads it at a
// distance of `offset_minutes` from UTC (the proleptic Gregorian calendar).
struct CivilTime {
  std::int64_t year = 1970;
  int month = 1, day = 1;  // 1-based
  int seconds = 0;         // into the day
};
CivilTime civil_time(std::int64_t at_ms, int offset_minutes);

// Letters (Unicode code points) in a UTF-8 text, or nothing when it is not UTF-8.
std::optional<int> utf8_letters(std::string_view text);

}  // namespace shell
