// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's commands and answers, to the letter.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "shell/scene_table.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

// The expected line is rebuilt from the scene table: the address, a space, then first_global + n -
// 1, so a scene's screen 1 has exactly first_global. One session serves the whole walk, so each
// goto starts from the screen the one before it reached.
TEST(Driver, GotoReachesEveryScreenWithItsGlobalNumber) {
  play::Session game;
  for (const shell::Scene& s : play::library().scenes.scenes()) {
    for (int n = 1; n <= s.screens; ++n) {
      std::string address = std::string(s.name) + "/" + std::to_string(n);
      EXPECT_EQ(game.ask("goto " + address), "");
      EXPECT_EQ(game.screen(), address + " " + std::to_string(s.first_global + n - 1));
    }
  }
}

// The addresses fail in different ways: a number below or past the range, an unknown scene, a
// missing or non-numeric number, an empty scene name, a second slash, a stray space, and a number
// too big for 64 bits. The screen is read after each one, so a refusal that still navigated would
// show at once.
TEST(Driver, GotoRefusesAddressesOutsideTheTable) {
  play::Session game;
  for (const char* bad : {"menu/0", "menu/5", "masak/1", "lumpia", "lumpia/x", "masak semar/14", "resep/-1",
                          "/1", "menu/1/2", "menu/ 1", "menu/99999999999999999999"}) {
    EXPECT_EQ(game.ask(std::string("goto ") + bad), std::string("error: no screen ") + bad);
    EXPECT_EQ(game.screen(), "menu/1 1") << bad;
  }
}

// Where the test asks for rfind("error: ", 0) == 0 it fixes only the start of the answer; the
// other answers are fixed whole. Comment and blank lines are accepted and answer nothing.
TEST(Driver, AnswersUnknownAndMalformedCommandsWithAnError) {
  play::Session game;
  EXPECT_EQ(game.ask("fly away"), "error: unknown command fly away");
  EXPECT_EQ(game.ask("click nothing_here"), "error: no element nothing_here");
  EXPECT_EQ(game.ask("get nothing_here"), "error: no element nothing_here");
  EXPECT_EQ(game.ask("wait soon").rfind("error: ", 0), 0u);
  EXPECT_EQ(game.ask("clickat 1").rfind("error: ", 0), 0u);
  EXPECT_EQ(game.ask("# a comment"), "");
  EXPECT_EQ(game.ask("   "), "");
  EXPECT_EQ(game.screen(), "menu/1 1");
  EXPECT_EQ(game.sounds(), "sounds opening~:0") << "nothing above moved the clock";
}

TEST(Driver, KeyKnowsTheGamesKeysByTheirNamesAndNoOthers) {
  struct Case {
    const char* command;
    const char* answer;
  };
  const Case cases[] = {
      {"key Tab", ""},          {"key shift+Tab", ""},  {"key Return", ""}, {"key space", ""},
      {"key Escape", ""},       {"key F11", ""},        {"key m", ""},
      {"key tab", "error: unknown key tab"},            {"key Enter", "error: unknown key Enter"},
      {"key shift+tab", "error: unknown key shift+tab"}, {"key", "error: usage: key NAME"},
      {"key Tab Tab", "error: usage: key NAME"},
  };
  for (const Case& c : cases) {
    // A fresh session per key, so that focus set by one case cannot pass for the effect of the
    // next.
    play::Session game;
    EXPECT_EQ(game.ask(c.command), c.answer) << c.command;
    // Only Tab and Shift+Tab move the focus; none of these leaves the title.
    bool moves = std::string(c.command) == "key Tab" || std::string(c.command) == "key shift+Tab";
    EXPECT_EQ(game.stage().focused() != nullptr, moves) << c.command;
    EXPECT_EQ(game.screen(), "menu/1 1") << c.command;
  }
  // On the title the first Tab lands on the top row's first control, the
  // last Shift+Tab on the bottom row's last, and Return presses it.
  play::Session game;
  game.ask("key Tab");
  const shell::Element* first = game.stage().focused();
  game.ask("key shift+Tab");
  game.ask("key shift+Tab");
  const shell::Element* last = game.stage().focused();
  ASSERT_TRUE(first && last);
  // Only the tops are compared, and equal tops pass, so this checks the vertical order of the two
  // controls and nothing about left and right.
  EXPECT_LE(game.stage().box(*first).t, game.stage().box(*last).t);
  // Return acts on the focused control, so the test stops here if btn_keluar cannot be reached.
  ASSERT_TRUE(game.tab_to("btn_keluar"));
  game.ask("key Return");
  EXPECT_TRUE(game.visible("ya")) << "the exit dialog asks";
}

TEST(Driver, GetDescribesAnElementAndListEndsWithEnd) {
  play::Session game;
  std::string ya = game.ask("get ya");
  EXPECT_EQ(ya.rfind("ya control visible=0 frame=0 playing=0 x=", 0), 0u) << ya;
  EXPECT_NE(ya.find(" box="), std::string::npos);
  // The tail is 8 characters: a space, text= and two quotes. It pins the text as the last field,
  // present even when empty.
  EXPECT_EQ(ya.substr(ya.size() - 8), " text=\"\"");
  std::string kotak = game.ask("get kotak");
  EXPECT_EQ(kotak.rfind("kotak clip visible=0 frame=1 ", 0), 0u) << kotak;
  std::string list = "\n";  // appended to: GCC 12's -Wrestrict misreads "\n" + ... in a Release build
  list += game.ask("list");
  // The leading newline in list lets the first entry match the same "\n" + name + " " search as
  // the others, and the space keeps ya from matching a longer name.
  EXPECT_EQ(list.substr(list.size() - 3), "end");
  for (const char* name : {"resep1", "pilihgame", "bt_tentang", "btn_keluar", "bayangan", "kotak", "ya", "tidak"})
    EXPECT_NE(list.find(std::string("\n") + name + " "), std::string::npos) << name;
}

TEST(Driver, TextIsQuotedWithEscapes) {
  shell::Library lib = fixture::library(
      {{"menu", "  - {name: note, textbox: \"say \\\"hi\\\" \\\\ bye\", at: [10, 20], size: [300, 40]}\n"}});
  drive::Driver driver(lib);
  std::ostringstream out;
  driver.run("get note", out);
  // The box is left, top, right, bottom: 10 + 300 = 310 and 20 + 40 = 60. The driver is run
  // directly here, so the closing newline is part of the expected text.
  EXPECT_EQ(out.str(), "note text visible=1 frame=0 playing=0 x=10 y=20 box=10,20,310,60 "
                       "text=\"say \\\"hi\\\" \\\\ bye\"\n");
}

TEST(Driver, ShotWritesAStageSizedPng) {
  play::Session game;
  std::string file = ::testing::TempDir() + "dapur-shot-test.png";
  // A file left by an earlier run would satisfy the checks below even if shot wrote nothing.
  std::remove(file.c_str());
  EXPECT_EQ(game.ask("shot " + file), "");
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "no file written";
  // 24 bytes reach just past the width at offset 16 and the height at 20. Zero filling makes a
  // short file fail the comparisons instead of leaving stray values in them.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  // PNG stores these numbers with the high byte first: 720 is 0x02D0, so 2 << 8 | 208. The bytes
  // must be unsigned, or 0xD0 would turn negative and spoil the result.
  auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  EXPECT_EQ(be32(16), 1280);
  EXPECT_EQ(be32(20), 720);
  std::remove(file.c_str());
  EXPECT_EQ(game.ask("shot /no/such/folder/x.png").rfind("error: ", 0), 0u);
}

// 25 frames of 40 ms put the opening sound at 1000. A wait of 0 is valid and leaves it there.
TEST(Driver, WaitDeliversFrameTicksAndFramesIsFortyMsEach) {
  play::Session game;
  game.ask("frames 25");
  EXPECT_EQ(game.sounds(), "sounds opening~:1000");
  game.ask("wait 0");
  EXPECT_EQ(game.sounds(), "sounds opening~:1000");
}

TEST(Driver, QuitStopsAndEndAnswersExit) {
  play::Session game;
  std::ostringstream out;
  EXPECT_FALSE(game.driver.run("quit", out));
  EXPECT_EQ(out.str(), "");
  play::Session other;
  // ya is hidden until this click opens the exit dialog, so the order matters. A second session is
  // needed because quit has ended the first.
  other.ask("click btn_keluar");
  std::ostringstream end;
  EXPECT_FALSE(other.driver.run("click ya", end));
  EXPECT_EQ(end.str(), "exit 0\n");
}

// Nonsense of every kind gets one error line, changes nothing and leaves the
// clock where it was.
TEST(Driver, RefusesNonsenseWithOneShortEscapedErrorLine) {
  struct Case {
    std::string line;
    std::string answer;  // the whole answer, or its start when `prefix`
    bool prefix = false;
  };
  // 64 << 20 is 67108864, the byte count quoted in too_long.
  const std::string big(64 << 20, 'x');
  const std::string long_name(500, 'n');
  const std::string too_long = "line too long (67108864 bytes): ";
  // The limits agree: 2160000 frames of 40 ms make 86400000 ms. The large frames count times 40 is
  // 9223372036854775840, just over the signed 64-bit maximum, so a check made after multiplying
  // would overflow. In the cut answers the 200 covers the message after "error: ", hence 189
  // letters after the 11 of "no element ".
  const std::vector<Case> cases = {
      // numbers out of range or not numbers at all
      {"wait 9223372036854775807", "error: wait takes a whole number from 0 to 86400000 (a day): 9223372036854775807"},
      {"wait 86400001", "error: wait takes a whole number from 0 to 86400000 (a day): 86400001"},
      {"wait 99999999999999999999999", "error: wait takes", true},
      {"wait -1", "error: wait takes", true},
      {"wait 1.5", "error: wait takes", true},
      {"wait 0x10", "error: wait takes", true},
      {"frames 230584300921369396", "error: frames takes a whole number from 0 to 2160000 (a day): 230584300921369396"},
      {"frames 2160001", "error: frames takes", true},
      {"frames -9223372036854775808", "error: frames takes", true},
      {"move nan 3", "error: expected X Y in move", true},
      {"move inf 3", "error: expected X Y in move", true},
      {"move 1e308 3", "error: expected X Y in move", true},
      {"clickat 3 -721", "error: expected X Y in clickat", true},
      {"press 2561 0", "error: expected X Y in press", true},
      // extra words, refused by every command the same way
      {"wait 10 20", "error: usage: wait MS"},
      {"frames 1 more", "error: usage: frames N"},
      {"click ya tidak", "error: usage: click NAME"},
      {"press a b c", "error: usage: press NAME | press X Y"},
      {"clickat 1 2 3", "error: usage: clickat X Y"},
      {"move 1 2 3", "error: usage: move X Y"},
      {"release now", "error: usage: release"},
      {"screen please", "error: usage: screen"},
      {"list all", "error: usage: list"},
      {"sounds loud", "error: usage: sounds"},
      {"get ya tidak", "error: usage: get NAME"},
      {"shot a.png b.png", "error: usage: shot FILE"},
      {"quit now", "error: usage: quit"},
      {"wait", "error: usage: wait MS"},
      {"shot", "error: usage: shot FILE"},
      {"goto menu/1 2", "error: no screen menu/1 2"},
      // what a refused line echoes: control characters escaped, cut short
      {"fly\x1b[2Jaway", "error: unknown command fly\\x1b[2Jaway"},
      {std::string("fly\x1b[2J\x07\x7f\x01") + "\xc2\x85" + "\xff ok", "error: unknown command fly\\x1b[2J\\x07\\x7f\\x01\\xc2\\x85\\xff ok"},
      {"get a\x01" "b", "error: no element a\\x01b"},
      {"fly m\xc3\xa1\xe2\x82\xac", "error: unknown command fly m\xc3\xa1\xe2\x82\xac"},
      {"get " + long_name, "error: no element " + long_name.substr(0, 200 - 11) + "..."},
      {big, "error: " + too_long + std::string(200 - too_long.size(), 'x') + "..."},
  };
  // One session takes all the cases, so a refused line that left something behind would also
  // disturb the checks after it.
  play::Session game;
  for (const Case& c : cases) {
    std::ostringstream out;
    // A refused line still returns true, as only an ended game returns false. The messages quote
    // 80 characters at most, which keeps the 64 MiB line out of a failure report.
    EXPECT_TRUE(game.driver.run(c.line, out)) << c.line.substr(0, 80);
    std::string answer = out.str();
    // Stops on an empty answer, on which pop_back below would be undefined.
    ASSERT_FALSE(answer.empty()) << c.line.substr(0, 80);
    // The first newline must also be the last character, which proves a single line.
    EXPECT_EQ(answer.find('\n'), answer.size() - 1) << "one line for " << c.line.substr(0, 80);
    answer.pop_back();
    if (c.prefix) EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
    else EXPECT_EQ(answer, c.answer) << c.line.substr(0, 80);
    // The longest possible answer: 7 for "error: ", 200 bytes that may each grow to four
    // characters such as \x1b, and 3 for the dots, 810 in all.
    EXPECT_LE(answer.size(), 7 + 4 * 200 + 3) << c.line.substr(0, 80);
    EXPECT_EQ(game.screen(), "menu/1 1") << c.line.substr(0, 80);
    EXPECT_EQ(game.sounds(), "sounds opening~:0") << "the clock moved on " << c.line.substr(0, 80);
  }
}

// The edges themselves are accepted: a day is the longest wait.
TEST(Driver, WaitsAndFramesOfADayAreTaken) {
  for (const char* line : {"wait 86400000", "frames 2160000"}) {
    // Both lines must start from a clock at 0, since now() is compared with exactly one day.
    play::Session game;
    EXPECT_EQ(game.ask(line), "") << line;
    EXPECT_EQ(game.driver.platform().now(), 86400000) << line;
  }
  // Coordinates may lie up to one stage width or height outside the 1280 by 720 stage on either
  // side, both ends included. The refused 2561 and -721 above are one step further.
  play::Session game;
  for (const char* line : {"move -1280 -720", "move 2560 1440", "clickat 0 0"})
    EXPECT_EQ(game.ask(line), "") << line;
}

// On Linux /dev/full opens normally and fails on writing, so this reaches an error that the
// missing folder in the earlier shot test, which fails on opening, does not.
TEST(Driver, ShotReportsAFailedWrite) {
  play::Session game;
  std::string answer = game.ask("shot /dev/full");
  EXPECT_EQ(answer.rfind("error: cannot write /dev/full", 0), 0u) << answer;
}

}  // namespace
