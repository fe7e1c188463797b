// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's progress: a journal of records that the page keeps in its
// storage and hands back on the next visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/journal_store.h"

namespace {

using progress::JournalStore;

// The page's storage: every record it was handed, in order; it may refuse.
struct Page {
  std::vector<std::string> kept;
  bool refuses = false;
  JournalStore::Append append() {
    return [this](const std::string& record) {
      if (refuses) return false;
      kept.push_back(record);
      return true;
    };
  }
};

std::int64_t fixed_clock() { return 1798761600000; }

TEST(ProgressJournal, WhatAGameKeptComesBackOnTheNextVisitAsTyped) {
  const std::vector<std::string> names = {
      "Ani", "Siti Nur'aini", "Budi \"si\" \\t kecil\\", "\xea\xa6\xb1\xea\xa6\xb6 \xf0\x9f\x8d\xa9",
      "'); DROP TABLE x;--"};
  Page page;
  {
    JournalStore store({}, page.append(), fixed_clock);
    shell::ProgressBook book(store);
    for (const std::string& name : names) ASSERT_TRUE(book.add_player(name, "pemain_gajah").player) << name;
    book.record({"klepon", shell::GameKind::Kitchen, shell::Outcome::Won, 95, 0, 60, 100});
    book.set_setting("muted", "1");
    book.set_setting("note", "a\tb\nc\\");  // what a name cannot hold, a setting may
    EXPECT_TRUE(store.take_notices().empty());
  }
  for (const std::string& record : page.kept) EXPECT_EQ(record.find('\n'), std::string::npos) << record;

  JournalStore again(page.kept, page.append(), fixed_clock);
  shell::ProgressBook book(again);
  EXPECT_TRUE(again.take_notices().empty());
  ASSERT_EQ(book.players().size(), names.size() + 1);  // and the first start's own
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(book.players()[i + 1].name, names[i]);
  EXPECT_EQ(book.current().name, names.back());
  EXPECT_EQ(book.snack("klepon").kitchen, (shell::GameBest{95, 3}));
  EXPECT_EQ(book.setting("muted"), "1");
  EXPECT_EQ(book.setting("note"), "a\tb\nc\\");
}

TEST(ProgressJournal, RecordsThatCannotBeReadAreSkippedAndSaidOnce) {
  Page page;
  {
    JournalStore store({}, page.append(), fixed_clock);
    shell::ProgressBook book(store);
    book.record({"bolu", shell::GameKind::Quiz, shell::Outcome::Won, 90, 0, 40, 50});
  }
  const std::size_t good = page.kept.size();
  std::vector<std::string> records = page.kept;
  records.insert(records.begin() + 1, "attempt\t1\tnobody\tbolu\tquiz\twon\t90\t3\t0\t40\t0\t0");  // no such player
  records.push_back("attempt\t9\tsomeone\tbolu\tquiz\twon\t90\t3\t0\t40\t0\t0");                    // a newer game's
  records.push_back("attempt\t1\tx\tbolu\tquiz\twon\tninety\t3\t0\t40\t0\t0");                       // not a number
  records.push_back("setting\t1\tbad escape \\q\tkey\tvalue");
  records.push_back("?");
  records.push_back(records[0].substr(0, records[0].size() / 2));  // cut short

  JournalStore again(records, page.append(), fixed_clock);
  shell::ProgressBook book(again);
  const std::vector<std::string> notices = again.take_notices();
  ASSERT_EQ(notices.size(), 1u);
  // How many were skipped, on a line of its own after the sentence.
  EXPECT_TRUE(notices[0].ends_with(":\n6")) << notices[0];
  EXPECT_TRUE(again.take_notices().empty());
  EXPECT_EQ(book.snack("bolu").quiz, (shell::GameBest{90, 3}));
  EXPECT_EQ(page.kept.size(), good) << "reading wrote nothing, and removed nothing";
}

TEST(ProgressJournal, AStorageThatRefusesLeavesTheGameInMemoryAndSaysItOnce) {
  Page page;
  page.refuses = true;
  JournalStore store({}, page.append(), fixed_clock);
  shell::ProgressBook book(store);
  book.record({"getuk", shell::GameKind::Kitchen, shell::Outcome::Won, 80, 1, 10, 100});
  book.record({"getuk", shell::GameKind::Kitchen, shell::Outcome::Won, 85, 1, 10, 100});
  EXPECT_EQ(book.snack("getuk").kitchen, (shell::GameBest{85, 1}));
  const std::vector<std::string> notices = store.take_notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], progress::kCannotSaveNotice);
  book.record({"getuk", shell::GameKind::Quiz, shell::Outcome::Left, 0, 0, 20, 50});
  EXPECT_TRUE(store.take_notices().empty());
}

}  // namespace
