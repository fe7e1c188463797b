// SPDX-License-Identifier: GPL-3.0-or-later
// Progress as a journal of records, one per change, for a place that keeps
// lines and nothing more: the browser's IndexedDB, where the page appends
// each record as it comes and gives them all back, in order, on the next
// visit. Standard library only, so the same code runs, and is tested, here.
//
// A record is one line of tab-separated fields, its first the kind and its
// second the record's version:
//
//   player  1 ID NAME PICTURE CREATED_AT
//   attempt 2 PLAYER SNACK GAME OUTCOME SCORE STARS WRONG_TAPS SECONDS_LEFT STARTED_AT ENDED_AT ID
//                    (version 1, without the ID, is still read)
//   setting 1 PLAYER KEY VALUE
//   cleared 1 PLAYER            (a grown-up cleared the player's games)
//   removed 1 PLAYER            (a grown-up removed the player)
//
// The journal only ever grows: a clearing or a removal is a record of its
// own, and replaying it forgets what came before it of that player.
// with a backslash, a tab and a line break in a field written \\, \t, \n.
// A record that cannot be read (damaged, or from a newer game) is left where
// it is, skipped, and said once; the rest are read as they stand.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/notices.h"
#include "shell/progress.h"

namespace progress {

std::string player_record(const shell::PlayerCard& p);
std::string attempt_record(const shell::AttemptRecord& a);
std::string setting_record(const shell::SettingKey& key, const std::string& value);
std::string cleared_record(const std::string& player_id);
std::string removed_record(const std::string& player_id);

// The record the journal's records make, and how many could not be read.
struct Replayed {
  shell::ProgressSnapshot snapshot;
  int unreadable = 0;
};
Replayed replay(const std::vector<std::string>& records);

class JournalStore : public shell::ProgressStore {
 public:
  // `append` keeps one record and answers whether it could; `clock` gives
  // the wall clock and `offset` the local time's distance from UTC.
  using Append = std::function<bool(const std::string& record)>;
  JournalStore(std::vector<std::string> records, Append append, std::function<std::int64_t()> clock,
               std::function<int(std::int64_t)> offset = {});

  shell::ProgressSnapshot load() override;
  void add_player(const shell::PlayerCard& player) override { keep(player_record(player)); }
  void add_attempt(const shell::AttemptRecord& attempt) override;
  void set_setting(const shell::SettingKey& key, const std::string& value) override {
    keep(setting_record(key, value));
  }
  void clear_attempts(const std::string& player_id) override;
  void remove_player(const std::string& player_id) override;
  std::vector<shell::AttemptRecord> attempts(const std::string& player_id) override;
  void flush() override {}
  std::vector<std::string> take_notices() override;
  std::int64_t now_ms() override { return clock_(); }
  int utc_offset_minutes(std::int64_t at_ms) override { return offset_ ? offset_(at_ms) : 0; }

  // The place said it cannot keep what comes (no storage in this browser, or
  // it is full): the game goes on, and says so once.
  void cannot_save();

 private:
  void keep(const std::string& record);
  std::vector<std::string> records_;
  std::vector<shell::AttemptRecord> attempts_;  // every game since the journal began, as replayed
  Append append_;
  std::function<std::int64_t()> clock_;
  std::function<int(std::int64_t)> offset_;
  bool told_cannot_save_ = false;
  std::vector<std::string> notices_;
};

// The notice for records that could not be read.
std::string unreadable_records_notice(int records);

}  // namespace progress
