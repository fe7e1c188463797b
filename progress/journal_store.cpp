// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/journal_store.h"

#include "shell/language.h"

#include <charconv>
#include <optional>
#include <utility>

namespace progress {

namespace {

// Turns each change of progress into one line of text and rebuilds the players, games and settings
// from such lines. The record builders all go through joined(), which escapes the fields. replay()
// undoes that with fields_of() and lets read_record() apply each line, in order, to one growing
// snapshot. JournalStore holds the old lines until load() replays them; after that a change goes
// out through keep() as one new line, and attempts_ is updated beside it for the changes that
// touch games. The first append that fails ends all later ones, while the state in memory goes on
// changing.
constexpr std::string_view kVersion = "1";
// An attempt's record carries its id from version 2 on; one of version 1
// (written before games had ids) is read as it is, without one.
constexpr std::string_view kAttemptVersion = "2";

// Leaves no raw tab or line break in the field, so those can only mean a separator or a damaged
// line. The backslash is doubled too, which lets fields_of() tell a typed backslash and t from an
// escaped tab.
std::string escaped(std::string_view field) {
  std::string out;
  for (char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string joined(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    // The separator depends on the line having text already, so the first field must not be empty;
    // here it is the record's kind. A later empty field still gets its tab and keeps its position.
    if (!line.empty()) line += '\t';
    line += escaped(f);
  }
  return line;
}

// The fields of a record, or nothing for a malformed escape.
std::optional<std::vector<std::string>> fields_of(std::string_view line) {
  // Starts with one field, so an empty line gives a single empty field, which read_record() turns
  // down for having fewer than two.
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\') {
      // A backslash at the very end has nothing to escape: the line was cut short.
      if (++i == line.size()) return std::nullopt;
      switch (line[i]) {
        case '\\': fields.back() += '\\'; break;
        case 't': fields.back() += '\t'; break;
        case 'n': fields.back() += '\n'; break;
        case 'r': fields.back() += '\r'; break;
        default: return std::nullopt;
      }
    } else if (c == '\n') {
      return std::nullopt;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Takes the text only when all of it is a number that fits Int: "12" passes, while "12x", "+12",
// an empty field and an overflowing value do not.
template <typename Int>
bool number(const std::string& text, Int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Applies one record to the snapshot, or returns false and leaves the snapshot as it was: every
// check of a kind comes before its first change. The field counts include kind and version, so an
// attempt has 12 fields without an id and 13 with one.
bool read_record(const std::vector<std::string>& f, shell::ProgressSnapshot& into) {
  if (f.size() < 2) return false;
  if (f[0] == "attempt" && ((f[1] == kVersion && f.size() == 12) || (f[1] == kAttemptVersion && f.size() == 13))) {
    shell::AttemptRecord a;
    a.player_id = f[2];
    a.snack = f[3];
    auto game = shell::game_kind_from_name(f[4]);
    auto outcome = shell::outcome_from_name(f[5]);
    if (!game || !outcome) return false;
    a.game = *game;
    a.outcome = *outcome;
    if (!number(f[6], a.score) || !number(f[7], a.stars) || !number(f[8], a.wrong_taps) ||
        !number(f[9], a.seconds_left) || !number(f[10], a.started_at) || !number(f[11], a.ended_at))
      return false;
    if (a.stars < 0 || a.stars > 3) return false;
    if (f.size() == 13) {
      if (f[12].empty()) return false;
      a.id = f[12];
    }
    into.attempts.push_back(std::move(a));
    return true;
  }
  if (f[1] != kVersion) return false;
  if (f[0] == "player" && f.size() == 6) {
    shell::PlayerCard p{f[2], f[3], f[4], 0};
    if (p.id.empty() || !number(f[5], p.created_at)) return false;
    // A second record for a player still in the snapshot is refused and the first one stands.
    // After a removal the same id can be added again.
    for (const shell::PlayerCard& known : into.players)
      if (known.id == p.id) return false;
    into.players.push_back(std::move(p));
    return true;
  }
  if (f[0] == "setting" && f.size() == 5) {
    // A later value for the same player and key replaces the earlier one, so the last record wins.
    into.settings[{f[2], f[3]}] = f[4];
    return true;
  }
  if ((f[0] == "cleared" || f[0] == "removed") && f.size() == 3 && !f[2].empty()) {
    const std::string& id = f[2];
    // Only games replayed so far are dropped; those in later records stay. This is why the order
    // of the journal matters.
    std::erase_if(into.attempts, [&](const shell::AttemptRecord& a) { return a.player_id == id; });
    if (f[0] == "removed") {
      std::erase_if(into.players, [&](const shell::PlayerCard& p) { return p.id == id; });
      std::erase_if(into.settings, [&](const auto& s) { return s.first.player_id == id; });
    }
    return true;
  }
  return false;
}

}  // namespace

std::string player_record(const shell::PlayerCard& p) {
  return joined({"player", std::string(kVersion), p.id, p.name, p.picture, std::to_string(p.created_at)});
}

std::string attempt_record(const shell::AttemptRecord& a) {
  return joined({"attempt", std::string(kAttemptVersion), a.player_id, a.snack, shell::game_kind_name(a.game),
                 shell::outcome_name(a.outcome), std::to_string(a.score), std::to_string(a.stars),
                 std::to_string(a.wrong_taps), std::to_string(a.seconds_left), std::to_string(a.started_at),
                 std::to_string(a.ended_at), a.id});
}

std::string setting_record(const shell::SettingKey& key, const std::string& value) {
  return joined({"setting", std::string(kVersion), key.player_id, key.key, value});
}

std::string cleared_record(const std::string& player_id) {
  return joined({"cleared", std::string(kVersion), player_id});
}

std::string removed_record(const std::string& player_id) {
  return joined({"removed", std::string(kVersion), player_id});
}

Replayed replay(const std::vector<std::string>& records) {
  Replayed out;
  for (const std::string& line : records) {
    std::optional<std::vector<std::string>> f = fields_of(line);
    // Both a line that does not split and one that does not apply count once, and the replay
    // carries on.
    if (!f || !read_record(*f, out.snapshot)) ++out.unreadable;
  }
  // An attempt of a player that no record made stays in the journal but
  // not in the game: no card would show it.
  std::erase_if(out.snapshot.attempts, [&](const shell::AttemptRecord& a) {
    // Checked after the whole journal, so a game may come before its player's record. The count
    // inside the test is right because std::erase_if tests each game once.
    for (const shell::PlayerCard& p : out.snapshot.players)
      if (p.id == a.player_id) return false;
    ++out.unreadable;
    return true;
  });
  return out;
}

// The count on a line of its own: the title translates the sentence alone.
std::string unreadable_records_notice(int records) {
  return std::string(shell::N_("Sebagian catatan permainan tidak bisa dibaca dan dilewati. Catatan itu tetap "
                               "disimpan di peramban, tidak dihapus. Catatan yang dilewati:")) +
         "\n" + std::to_string(records);
}

JournalStore::JournalStore(std::vector<std::string> records, Append append, std::function<std::int64_t()> clock,
                           std::function<int(std::int64_t)> offset)
    : records_(std::move(records)), append_(std::move(append)), clock_(std::move(clock)), offset_(std::move(offset)) {}

shell::ProgressSnapshot JournalStore::load() {
  Replayed r = replay(records_);
  // The lines are released once replayed, so load() is meant to be called once: another call would
  // replay nothing and empty attempts_ as well.
  records_ = {};
  if (r.unreadable > 0) notices_.push_back(unreadable_records_notice(r.unreadable));
  // Copied before the snapshot is moved out below; attempts() answers from this list afterwards.
  attempts_ = r.snapshot.attempts;
  // A member of a local is not moved on return by itself, hence the explicit move.
  return std::move(r.snapshot);
}

void JournalStore::add_attempt(const shell::AttemptRecord& attempt) {
  attempts_.push_back(attempt);
  keep(attempt_record(attempt));
}

void JournalStore::clear_attempts(const std::string& player_id) {
  // Mirrors what read_record() does with the record written next, so this run and the next visit
  // agree.
  std::erase_if(attempts_, [&](const shell::AttemptRecord& a) { return a.player_id == player_id; });
  keep(cleared_record(player_id));
}

void JournalStore::remove_player(const std::string& player_id) {
  std::erase_if(attempts_, [&](const shell::AttemptRecord& a) { return a.player_id == player_id; });
  keep(removed_record(player_id));
}

std::vector<shell::AttemptRecord> JournalStore::attempts(const std::string& player_id) {
  std::vector<shell::AttemptRecord> out;
  for (const shell::AttemptRecord& a : attempts_)
    if (a.player_id == player_id) out.push_back(a);
  return out;
}

void JournalStore::keep(const std::string& record) {
  // Once a save has failed nothing more is appended, so the journal has no gap followed by later
  // records. An empty append_ counts as a failed save.
  if (!told_cannot_save_ && !(append_ && append_(record))) cannot_save();
}

void JournalStore::cannot_save() {
  if (told_cannot_save_) return;
  told_cannot_save_ = true;
  notices_.push_back(kCannotSaveNotice);
}

std::vector<std::string> JournalStore::take_notices() {
  std::vector<std::string> out;
  // The swap leaves notices_ empty, so each notice is handed out once.
  out.swap(notices_);
  return out;
}

}  // namespace progress
