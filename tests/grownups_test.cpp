// The grown-ups' corner, as a teacher or a parent uses it: the gate a child
// does not pass by chance, every child's results and the chart, one child's
// games, the settings (relaxed play, volumes, mute) and clearing or removing
// a player, asked twice; and under it the stores that forget what a grown-up
// asked them to, and nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "progress/journal_store.h"
#include "progress/sqlite_store.h"
#include "shell/progress.h"

namespace {

namespace fs = std::filesystem;
using shell::AttemptRecord;
using shell::GameKind;
using shell::Outcome;

// ---- the stores: clearing and removing ----------------------------------------------

struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "dapur-grownups-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
  fs::path path;
};

// A store of one kind, and the same record opened again as the next run would.
struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<shell::ProgressStore>(ScratchFolder&, std::vector<std::string>&)> open;
  bool lasts;  // whether a reopened store reads what the first kept
};

const StoreKind kStoreKinds[] = {
    {"memory", [](ScratchFolder&, std::vector<std::string>&) { return std::make_unique<shell::MemoryStore>(); },
     false},
    {"sqlite",
     [](ScratchFolder& folder, std::vector<std::string>&) -> std::unique_ptr<shell::ProgressStore> {
       return std::make_unique<progress::SqliteStore>(folder.path);
     },
     true},
    {"journal",
     [](ScratchFolder&, std::vector<std::string>& page) -> std::unique_ptr<shell::ProgressStore> {
       return std::make_unique<progress::JournalStore>(
           page,
           [&page](const std::string& record) {
             page.push_back(record);
             return true;
           },
           [] { return std::int64_t(1798761600000); });
     },
     true},
};

shell::FinishedGame won(const char* snack, GameKind game, int score) {
  return {snack, game, Outcome::Won, score, 0, 60, 100};
}

TEST(ForgettingStores, ClearingAndRemovingTouchOnlyThatPlayerAndLast) {
  for (const StoreKind& kind : kStoreKinds) {
    SCOPED_TRACE(kind.name);
    ScratchFolder folder;
    std::vector<std::string> page;
    std::string ani, budi, citra;
    {
      std::unique_ptr<shell::ProgressStore> store = kind.open(folder, page);
      shell::ProgressBook book(*store);
      ani = book.add_player("Ani", "pemain_kucing").player->id;
      book.record(won("bolu", GameKind::Quiz, 80));
      book.record(won("bolu", GameKind::Kitchen, 90));
      book.set_setting("muted", "1");
      budi = book.add_player("Budi", "pemain_gajah").player->id;
      book.record(won("klepon", GameKind::Kitchen, 70));
      book.record({"lupis", GameKind::Quiz, Outcome::TimedOut, 10, 3, 0, 100});
      book.set_setting("relaxed", "1");
      citra = book.add_player("Citra", "pemain_ikan").player->id;
      book.record(won("getuk", GameKind::Quiz, 60));

      ASSERT_EQ(book.attempts(budi).size(), 2u);
      EXPECT_EQ(book.attempts(budi)[0].snack, "klepon");
      EXPECT_EQ(book.attempts(budi)[1].outcome, Outcome::TimedOut);
      EXPECT_FALSE(book.clear_attempts("nobody"));
      EXPECT_FALSE(book.remove_player("nobody"));

      ASSERT_TRUE(book.clear_attempts(ani));
      EXPECT_TRUE(book.attempts(ani).empty());
      EXPECT_FALSE(book.snack_of(ani, "bolu").kitchen);
      EXPECT_EQ(book.snack_of(ani, "bolu").plays, 0);
      EXPECT_EQ(book.setting_of(ani, "muted"), "1") << "clearing games keeps the settings";

      ASSERT_TRUE(book.remove_player(budi));
      EXPECT_FALSE(book.find_by_name("Budi"));
      EXPECT_TRUE(book.attempts(budi).empty());
      EXPECT_EQ(book.snack_of(budi, "klepon").plays, 0);
      EXPECT_EQ(book.current().id, citra) << "the one playing plays on";
      EXPECT_EQ(book.snack_of(citra, "getuk").quiz, (shell::GameBest{60, 3}));
      store->flush();
      EXPECT_TRUE(store->take_notices().empty());
    }
    if (!kind.lasts) continue;
    std::unique_ptr<shell::ProgressStore> again = kind.open(folder, page);
    shell::ProgressBook book(*again);
    EXPECT_TRUE(again->take_notices().empty()) << "a clearing or a removal reads back as one";
    ASSERT_EQ(book.players().size(), 3u);  // the first start's own, Ani and Citra
    EXPECT_TRUE(book.find_by_name("Ani"));
    EXPECT_FALSE(book.find_by_name("Budi"));
    EXPECT_TRUE(book.attempts(ani).empty());
    EXPECT_EQ(book.snack_of(ani, "bolu").plays, 0);
    EXPECT_EQ(book.setting_of(ani, "muted"), "1");
    EXPECT_EQ(book.setting_of(budi, "relaxed"), std::nullopt);
    EXPECT_EQ(book.attempts(citra).size(), 1u);
    EXPECT_EQ(book.current().id, citra);
  }
}

TEST(ForgettingStores, RemovingTheOnePlayingHandsThePlayOnAndTheLastMakesANewOne) {
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  const std::string first = book.current().id;
  const std::string ani = book.add_player("Ani", "pemain_kucing").player->id;
  ASSERT_TRUE(book.remove_player(ani));
  EXPECT_EQ(book.current().id, first);
  ASSERT_TRUE(book.remove_player(first));
  ASSERT_EQ(book.players().size(), 1u);
  EXPECT_NE(book.current().id, first);
  // The next run starts with the new one too.
  shell::ProgressBook next(store);
  EXPECT_EQ(next.current().id, book.current().id);
}

TEST(ForgettingStores, TheSqliteFileHoldsNoRowOfARemovedPlayer) {
  ScratchFolder folder;
  std::string gone;
  {
    progress::SqliteStore store(folder.path);
    shell::ProgressBook book(store);
    gone = book.add_player("Rob'); DELETE FROM x;--", "pemain_kura").player->id;
    book.record(won("onde", GameKind::Kitchen, 50));
    book.set_setting("muted", "1");
    book.add_player("Dewi", "pemain_rusa");
    book.record(won("onde", GameKind::Kitchen, 40));
    ASSERT_TRUE(book.remove_player(gone));
    store.flush();
  }
  progress::SqliteStore again(folder.path);
  shell::ProgressSnapshot s = again.load();
  EXPECT_EQ(s.players.size(), 2u);
  ASSERT_EQ(s.attempts.size(), 1u);
  EXPECT_NE(s.attempts[0].player_id, gone);
  for (const auto& [key, value] : s.settings) EXPECT_NE(key.player_id, gone);
}

}  // namespace
