// A grown-up's file is written whole or not at all: a new file beside the
// target, renamed over it; a link planted at the target is replaced, never
// followed; a folder that is not there, a target that is a folder and a
// write that fails halfway are errors naming the path and the reason, and
// leave what was there with no stray file beside it. And the certificate
// says what the record holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "artwork/built_in.h"
#include "reports/atomic_file.h"
#include "reports/certificate_facts.h"
#include "reports/reports.h"
#include "reports_support.h"
#include "shell/progress_screens.h"

namespace {

namespace fs = std::filesystem;
using reports_test::listing;
using reports_test::read_file;
using reports_test::Scratch;
using reports_test::write_file;

TEST(FilesWrittenWhole, ANewFileAndAReplacedOne) {
  Scratch scratch;
  const fs::path target = scratch.path() / "hasil.csv";
  std::string error;
  ASSERT_TRUE(reports::write_file_whole(target, "satu\r\n", error)) << error;
  EXPECT_EQ(read_file(target), "satu\r\n");
  ASSERT_TRUE(reports::write_file_whole(target, "dua\r\n", error)) << error;
  EXPECT_EQ(read_file(target), "dua\r\n");
  EXPECT_EQ(listing(scratch.path()), std::vector<std::string>{"hasil.csv"});
  // The file takes the usual permissions of a new file (the umask's), not
  // those of a private temporary one.
  struct stat st {};
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(FilesWrittenWhole, ALinkAtTheTargetIsReplacedAndWhatItPointsAtIsLeftAlone) {
  Scratch scratch;
  const fs::path victim = scratch.path() / "progress.sqlite", target = scratch.path() / "hasil.csv";
  write_file(victim, "the children's record");
  fs::create_symlink(victim, target);
  // And a dangling one, pointing where a file would be made.
  const fs::path made = scratch.path() / "made-through-link", dangling = scratch.path() / "resep.pdf";
  fs::create_symlink(made, dangling);
  std::string error;
  ASSERT_TRUE(reports::write_file_whole(target, "player,snack\r\n", error)) << error;
  ASSERT_TRUE(reports::write_file_whole(dangling, "%PDF", error)) << error;
  EXPECT_EQ(read_file(victim), "the children's record");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_FALSE(fs::is_symlink(dangling));
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(read_file(target), "player,snack\r\n");
}

TEST(FilesWrittenWhole, WhatCannotBeWrittenIsAnErrorWithThePathAndTheReason) {
  Scratch scratch;
  fs::create_directory(scratch.path() / "folder");
  write_file(scratch.path() / "old.csv", "old");
  // A pipe stands for a device (/dev/full, say): renaming over it would
  // replace the device itself, as root.
  ASSERT_EQ(::mkfifo((scratch.path() / "pipe").c_str(), 0600), 0);
  struct Case {
    fs::path target;
    std::string reason;
  } cases[] = {
      {scratch.path() / "missing" / "hasil.csv", "No such file or directory"},
      {scratch.path() / "folder", "Is a directory"},
      {scratch.path() / "old.csv" / "hasil.csv", "Not a directory"},
      {scratch.path() / "pipe", "not a regular file (a device or a pipe)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(reports::write_file_whole(c.target, "x", error)) << c.target;
    EXPECT_EQ(error, c.target.string() + ": " + c.reason);
  }
  if (::geteuid() != 0) {  // root may write anywhere
    const fs::path locked = scratch.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(reports::write_file_whole(locked / "x.pdf", "x", error));
    EXPECT_EQ(error, (locked / "x.pdf").string() + ": Permission denied");
  }
  EXPECT_EQ(read_file(scratch.path() / "old.csv"), "old");
  EXPECT_EQ(listing(scratch.path()), (std::vector<std::string>{"folder", "old.csv", "pipe"}));
  EXPECT_TRUE(fs::is_fifo(scratch.path() / "pipe"));
  EXPECT_TRUE(listing(scratch.path() / "folder").empty());
}

TEST(FilesWrittenWhole, AWriteThatStopsHalfwayLeavesTheOldFile) {
  Scratch scratch;
  const fs::path target = scratch.path() / "resep.pdf";
  write_file(target, "the old recipe");
  std::string error;
  EXPECT_FALSE(reports::write_file_whole(
      target,
      [](reports::FileSink& sink, std::string& why) {
        sink.write("%PDF-1.5 half", 13);
        why = "the picture would not draw";
        return false;
      },
      error));
  EXPECT_EQ(error, target.string() + ": the picture would not draw");
  EXPECT_EQ(read_file(target), "the old recipe");
  EXPECT_EQ(listing(scratch.path()), std::vector<std::string>{"resep.pdf"});
}

TEST(FilesWrittenWhole, AFileTooLargeForTheDiskIsAnError) {
  // A limit on a file's size stands in for a full disk: the write fails
  // after the first bytes.
  Scratch scratch;
  const fs::path target = scratch.path() / "x.csv";
  write_file(target, "old");
  struct sigaction ignore {}, was {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &was);
  struct rlimit limit {}, before {};
  ::getrlimit(RLIMIT_FSIZE, &before);
  limit = before;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  const bool written = reports::write_file_whole(target, std::string(1 << 20, 'x'), error);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &was, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, target.string() + ": File too large");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(listing(scratch.path()), std::vector<std::string>{"x.csv"});
}

TEST(CertificateFacts, TheDishesAPlayerCookedInTheGamesOrderAndTheDayOfTheLast) {
  const shell::Library lib = artwork::load_built_in();
  constexpr std::int64_t kDay = 1798761600000;  // 2027-01-01 00:00 UTC
  auto game = [](std::string player, std::string snack, shell::GameKind kind, shell::Outcome outcome,
                 std::int64_t ended) {
    shell::AttemptRecord a;
    a.player_id = std::move(player);
    a.snack = std::move(snack);
    a.game = kind;
    a.outcome = outcome;
    a.started_at = ended - 60000;
    a.ended_at = ended;
    return a;
  };
  using shell::GameKind;
  using shell::Outcome;
  shell::ProgressSnapshot s;
  s.players = {{"a", "Ani", "pemain_kucing", kDay}, {"b", "Budi", "pemain_gajah", kDay}};
  s.attempts = {
      game("a", "kroket", GameKind::Kitchen, Outcome::Won, kDay + 3 * 86400000LL),
      game("a", "lumpia", GameKind::Kitchen, Outcome::Won, kDay + 5 * 86400000LL),
      game("a", "cucur", GameKind::Quiz, Outcome::Won, kDay + 9 * 86400000LL),        // a quiz cooks nothing
      game("a", "klepon", GameKind::Kitchen, Outcome::TimedOut, kDay + 9 * 86400000LL),  // nor a lost kitchen
      game("a", "kroket", GameKind::Kitchen, Outcome::Won, kDay + 20 * 86400000LL),  // cooked again: the first counts
      game("b", "getuk", GameKind::Kitchen, Outcome::Won, kDay + 30 * 86400000LL),
  };
  int asked_offset_at = 0;
  auto offset = [&](std::int64_t at) {
    asked_offset_at = int((at - kDay) / 86400000LL);
    return 420;
  };
  const reports::CertificateFacts ani = reports::certificate_facts(s, lib, "a", offset);
  std::vector<std::string> titles;
  for (const shell::Snack& snack : lib.snacks)
    if (snack.name == "lumpia" || snack.name == "kroket") titles.push_back(snack.title);
  EXPECT_EQ(ani.dishes, titles);
  EXPECT_EQ(ani.date, "6 Januari 2027");
  EXPECT_EQ(ani.date, shell::indonesian_date(kDay + 5 * 86400000LL, 420));
  EXPECT_EQ(asked_offset_at, 5);
  EXPECT_EQ(reports::certificate_facts(s, lib, "b", offset).dishes.size(), 1u);
  const reports::CertificateFacts nobody = reports::certificate_facts(s, lib, "c", offset);
  EXPECT_TRUE(nobody.dishes.empty());
  EXPECT_TRUE(nobody.date.empty());
}

}  // namespace
