// SPDX-License-Identifier: GPL-3.0-or-later
// Every snack's lesson, one table: intro and instructions with their sounds,
// the quiz on each answer key, and both result screens.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lessons/lessons.h"
#include "platform/headless.h"
#include "shell/number_text.h"
#include "shell/snacks.h"
#include "tests/play.h"

namespace {

// Each lesson's controls and how its screens treat sound, as the game's
// design gives them, snack by snack.
struct LessonControls {
  const char* snack;
  const char* back;               // intro: back to the game list, narration cut
  const char* game_list;          // intro: to the game list, narration on
  const char* instructions;       // intro: to the instructions
  const char* instructions_back;  // instructions: back to the intro
  bool won_controls_stop;         // the won screen's backbhn and masak stop every sound
  bool retry_stops;               // the timed-out screen's ulang1 stops every sound
  bool menu_to_intro;             // the timed-out screen's menu1 goes to the intro
};
constexpr bool kStop = true, kGoOn = false;
constexpr LessonControls kLessons[] = {
    {"lumpia", "backl", "gl", "inslum", "backl2", kStop, kGoOn, true},
    {"bolu", "backb", "gl", "insbol", "backb2", kStop, kStop, false},
    {"cucur", "backc", "gl", "inscur", "backc2", kStop, kStop, false},
    {"cenil", "backce", "gl", "insnil", "backce2", kGoOn, kStop, false},
    {"klepon", "backle", "gl", "inskle", "backle2", kGoOn, kStop, false},
    {"onde", "backo", "gl", "inson", "backo2", kGoOn, kStop, false},
    {"semar", "backse", "gj", "inssemm", "bacsem2", kGoOn, kStop, false},
    {"lupis", "backlup", "gj", "inslup", "backlup2", kGoOn, kStop, false},
    {"getuk", "backget", "gh", "insget", "backget2", kGoOn, kStop, false},
    {"kroket", "backro", "gh", "inskro", "backro2", kGoOn, kStop, false},
};

// In milliseconds, the unit of the driver's `wait` and of the positions that sounds() prints.
const long long kNarration = platform::HeadlessPlatform::sound_length("audiobahan");

// The design's row for the snack; null when the table has none.
const LessonControls* lesson_of(const std::string& snack) {
  for (const LessonControls& l : kLessons)
    if (l.snack == snack) return &l;
  return nullptr;
}

TEST(Lessons, TheDesignsTableHasARowForEverySnackOfTheGame) {
  EXPECT_TRUE(play::names_every_snack(kLessons, &LessonControls::snack));
}

// One run of the lesson's tests for each snack of the game, in its order.
struct LessonTest : ::testing::TestWithParam<int> {
  play::Session game;
  int snack = GetParam();
  std::string name{play::library().snacks[std::size_t(snack)].name};
  const LessonControls& lesson = *lesson_row();
  const shell::SnackQuiz& key = play::library().snacks[std::size_t(snack)].quiz;
  std::string scorebox = "scorebox" + std::to_string(snack + 1);
  std::string timerbox = "timerbox" + std::to_string(snack + 1);
  std::string list = "game/" + std::to_string(play::library().snacks[std::size_t(snack)].game_list());

  // A snack without its row in the design's table fails every test of it
  // (SetUp stops each before its body).
  const LessonControls* lesson_row() {
    static const LessonControls none{};
    const LessonControls* row = lesson_of(name);
    return row ? row : &none;
  }
  void SetUp() override {
    ASSERT_NE(lesson_of(name), nullptr) << name << " has no row in the design's lesson table";
    game.ask("goto " + list);
    game.ask("click " + name + "2");  // the game list's snack control
  }
  std::string at(int screen) { return name + "/" + std::to_string(screen); }
  std::string where() { return game.screen().substr(0, game.screen().rfind(' ')); }
  std::string text(const std::string& box) {
    std::string g = game.ask("get " + box);
    auto q = g.find(" text=\"");
    return q == std::string::npos ? "<no " + box + ">" : g.substr(q + 7, g.size() - q - 8);
  }
  void to_quiz() {
    game.ask("click mainkan");
    ASSERT_EQ(where(), at(3));
  }
  void take(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) game.ask("click " + std::string(key.correct[i]));
  }
};

std::string snack_name(const ::testing::TestParamInfo<int>& info) {
  return std::string(play::library().snacks[std::size_t(info.param)].name);
}

// ---- intro and instructions -------------------------------------------------

TEST_P(LessonTest, IntroStartsItsNarrationAndInstructionsBackStartsItAfresh) {
  EXPECT_EQ(where(), at(1));
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0") << "the snack control silenced the title music";
  // Time has to pass here, or a narration that goes on and one that starts again would both read
  // 0.
  game.ask("wait 1000");
  game.ask("click " + std::string(lesson.instructions));
  EXPECT_EQ(where(), at(2));
  EXPECT_TRUE(game.visible("mainkan")) << "play continues onto the instructions";
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:1000");
  game.ask("click " + std::string(lesson.instructions_back));
  EXPECT_EQ(where(), at(1));
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0");
  // The narration restarted at 0, so a wait of its length plus 40 wraps round once and leaves it
  // at 40.
  game.ask("wait " + std::to_string(kNarration + 40));
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:40") << "the narration loops";
}

TEST_P(LessonTest, PlayFromTheInstructionsStartsTheQuiz) {
  game.ask("click " + std::string(lesson.instructions));
  game.ask("click mainkan");
  EXPECT_EQ(where(), at(3));
  // The whole list is compared, so a second narration laid over the first would fail here too.
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0");
}

TEST_P(LessonTest, IntroBackCutsTheNarrationAndPlaysTheTitleTuneOnce) {
  game.ask("wait 500");
  game.ask("click " + std::string(lesson.back));
  EXPECT_EQ(where(), list);
  // The missing ~ is the point: it marks a looping sound, and the title tune played here is a
  // single run.
  EXPECT_EQ(game.sounds(), "sounds opening:0");
  game.ask("wait " + std::to_string(platform::HeadlessPlatform::sound_length("opening")));
  EXPECT_EQ(game.sounds(), "sounds") << "the title tune does not loop";
}

TEST_P(LessonTest, GameListControlKeepsTheNarrationUntilASnackIsChosen) {
  game.ask("wait 500");
  game.ask("click " + std::string(lesson.game_list));
  EXPECT_EQ(where(), list);
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:500");
  // At most one of these names belongs to the list on the screen. The others are asked for on a
  // screen without them and must change nothing, whether before or after the one that works.
  game.ask("click backs");
  game.ask("click backss");
  game.ask("click backsss");  // whichever list it was, back on the category menu
  EXPECT_EQ(where(), "menu/3");
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:500");
  game.ask("goto game/2");
  game.ask("click lupis2");
  // A narration kept from before would still stand at 500, alone or beside the new one.
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0") << "one narration, lupis's own";
}

// ---- the quiz -----------------------------------------------------------------

TEST_P(LessonTest, TakingEveryIngredientWinsWithTheBestScoreInTheMovedBox) {
  to_quiz();
  // Read before the win, because the same box name answers with its new place once the won screen
  // is up.
  std::string before = game.ask("get " + scorebox);
  // Leaves the last ingredient, then lets several ticks pass so that the watcher has had its
  // chance to decide wrongly.
  take(key.correct.size() - 1);
  game.ask("frames 5");
  EXPECT_EQ(where(), at(3)) << "one ingredient short is not a win";
  // Each ingredient is worth 10: a key of 18 gives 180.
  const int best = 10 * int(key.correct.size());
  take(key.correct.size());  // the ones already taken are hidden and take no tap
  EXPECT_EQ(text(scorebox), std::to_string(best));
  EXPECT_EQ(where(), at(3)) << "the watcher decides on the next tick";
  game.ask("frames 1");
  EXPECT_EQ(where(), at(4));
  EXPECT_EQ(text(scorebox), std::to_string(best));
  EXPECT_EQ(game.sounds(), "sounds winning:0") << "the narration was cut before winning";

  // The box stands 220 to the right and 150 up from its quiz-screen place.
  auto pos = [](const std::string& get, const char* k) {
    auto p = get.find(std::string(" ") + k + "=");
    return std::stod(get.substr(p + 3));
  };
  std::string after = game.ask("get " + scorebox);
  EXPECT_EQ(pos(after, "x"), pos(before, "x") + 220);
  // y grows downwards, so moving up takes 150 away.
  EXPECT_EQ(pos(after, "y"), pos(before, "y") - 150);
  game.ask("wait 5000");
  EXPECT_EQ(where(), at(4)) << "the won screen rests";
}

TEST_P(LessonTest, TheKeyboardAloneWinsTheQuizAndGoesOnToCook) {
  // From the intro, Tab to each control and press it: Return or Space alike.
  ASSERT_TRUE(game.tab_to(std::string(lessons::kPlay)));
  EXPECT_EQ(game.ask("key Return"), "");
  ASSERT_EQ(where(), at(3));
  // Alternates from one ingredient to the next, so both keys are tried within one quiz.
  bool space = false;
  for (std::string_view item : key.correct) {
    ASSERT_TRUE(game.tab_to(std::string(item))) << item;
    game.ask(space ? "key space" : "key Return");
    space = !space;
    EXPECT_FALSE(game.visible(std::string(item)));
  }
  EXPECT_EQ(text(scorebox), std::to_string(10 * int(key.correct.size())));
  game.ask("frames 1");
  ASSERT_EQ(where(), at(4));
  // The ingredient pressed last had the focus; it must not be carried over to the won screen.
  EXPECT_EQ(game.stage().focused(), nullptr) << "the won screen starts without a focus";
  ASSERT_TRUE(game.tab_to("masak"));
  game.ask("key Return");
  EXPECT_EQ(where(), "masak " + name + "/1");
}

TEST_P(LessonTest, AWrongTapMarksTheItemForASecondAndChangesNothingElse) {
  to_quiz();
  std::string wrong(key.distractors[0]);
  // Kept so that the mark can be compared by identity: it has to sit on this very element.
  const shell::Element* item = game.stage().find_quiet(wrong);
  ASSERT_NE(item, nullptr);
  game.ask("click " + wrong);
  EXPECT_EQ(game.stage().wrong_marks(), std::vector<const shell::Element*>{item});
  EXPECT_EQ(text(scorebox), "-5");
  // 960 and then 40 make exactly 1000 ms, so the mark is seen on both sides of its end.
  game.ask("wait 960");
  EXPECT_EQ(game.stage().wrong_marks().size(), 1u) << "still marked just before the second is out";
  game.ask("wait 40");
  EXPECT_TRUE(game.stage().wrong_marks().empty());
  // A right tap leaves no mark; a wrong tap by the keyboard leaves one too.
  game.ask("click " + std::string(key.correct[0]));
  EXPECT_TRUE(game.stage().wrong_marks().empty());
  ASSERT_TRUE(game.tab_to(wrong));
  game.ask("key space");
  EXPECT_EQ(game.stage().wrong_marks().size(), 1u);
  // -5 for the first wrong tap, +10 for the ingredient, -5 for the wrong tap by keyboard.
  EXPECT_EQ(text(scorebox), "0");
  EXPECT_TRUE(game.visible(wrong));
}

TEST_P(LessonTest, DistractorTapsCostFiveEachAndTheItemStays) {
  to_quiz();
  std::string wrong(key.distractors[0]);
  for (int i = 0; i < 3; ++i) game.ask("click " + wrong);
  // Three times -5; the score is not held at zero. The right tap below adds 10 and leaves -5.
  EXPECT_EQ(text(scorebox), "-15");
  EXPECT_TRUE(game.visible(wrong));
  // No time passes between the taps, so each wrong tap's sound is still at 0 and all three are
  // listed; a later one does not replace an earlier one.
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0 salah:0 salah:0 salah:0");
  game.ask("click " + std::string(key.correct[0]));
  EXPECT_EQ(text(scorebox), "-5");
  EXPECT_TRUE(game.visible(lessons::used_picture(key.correct[0])));
  EXPECT_TRUE(game.visible("cek1"));
  EXPECT_FALSE(game.visible("cek2"));
}

TEST_P(LessonTest, NoTapRunsTheClockOutInFiftySecondsWithTheNarrationOn) {
  to_quiz();
  EXPECT_EQ(text(timerbox), "50");
  game.ask("wait 1000");
  EXPECT_EQ(text(timerbox), "49");
  // 49999 ms have passed, which is 49 whole seconds, so the clock shows 1. The last millisecond
  // completes the fiftieth and ends the quiz.
  game.ask("wait 48999");
  EXPECT_EQ(text(timerbox), "1");
  EXPECT_EQ(where(), at(3));
  game.ask("wait 1");
  EXPECT_EQ(where(), at(5));
  // "timeout:0" is 9 characters long, so finding it at size - 9 means it is the last sound listed
  // and has only just started.
  EXPECT_EQ(game.sounds().find("timeout:0"), game.sounds().size() - 9) << game.sounds();
  EXPECT_EQ(game.sounds().rfind("sounds audiobahan~:", 0), 0u) << "the expiry stops no sound";
  game.ask("wait 100000");
  EXPECT_EQ(where(), at(5)) << "the timed-out screen rests";
}

TEST_P(LessonTest, HelpOpensAndClosesAndChangesNothingElse) {
  to_quiz();
  EXPECT_FALSE(game.visible(std::string(key.panel)));
  game.ask("click " + std::string(key.help));
  EXPECT_TRUE(game.visible(std::string(key.panel)));
  EXPECT_TRUE(game.visible("closes"));
  game.ask("wait 2000");
  EXPECT_EQ(text(timerbox), "48") << "the clock runs on under the help panel";
  game.ask("click closes");
  EXPECT_FALSE(game.visible(std::string(key.panel)));
  EXPECT_FALSE(game.visible("closes"));
}

TEST_P(LessonTest, RetryAndReentryGiveAFreshQuizAndOneTapCountsOnce) {
  to_quiz();
  // Two ingredients taken leave a score, hidden cards and ticks behind, so there is something for
  // the retry to clear.
  take(2);
  game.ask("wait 50000");
  ASSERT_EQ(where(), at(5));
  game.ask("click ulang1");
  EXPECT_EQ(where(), at(3));
  EXPECT_EQ(text(timerbox), "50");
  EXPECT_TRUE(game.visible(std::string(key.correct[0])));
  EXPECT_FALSE(game.visible("cek1"));
  game.ask("click " + std::string(key.correct[0]));
  // Exactly 10: the 20 from the first round is gone, and the tap was not counted twice.
  EXPECT_EQ(text(scorebox), "10");
  game.ask("wait 1000");
  // A countdown left over from the first round would take a second unit off and show 48.
  EXPECT_EQ(text(timerbox), "49") << "one countdown, one second a tick";

  game.ask("click " + std::string(key.back));
  EXPECT_EQ(where(), at(1));
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0");
  // Longer than a full countdown, so one still running would have moved the game to the timed-out
  // screen.
  game.ask("wait 60000");
  EXPECT_EQ(where(), at(1)) << "the countdown stopped with the back control";
  game.ask("click mainkan");
  game.ask("click " + std::string(key.correct[0]));
  EXPECT_EQ(text(scorebox), "10");
  EXPECT_EQ(text(timerbox), "50");
}

// ---- result screens ------------------------------------------------------------

TEST_P(LessonTest, WonScreenControlsStopOrGoOnAsTheSnackHasIt) {
  for (const char* control : {"backbhn", "masak"}) {
    SCOPED_TRACE(control);
    // Each control leaves the won screen, so each needs a win of its own. This session is separate
    // from the fixture's `game`, which is why the helpers above, tied to `game`, are not used
    // here.
    play::Session g;
    g.ask("goto " + list);
    g.ask("click " + name + "2");
    g.ask("click mainkan");
    for (auto item : key.correct) g.ask("click " + std::string(item));
    g.ask("frames 1");
    // Puts the winning tune at 200, so the check below can tell the same tune going on from one
    // that was cut.
    g.ask("wait 200");
    g.ask(std::string("click ") + control);
    std::string target = std::string(control) == "masak" ? "masak " + name + "/1" : at(1);
    EXPECT_EQ(g.screen().substr(0, g.screen().rfind(' ')), target);
    bool winning_on = g.sounds().find("winning:200") != std::string::npos;
    EXPECT_EQ(winning_on, !lesson.won_controls_stop) << g.sounds();
  }
}

// Any ingredient can be the last one found, and a quick second tap on its card
// lands on the won screen: no control there may stand on an ingredient's card,
// or the double tap leaves the won screen at once and cuts its reward.
TEST_P(LessonTest, NoWonScreenControlStandsOnAnIngredientsCard) {
  to_quiz();
  // The boxes are copied while the quiz is up, since taking the ingredients hides the cards and
  // the win changes the screen.
  std::vector<std::pair<std::string, shell::Rect>> cards;
  for (const std::string& item : key.correct) {
    const shell::Element* card = game.stage().find_quiet(item);
    ASSERT_NE(card, nullptr) << item;
    cards.push_back({item, game.stage().box(*card)});
  }
  take(key.correct.size());
  game.ask("frames 1");
  ASSERT_EQ(where(), at(4));

  auto overlap = [](const shell::Rect& a, const shell::Rect& b) {
    return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
  };
  int controls = 0;
  for (const shell::Element* e : game.stage().elements()) {
    // An element without bindings does not react to a tap, so it may stand where a card was.
    if (e->bindings().empty()) continue;
    ++controls;
    const shell::Rect box = game.stage().box(*e);
    for (const auto& [item, card] : cards)
      EXPECT_FALSE(overlap(box, card)) << e->name() << " [" << box.l << "," << box.t << "," << box.r << ","
                                       << box.b << "] stands on " << item << "'s card [" << card.l << ","
                                       << card.t << "," << card.r << "," << card.b << "]";
  }
  EXPECT_GT(controls, 0) << "the won screen binds its controls";

  // The second tap of a double tap, on the middle of each card, changes nothing.
  for (const auto& [item, card] : cards) {
    // Pressed by position and not by name, so the tap reaches whatever stands there now.
    game.driver.game().pointer_press((card.l + card.r) / 2, (card.t + card.b) / 2);
    game.driver.game().pointer_release((card.l + card.r) / 2, (card.t + card.b) / 2);
    ASSERT_EQ(where(), at(4)) << "a tap where " << item << " was";
  }
  EXPECT_EQ(game.sounds(), "sounds winning:0");
}

TEST_P(LessonTest, TimedOutScreenControlsGoWhereTheSnackHasThem) {
  to_quiz();
  game.ask("wait 50000");
  game.ask("click ulang1");
  bool narration_on = game.sounds().find("audiobahan~") != std::string::npos;
  EXPECT_EQ(narration_on, !lesson.retry_stops) << game.sounds();
  // Retry began a new quiz, so the clock has to run out a second time to get back to the screen
  // with menu1.
  game.ask("wait 50000");
  game.ask("click menu1");
  EXPECT_EQ(where(), lesson.menu_to_intro ? at(1) : list);
  EXPECT_EQ(game.sounds(), lesson.menu_to_intro ? "sounds audiobahan~:0" : "sounds");
}

INSTANTIATE_TEST_SUITE_P(EverySnack, LessonTest, ::testing::Range(0, int(play::library().snacks.size())),
                         snack_name);

// ---- roles belong to their quiz ---------------------------------------------------

TEST(Quiz, AnItemsRoleBelongsToItsQuiz) {
  play::Session game;
  game.ask("goto game/1");
  game.ask("click cenil2");
  game.ask("click mainkan");
  game.ask("click terigu");  // an ingredient of lumpia, a distractor here
  // cenil's own score box; the -5 in it shows that the tap was judged by cenil's key.
  std::string box = game.ask("get scorebox4");
  EXPECT_NE(box.find("text=\"-5\""), std::string::npos) << box;
  EXPECT_TRUE(game.visible("terigu"));
}

TEST(Quiz, KeysAreWellFormed) {
  // Each quiz's best score, as the game's design gives it.
  const struct {
    const char* snack;
    int best;
  } best[] = {{"lumpia", 180}, {"bolu", 90},   {"cucur", 80}, {"cenil", 70}, {"klepon", 70},
              {"onde", 120},   {"semar", 120}, {"lupis", 80}, {"getuk", 80}, {"kroket", 190}};
  ASSERT_TRUE(play::names_every_snack(best, [](const auto& row) { return row.snack; }));
  for (const auto& [snack, score] : best) {
    const shell::SnackQuiz& key = play::library().snack(snack)->quiz;
    EXPECT_EQ(10 * int(key.correct.size()), score) << snack;
    for (auto c : key.correct)
      for (auto d : key.distractors) EXPECT_NE(c, d) << "a name is right or wrong, never both";
  }
}

}  // namespace
