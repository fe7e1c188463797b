// The results as CSV: written from a real progress file of two players with
// games of every kind, and read back by RFC 4180's rules: each field as it
// went in, names quoted and guarded against spreadsheet formulas, times at
// the computer's offset, the seconds each game lasted.
#include <gtest/gtest.h>


#include "progress/sqlite_store.h"
#include "reports/results_csv.h"
#include "reports_support.h"

namespace {

using reports_test::parse_csv;
using shell::AttemptRecord;
using shell::GameKind;
using shell::Outcome;
using shell::PlayerCard;

constexpr std::int64_t kDay = 1798934400000;  // 2027-01-03 00:00:00 UTC

using reports_test::finished_game;

TEST(ResultsCsv, FromARealProgressFileEveryGameReadsBackAsItWasPlayed) {
  reports_test::Scratch scratch;
  const std::string budi = "Budi, \"si Koki\"";  // a comma and quotes
  const std::string siti = "=HYPERLINK(\"http://x\")";  // a formula
  {
    progress::SqliteStore store(scratch.path());
    store.add_player({"p-budi", budi, "pemain_kucing", kDay});
    store.add_player({"p-siti", siti, "pemain_gajah", kDay});
    // 10:15:00.250 to 10:15:42.999 local at +07:00: 42 whole seconds.
    store.add_attempt(finished_game("p-budi", "lumpia", GameKind::Quiz, Outcome::Won, 60, 3, kDay + 11700250,
                              kDay + 11742999));
    store.add_attempt(finished_game("p-siti", "bolu", GameKind::Kitchen, Outcome::TimedOut, -5, 0, kDay + 20000000,
                              kDay + 20100000));
    store.add_attempt(finished_game("p-budi", "klepon", GameKind::Kitchen, Outcome::Left, 30, 0, kDay + 86400000,
                              kDay + 86461000));
    store.add_attempt(finished_game("p-siti", "getuk", GameKind::Quiz, Outcome::Won, 40, 1, kDay + 90000000,
                              kDay + 90050000));
    store.flush();
  }
  auto store = progress::open_progress_store(scratch.path());
  const shell::ProgressSnapshot snapshot = store->load();
  ASSERT_EQ(snapshot.attempts.size(), 4u);
  // The offset asked for is each moment's own: +07:00 before the second
  // day, +08:00 from it (a computer that moved).
  std::vector<std::int64_t> asked;
  auto offset = [&](std::int64_t at) {
    asked.push_back(at);
    return at < kDay + 86400000 ? 420 : 480;
  };
  std::string csv;
  reports::write_results_csv(snapshot, shell::Library{}, csv, offset);
  const auto rows = parse_csv(csv);
  const std::vector<std::vector<std::string>> expected{
      {"player", "snack", "game", "score", "stars", "result", "started", "ended", "seconds"},
      {budi, "lumpia", "quiz", "60", "3", "won", "2027-01-03T10:15:00+07:00", "2027-01-03T10:15:42+07:00", "42"},
      {"'" + siti, "bolu", "kitchen", "-5", "0", "timeout", "2027-01-03T12:33:20+07:00", "2027-01-03T12:35:00+07:00",
       "100"},
      {budi, "klepon", "kitchen", "30", "0", "left", "2027-01-04T08:00:00+08:00", "2027-01-04T08:01:01+08:00", "61"},
      {"'" + siti, "getuk", "quiz", "40", "1", "won", "2027-01-04T09:00:00+08:00", "2027-01-04T09:00:50+08:00", "50"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(asked.size(), 8u);
  EXPECT_EQ(csv.substr(0, 11), "player,snac") << "no byte order mark before the header";
}

TEST(ResultsCsv, TextFieldsAreQuotedGuardedAndUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Siti", "Siti"},
      {"Ani Budi", "Ani Budi"},
      {"Ani, Budi", "\"Ani, Budi\""},
      {"si \"Koki\"", "\"si \"\"Koki\"\"\""},
      {"dua\r\nbaris", "\"dua\r\nbaris\""},
      {"satu\nbaris", "\"satu\nbaris\""},
      {"=1+2", "'=1+2"},
      {"+62 812", "'+62 812"},
      {"-5", "'-5"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"=A1,B1", "\"'=A1,B1\""},
      {"Budi=Koki", "Budi=Koki"},
      {"'kutip", "'kutip"},
      {"Андрей", "Андрей"},
      {"小明", "小明"},
      {"Ana\xff", "Ana\xEF\xBF\xBD"},          // a stray byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"x\xE2\x82", "x\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(reports::csv_text_field(c.in), c.out) << c.in;
}

TEST(ResultsCsv, TimesAreIso8601AtTheOffsetGiven) {
  struct Case {
    std::int64_t at_ms;
    int offset;
    const char* text;
  } cases[] = {
      {0, 0, "1970-01-01T00:00:00+00:00"},
      {kDay + 36900000, 420, "2027-01-03T17:15:00+07:00"},
      {kDay, -330, "2027-01-02T18:30:00-05:30"},
      {kDay + 999, 0, "2027-01-03T00:00:00+00:00"},   // a moment's milliseconds are cut, not rounded
      {-1, 0, "1969-12-31T23:59:59+00:00"},            // and before 1970 too
      {1835395200000 + 43200000, 0, "2028-02-29T12:00:00+00:00"},  // a leap day
      {kDay - 1, 540, "2027-01-03T08:59:59+09:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(reports::iso8601(c.at_ms, c.offset), c.text) << c.at_ms;
}

TEST(ResultsCsv, SecondsAreWholeAndNeverNegative) {
  shell::ProgressSnapshot s;
  s.players.push_back({"p", "Ani", "pemain_kucing", 0});
  s.attempts.push_back(finished_game("p", "cucur", GameKind::Quiz, Outcome::Won, 10, 1, kDay, kDay + 61999));
  s.attempts.push_back(finished_game("p", "cucur", GameKind::Quiz, Outcome::Won, 10, 1, kDay, kDay + 999));
  s.attempts.push_back(finished_game("p", "cucur", GameKind::Quiz, Outcome::Left, 0, 0, kDay + 5000, kDay));  // clock set back
  // A game of a player the record does not have keeps its row, unnamed.
  s.attempts.push_back(finished_game("gone", "onde", GameKind::Kitchen, Outcome::Won, 80, 2, kDay, kDay + 100000));
  std::string csv;
  reports::write_results_csv(s, shell::Library{}, csv, nullptr);
  const auto rows = parse_csv(csv);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][8], "61");
  EXPECT_EQ(rows[2][8], "0");
  EXPECT_EQ(rows[3][8], "0");
  EXPECT_EQ(rows[4][0], "");
  EXPECT_EQ(rows[4][1], "onde");
  EXPECT_EQ(rows[4][6], "2027-01-03T00:00:00+00:00");  // no offset given: UTC
}

}  // namespace
