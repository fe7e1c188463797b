// The game's own program with the grown-ups' options, run as a grown-up
// would from a shell (no display, a scratch DAPUR_DATA_DIR): what each
// writes, what it says, its exit code, and that the progress file is read
// and never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "progress/sqlite_store.h"
#include "reports_support.h"

#ifndef DAPUR_GAME
#error "DAPUR_GAME names the game's program"
#endif

namespace {

namespace fs = std::filesystem;
using reports_test::listing;
using reports_test::parse_csv;
using reports_test::Ran;
using reports_test::read_file;
using reports_test::Scratch;

constexpr std::int64_t kDay = 1798934400000;  // 2027-01-03 00:00:00 UTC
const char* const kSnacks[] = {"lumpia", "bolu", "cucur", "cenil", "klepon", "onde", "semar", "lupis", "getuk", "kroket"};

// The environment of a grown-up's shell with no display: the sanitizers'
// options carried on (with fontconfig's own leak passed over, in a file
// under `home`), the progress in `data`, UTC as the computer's time.
std::vector<std::string> environment(const fs::path& data, const fs::path& home) {
  // Built from fixed values, not copied from the caller's environment, so no display setting slips
  // in, and HOME points into the scratch folder.
  std::vector<std::string> env{"DAPUR_DATA_DIR=" + data.string(), "HOME=" + home.string(), "TZ=UTC",
                               "PATH=/usr/bin:/bin"};
  // Passed on only when set: getenv gives null otherwise, and a string cannot be made from null.
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  const fs::path suppressions = home / "lsan.supp";
  reports_test::write_file(suppressions, reports_test::kLeakSuppressions);
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // The caller's own options stay in front, joined by a colon. Printing of matched suppressions is
  // turned off because several tests expect the error output to be empty or to match exactly.
  env.push_back(std::string("LSAN_OPTIONS=") + (lsan ? std::string(lsan) + ":" : "") +
                "print_suppressions=0:suppressions=" + suppressions.string());
  return env;
}

// Each test gets a scratch folder of its own. No progress folder is made up front, so a test that
// needs one calls make_progress or creates it, and the others can check that the program made
// none.
class CommandLine : public ::testing::Test {
 protected:
  fs::path data() const { return scratch_.path() / "data"; }
  // Output files lie beside the progress folder, not in it, so writing them does not alter that
  // folder's listing.
  fs::path out(const std::string& name) const { return scratch_.path() / name; }
  // Takes the arguments by value because the program's path has to go in front of them.
  Ran dapur(std::vector<std::string> args) {
    args.insert(args.begin(), DAPUR_GAME);
    return reports_test::run(args, environment(data(), scratch_.path()), scratch_.path());
  }
  // A progress file as the game leaves it: two players, games of each kind.
  void make_progress() {
    // The store is local, so it is closed again before a test starts the program on the same file.
    progress::SqliteStore store(data());
    // The comma and the quotes in this name make the export quote the field, and the certificate
    // test looks the player up by the same text.
    store.add_player({"p-ani", "Ani, \"si Koki\"", "pemain_kucing", kDay});
    store.add_player({"p-dmitri", "Дмитрий", "pemain_rusa", kDay});
    auto add = [&](const char* player, const char* snack, shell::GameKind g, shell::Outcome o, int score, int stars,
                   std::int64_t start, std::int64_t end) {
      // Start and end are given in milliseconds after midnight of kDay: 36000000 is ten hours, so
      // that game starts at 10:00:00 UTC.
      store.add_attempt(reports_test::finished_game(player, snack, g, o, score, stars, kDay + start, kDay + end));
    };
    add("p-ani", "lumpia", shell::GameKind::Quiz, shell::Outcome::Won, 60, 3, 36000000, 36045500);
    add("p-ani", "lumpia", shell::GameKind::Kitchen, shell::Outcome::Won, 90, 2, 36100000, 36190000);
    // The second player wins neither game, which the certificate test relies on for its "has not
    // cooked a dish yet" case.
    add("p-dmitri", "bolu", shell::GameKind::Kitchen, shell::Outcome::TimedOut, 40, 0, 40000000, 40100000);
    add("p-dmitri", "onde", shell::GameKind::Quiz, shell::Outcome::Left, 0, 0, 41000000, 41010000);
    store.set_setting({"", "player"}, "p-dmitri");
    store.flush();
  }

  Scratch scratch_;
};

// One line, "dapur: ...".
void expect_one_line(const std::string& err) {
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(err.rfind("dapur: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(CommandLine, HelpListsTheOptionsAndTheSnacks) {
  for (const char* help : {"--help", "-h"}) {
    Ran r = dapur({help});
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* option : {"--export-results FILE", "--print-recipe SNACK FILE", "--print-certificate PLAYER FILE"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    for (const char* snack : kSnacks) EXPECT_NE(r.out.find(snack), std::string::npos) << snack;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(fs::exists(data())) << "help makes no progress folder";
}

TEST_F(CommandLine, WrongUseIsOneLineAndExitCode2) {
  // In turn: no file, one file too many, a snack without a file, neither player nor file, and a
  // word after an option that takes none.
  const std::vector<std::vector<std::string>> cases{
      {"--export-results"},
      {"--export-results", "a.csv", "b.csv"},
      {"--print-recipe", "lumpia"},
      {"--print-certificate"},
      {"--help", "more"},
  };
  for (const auto& args : cases) {
    Ran r = dapur(args);
    // Code 2 is for a command line that is malformed; a well-formed request that cannot be met,
    // such as an unknown snack, gives 1.
    EXPECT_EQ(r.code, 2) << args[0];
    expect_one_line(r.err);
    EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
  }
}

TEST_F(CommandLine, ExportResultsWritesEveryGameAndLeavesTheProgressFileAsItWas) {
  make_progress();
  const fs::path file = data() / progress::kFileName;
  const std::string before = read_file(file);
  // The listing catches side files, such as a journal SQLite might leave beside the database,
  // which comparing the progress file alone would miss.
  const std::vector<std::string> folder_before = listing(data());
  struct stat st_before {};
  // Has to succeed, or the times compared at the end would be those of an empty struct.
  ASSERT_EQ(::stat(file.c_str(), &st_before), 0);

  Ran r = dapur({"--export-results", out("hasil.csv").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto rows = parse_csv(read_file(out("hasil.csv")));
  // Rows come in the order the games were added. The first game lasts 45500 ms, which is written
  // as an end of 10:00:45 and 45 seconds, the half second dropped.
  const std::vector<std::vector<std::string>> expected{
      {"player", "snack", "game", "score", "stars", "result", "started", "ended", "seconds"},
      {"Ani, \"si Koki\"", "lumpia", "quiz", "60", "3", "won", "2027-01-03T10:00:00+00:00", "2027-01-03T10:00:45+00:00",
       "45"},
      {"Ani, \"si Koki\"", "lumpia", "kitchen", "90", "2", "won", "2027-01-03T10:01:40+00:00",
       "2027-01-03T10:03:10+00:00", "90"},
      {"Дмитрий", "bolu", "kitchen", "40", "0", "timeout", "2027-01-03T11:06:40+00:00", "2027-01-03T11:08:20+00:00",
       "100"},
      {"Дмитрий", "onde", "quiz", "0", "0", "left", "2027-01-03T11:23:20+00:00", "2027-01-03T11:23:30+00:00", "10"},
  };
  EXPECT_EQ(rows, expected);

  EXPECT_EQ(read_file(file), before) << "the progress file changed";
  struct stat st_after {};
  ASSERT_EQ(::stat(file.c_str(), &st_after), 0);
  // The bytes could be equal after a rewrite; an unchanged modification time, down to the
  // nanosecond, shows that nothing was written.
  EXPECT_EQ(st_after.st_mtim.tv_sec, st_before.st_mtim.tv_sec);
  EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
  EXPECT_EQ(listing(data()), folder_before);
}

TEST_F(CommandLine, TheComputersOffsetIsInTheTimes) {
  make_progress();
  std::vector<std::string> env = environment(data(), scratch_.path());
  // POSIX counts this offset westward, so WIB-7 is seven hours ahead of UTC. The entry is
  // replaced, not added, because with two TZ entries it would be unclear which one counts.
  for (std::string& e : env)
    if (e == "TZ=UTC") e = "TZ=WIB-7";  // Jakarta
  Ran r = reports_test::run({DAPUR_GAME, "--export-results", out("hasil.csv").string()}, env, scratch_.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = parse_csv(read_file(out("hasil.csv")));
  // The header and four games; it also guards the index into rows below.
  ASSERT_EQ(rows.size(), 5u);
  // Column 6 is the start: 10:00 UTC in the first game becomes 17:00 with +07:00.
  EXPECT_EQ(rows[1][6], "2027-01-03T17:00:00+07:00");
}

TEST_F(CommandLine, NoProgressYetIsAHeaderAndNoFileIsMade) {
  Ran r = dapur({"--export-results", out("hasil.csv").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // Compared as raw text, not parsed, so the CRLF line end is checked as well.
  EXPECT_EQ(read_file(out("hasil.csv")), "player,snack,game,score,stars,result,started,ended,seconds\r\n");
  EXPECT_FALSE(fs::exists(data()));
  expect_one_line(r.err);  // says there is nothing yet
  EXPECT_NE(r.err.find(data().string()), std::string::npos) << r.err;
}

TEST_F(CommandLine, AnUnreadableProgressFileIsSetAsideAndSaidSo) {
  fs::create_directory(data());
  reports_test::write_file(data() / progress::kFileName, "not a database, just words that are long enough");
  Ran r = dapur({"--export-results", out("hasil.csv").string()});
  // A record that cannot be read does not fail the export: the program reports it and still ends
  // with 0.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("dapur: Catatan permainan yang lama tidak bisa dibaca"), std::string::npos) << r.err;
  bool aside = false;
  // Only the prefix is compared, since the rest of the name is left open here.
  for (const std::string& name : listing(data())) aside = aside || name.rfind("progress.sqlite.unreadable-", 0) == 0;
  EXPECT_TRUE(aside);
  EXPECT_NE(r.err.find("progress.sqlite.unreadable-"), std::string::npos) << "the notice names the file";
}

TEST_F(CommandLine, AnUnwritableTargetIsOneLineWithThePathAndTheReason) {
  make_progress();
  // The folder "missing" is never created, so opening the file fails, and the system's own reason
  // must follow the path.
  const std::string target = out("missing/hasil.csv").string();
  Ran r = dapur({"--export-results", target});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "dapur: " + target + ": No such file or directory\n");
}

TEST_F(CommandLine, PrintRecipeWritesTheSnacksPageAndNamesTheSnacksForAnUnknownOne) {
  Ran r = dapur({"--print-recipe", "klepon", out("klepon.pdf").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(out("klepon.pdf")).substr(0, 5), "%PDF-");
  // The page's text is checked only where pdftotext is installed; elsewhere the "%PDF-" check
  // stands alone.
  if (!reports_test::on_path("pdftotext").empty()) {
    auto pdf = reports_test::read_pdf(out("klepon.pdf"), scratch_.path());
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_NE(pdf.text.find("Klepon"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(data())) << "a recipe needs no progress";

  // The name carries an escape byte and "[2J", which clears a terminal. The message has to show
  // the byte as the four characters \x1b instead of sending it on.
  Ran unknown = dapur({"--print-recipe", "nasi\x1b[2J", out("nasi.pdf").string()});
  EXPECT_EQ(unknown.code, 1);
  expect_one_line(unknown.err);
  EXPECT_NE(unknown.err.find("nasi\\x1b[2J"), std::string::npos) << "a control character is shown escaped";
  for (const char* snack : kSnacks) EXPECT_NE(unknown.err.find(snack), std::string::npos) << snack;
  EXPECT_FALSE(fs::exists(out("nasi.pdf")));
}

TEST_F(CommandLine, PrintCertificateForAPlayerByName) {
  make_progress();
  const std::string before = read_file(data() / progress::kFileName);
  Ran r = dapur({"--print-certificate", "Ani, \"si Koki\"", out("ani.pdf").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  if (!reports_test::on_path("pdftotext").empty()) {
    auto pdf = reports_test::read_pdf(out("ani.pdf"), scratch_.path());
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_NE(pdf.text.find("Ani, \"si Koki\""), std::string::npos) << pdf.text;
    EXPECT_NE(pdf.text.find("Lumpia"), std::string::npos) << pdf.text;
    EXPECT_NE(pdf.text.find("3 Januari 2027"), std::string::npos) << pdf.text;
    // Bolu appears in the record only as the other player's timed-out game, so it must not reach
    // this certificate.
    EXPECT_EQ(pdf.text.find("Bolu"), std::string::npos) << "only what was cooked";
  }
  EXPECT_EQ(read_file(data() / progress::kFileName), before);

  struct Case {
    std::string player, says;
  } cases[] = {
      {"Budi", "no player is called 'Budi'; the players are Ani, \"si Koki\", Дмитрий"},
      {"Дмитрий", "'Дмитрий' has not cooked a dish yet"},
  };
  for (const Case& c : cases) {
    Ran bad = dapur({"--print-certificate", c.player, out("x.pdf").string()});
    EXPECT_EQ(bad.code, 1) << c.player;
    // The whole message is compared, so the order of the listed players and the quotes around the
    // name count too.
    EXPECT_EQ(bad.err, "dapur: " + c.says + "\n");
    EXPECT_FALSE(fs::exists(out("x.pdf")));
  }
}

TEST_F(CommandLine, TwoPlayersOfOneNameGetNoCertificateForEitherOne) {
  {
    // The inner block closes the store before the program opens the file. The two players differ
    // only in their ids.
    progress::SqliteStore store(data());
    store.add_player({"k1", "Kucing", "pemain_kucing", kDay});
    store.add_player({"k2", "Kucing", "pemain_kucing", kDay});
    store.flush();
  }
  Ran r = dapur({"--print-certificate", "Kucing", out("k.pdf").string()});
  // A name alone cannot tell the two apart, so the program refuses and does not pick one.
  EXPECT_EQ(r.code, 1);
  expect_one_line(r.err);
  EXPECT_NE(r.err.find("2 players are called 'Kucing'"), std::string::npos) << r.err;
}

}  // namespace
