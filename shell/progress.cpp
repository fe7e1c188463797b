// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace shell {

namespace {
// Keeps players, their settings and their results. ProgressBook loads a ProgressStore once, folds
// the attempts into one summary for each player and snack, and answers from memory; only the full
// attempt records are read from the store again. Changes go to the store and to the copy in
// memory, so the two must be kept in step. current_ is an index into the players, so whatever
// reorders or removes them has to correct it.
struct Named {
  const char* name;
  int value;
};
constexpr Named kGameKinds[] = {{"quiz", int(GameKind::Quiz)}, {"kitchen", int(GameKind::Kitchen)}};
constexpr Named kOutcomes[] = {
    {"won", int(Outcome::Won)}, {"timed_out", int(Outcome::TimedOut)}, {"left", int(Outcome::Left)}};

// A value without a row gives an empty text, so a new enumerator needs a row in its table, which
// value_of reads the other way.
template <typename E, std::size_t N>
const char* name_of(const Named (&table)[N], E value) {
  for (const Named& n : table)
    if (n.value == int(value)) return n.name;
  return "";
}
// The name must match exactly, case included; an unknown one gives nothing.
template <typename E, std::size_t N>
std::optional<E> value_of(const Named (&table)[N], const std::string& name) {
  for (const Named& n : table)
    if (name == n.name) return E(n.value);
  return std::nullopt;
}
}  // namespace

const char* game_kind_name(GameKind kind) { return name_of(kGameKinds, kind); }
const char* outcome_name(Outcome outcome) { return name_of(kOutcomes, outcome); }
std::optional<GameKind> game_kind_from_name(const std::string& name) { return value_of<GameKind>(kGameKinds, name); }
std::optional<Outcome> outcome_from_name(const std::string& name) { return value_of<Outcome>(kOutcomes, name); }

const PlayerPicture* player_picture(std::string_view picture) {
  for (const PlayerPicture& p : kPlayerPictures)
    if (picture == p.picture) return &p;
  return nullptr;
}

// A win earns one star, one more without wrong taps and one more with at least half the time left.
// With a limit of 60, 30 seconds left earn the last star (2 * 30 >= 60) and 29 do not.
int stars_earned(Outcome outcome, int wrong_taps, int seconds_left, int seconds_limit) {
  if (outcome != Outcome::Won) return 0;
  return 1 + (wrong_taps == 0 ? 1 : 0) + (2 * seconds_left >= seconds_limit ? 1 : 0);
}

CivilTime civil_time(std::int64_t at_ms, int offset_minutes) {
  // Plain division rounds towards zero, which would put times before 1970 in the wrong second or
  // day: -1 ms must fall in second -1, not 0.
  auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  const std::int64_t local_s = floor_div(at_ms, 1000) + std::int64_t(offset_minutes) * 60;
  std::int64_t days = floor_div(local_s, 86400);
  const int seconds = int(local_s - days * 86400);
  // Days since 1970-01-01 to a civil date.
  days += 719468;
  // The calendar repeats every 400 years, or 146097 days. Years here start on 1 March, so a leap
  // day comes last and shifts no other month.
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = int(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so 10 and 11 are January and February of the next civil year. Day
  // 0 of 1970 gives era 4, yoe 369, doy 306 and mp 10: 1 January, 369 + 1600 + 1 = 1970.
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day, seconds};
}

// Counts code points, not bytes, so a letter followed by a combining mark counts as two. Nothing
// comes back for malformed text.
std::optional<int> utf8_letters(std::string_view text) {
  int letters = 0;
  for (std::size_t i = 0; i < text.size(); ++letters) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many bytes follow; -1 marks one that cannot start a
    // character.
    int follow = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (follow < 0 || (follow > 0 && i + std::size_t(follow) >= text.size())) return std::nullopt;
    // The mask keeps the lead's payload: five bits with one byte following, four with two, three
    // with three.
    unsigned long code = follow == 0 ? lead : lead & (0x3F >> follow);
    for (int k = 1; k <= follow; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + std::size_t(k)]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end are not UTF-8.
    static constexpr unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[follow] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
    i += std::size_t(follow) + 1;
  }
  return letters;
}

void MemoryStore::clear_attempts(const std::string& player_id) {
  std::erase_if(kept_.attempts, [&](const AttemptRecord& a) { return a.player_id == player_id; });
}

void MemoryStore::remove_player(const std::string& player_id) {
  clear_attempts(player_id);
  std::erase_if(kept_.players, [&](const PlayerCard& p) { return p.id == player_id; });
  std::erase_if(kept_.settings, [&](const auto& s) { return s.first.player_id == player_id; });
}

std::vector<AttemptRecord> MemoryStore::attempts(const std::string& player_id) {
  std::vector<AttemptRecord> out;
  for (const AttemptRecord& a : kept_.attempts)
    if (a.player_id == player_id) out.push_back(a);
  return out;
}

const char* scope_words(Scope scope) {
  return scope == Scope::WholeClass ? N_("Seluruh kelas") : N_("Komputer ini saja");
}

// Joins four words of eight hex digits into 32 characters. Each snprintf writes a closing null
// that the next part overwrites; the last one takes the 33rd byte.
std::string new_random_id() {
  // Opened once for each thread: opening the device costs far more than
  // reading four words from it.
  thread_local std::random_device random;
  char id[33];
  for (int part = 0; part < 4; ++part) std::snprintf(id + part * 8, 9, "%08x", unsigned(random()));
  return id;
}

namespace {

const SettingKey kLastPlayer{"", "player"};

std::string trimmed(std::string text) {
  auto not_space = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), not_space));
  // base() turns the reverse position into the one just past the last kept character. Text that
  // was all blanks is already empty here.
  text.erase(std::find_if(text.rbegin(), text.rend(), not_space).base(), text.end());
  return text;
}

}  // namespace

ProgressBook::ProgressBook(ProgressStore& store) : store_(store), snapshot_(store.load()) {
  for (const AttemptRecord& a : snapshot_.attempts) add_to_summary(a);
  // The summaries now hold what the book needs, so the records are dropped from memory.
  snapshot_.attempts = {};
  if (snapshot_.players.empty()) {
    add_player("", kPlayerPictures[0].picture);
    return;
  }
  current_ = 0;
  if (auto last = snapshot_.settings.find(kLastPlayer); last != snapshot_.settings.end())
    for (std::size_t i = 0; i < snapshot_.players.size(); ++i)
      if (snapshot_.players[i].id == last->second) current_ = i;
}

const PlayerCard& ProgressBook::current() const { return snapshot_.players[current_]; }

// An unknown id changes nothing and gives false. Choosing the current player again writes only
// when no last player is stored, as after a first add_player.
bool ProgressBook::choose(std::string_view player_id) {
  for (std::size_t i = 0; i < snapshot_.players.size(); ++i) {
    if (snapshot_.players[i].id != player_id) continue;
    if (i != current_ || !snapshot_.settings.contains(kLastPlayer)) {
      current_ = i;
      snapshot_.settings[kLastPlayer] = snapshot_.players[i].id;
      store_.set_setting(kLastPlayer, snapshot_.players[i].id);
    }
    return true;
  }
  return false;
}

const PlayerCard* ProgressBook::find_by_name(std::string_view name) const {
  for (const PlayerCard& p : snapshot_.players)
    if (p.name == name) return &p;
  return nullptr;
}

// Every check comes before the store is touched, so a refused player leaves no trace. The pointer
// returned leads into the player list and holds only until that list changes.
ProgressBook::Added ProgressBook::add_player(std::string name, std::string picture) {
  const PlayerPicture* chosen = player_picture(picture);
  if (!chosen) return {nullptr, "gambar pemain tidak dikenal: " + picture};
  name = trimmed(std::move(name));
  // A blank name becomes the picture's own, which then passes the same checks.
  if (name.empty()) name = chosen->name;
  std::optional<int> letters = utf8_letters(name);
  if (!letters) return {nullptr, "nama harus berupa teks UTF-8"};
  if (std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }))
    return {nullptr, "nama tidak boleh berisi tanda kendali (baris baru, tab)"};
  if (*letters > kMaxNameLetters)
    return {nullptr, "nama terlalu panjang (paling banyak " + std::to_string(kMaxNameLetters) + " huruf)"};
  if (int(snapshot_.players.size()) >= kMaxPlayers)
    return {nullptr, "sudah ada " + std::to_string(kMaxPlayers) + " pemain"};
  PlayerCard card{new_random_id(), std::move(name), std::move(picture), store_.now_ms()};
  store_.add_player(card);
  snapshot_.players.push_back(std::move(card));
  choose(snapshot_.players.back().id);
  return {&snapshot_.players.back(), ""};
}

int ProgressBook::record(const FinishedGame& game) {
  const std::int64_t now = store_.now_ms();
  // The start is worked back from the time used: a limit of 60 with 20 left gives 40, so the game
  // began 40000 ms before now. The limit must not be negative, or clamp's bounds would cross.
  const int used = std::clamp(game.seconds_limit - game.seconds_left, 0, game.seconds_limit);
  AttemptRecord a{current().id,
                  game.snack,
                  game.game,
                  game.outcome,
                  game.score,
                  stars_earned(game.outcome, game.wrong_taps, game.seconds_left, game.seconds_limit),
                  game.wrong_taps,
                  game.seconds_left,
                  now - std::int64_t(used) * 1000,
                  now,
                  new_random_id()};
  store_.add_attempt(a);
  add_to_summary(a);
  return a.stars;
}

// Both the constructor and record() come through here, so loaded and new games count alike. A game
// not won adds only to plays and time.
void ProgressBook::add_to_summary(const AttemptRecord& a) {
  SnackProgress& p = summary_[{a.player_id, a.snack}];
  ++p.plays;
  p.last_played_at = std::max(p.last_played_at, a.ended_at);
  p.ms_played += std::max<std::int64_t>(a.ended_at - a.started_at, 0);
  if (a.outcome != Outcome::Won) return;
  std::optional<GameBest>& best = a.game == GameKind::Quiz ? p.quiz : p.kitchen;
  // This must run before best is filled: best may refer to p.kitchen, whose emptiness marks the
  // first kitchen win.
  if (!p.kitchen && a.game == GameKind::Kitchen) p.first_cooked_at = a.ended_at;
  if (!best) best = GameBest{a.score, a.stars};
  // Score and stars peak separately: 80 with 3 stars, then 90 with 1, leaves 90 and 3.
  best->score = std::max(best->score, a.score);
  best->stars = std::max(best->stars, a.stars);
}

SnackProgress ProgressBook::snack(std::string_view snack) const { return snack_of(current().id, snack); }

SnackProgress ProgressBook::snack_of(std::string_view player_id, std::string_view snack) const {
  auto it = summary_.find(std::pair<std::string, std::string>(player_id, snack));
  // A pair never played gives blank progress and adds no entry.
  return it == summary_.end() ? SnackProgress{} : it->second;
}

std::optional<std::string> ProgressBook::setting(std::string_view key) const {
  auto it = snapshot_.settings.find(SettingKey{current().id, std::string(key)});
  if (it == snapshot_.settings.end()) return std::nullopt;
  return it->second;
}

void ProgressBook::set_setting(std::string_view key, std::string value) {
  SettingKey k{current().id, std::string(key)};
  auto it = snapshot_.settings.find(k);
  if (it != snapshot_.settings.end() && it->second == value) return;
  // The store gets the value first, as the next line moves it away. An unchanged value returned
  // above without a write.
  store_.set_setting(k, value);
  snapshot_.settings[k] = std::move(value);
}

std::optional<std::string> ProgressBook::setting_of(std::string_view player_id, std::string_view key) const {
  auto it = snapshot_.settings.find(SettingKey{std::string(player_id), std::string(key)});
  if (it == snapshot_.settings.end()) return std::nullopt;
  return it->second;
}

void ProgressBook::set_setting_of(std::string_view player_id, std::string_view key, std::string value) {
  // Settings for an unknown player are dropped, so none are kept without a card.
  if (!find(player_id)) return;
  SettingKey k{std::string(player_id), std::string(key)};
  auto it = snapshot_.settings.find(k);
  if (it != snapshot_.settings.end() && it->second == value) return;
  store_.set_setting(k, value);
  snapshot_.settings[k] = std::move(value);
}

const PlayerCard* ProgressBook::find(std::string_view player_id) const {
  for (const PlayerCard& p : snapshot_.players)
    if (p.id == player_id) return &p;
  return nullptr;
}

bool ProgressBook::clear_attempts(std::string_view player_id) {
  if (!find(player_id)) return false;
  const std::string id(player_id);
  store_.clear_attempts(id);
  std::erase_if(summary_, [&](const auto& entry) { return entry.first.first == id; });
  return true;
}

bool ProgressBook::remove_player(std::string_view player_id) {
  const PlayerCard* gone = find(player_id);
  if (!gone) return false;
  // Copied, since the view may point into the card erased below.
  const std::string id(player_id);
  const bool was_playing = current().id == id;
  const std::size_t index = std::size_t(gone - snapshot_.players.data());
  store_.remove_player(id);
  std::erase_if(summary_, [&](const auto& entry) { return entry.first.first == id; });
  std::erase_if(snapshot_.settings, [&](const auto& s) { return s.first.player_id == id; });
  snapshot_.players.erase(snapshot_.players.begin() + std::ptrdiff_t(index));
  if (!was_playing) {
    // Players after the gap move down one: with player 2 playing, removing player 0 makes the
    // index 1.
    if (index < current_) --current_;
    return true;
  }
  // Whoever plays next is written down afresh.
  snapshot_.settings.erase(kLastPlayer);
  // The front player already counts as current here, so choose writes it only because the key was
  // erased.
  current_ = 0;
  if (snapshot_.players.empty()) add_player("", kPlayerPictures[0].picture);
  else choose(snapshot_.players.front().id);
  return true;
}

// Asks the store, because the snapshot's records were emptied at construction.
std::vector<AttemptRecord> ProgressBook::attempts(std::string_view player_id) {
  return store_.attempts(std::string(player_id));
}

}  // namespace shell
