// SPDX-License-Identifier: GPL-3.0-or-later
// The cooking games: whole games scored as their tables say, repeated clicks,
// watchers, strokes and end reveals, and the flow around the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cooking/cooking.h"
#include "platform/headless.h"
#include "shell/snacks.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

using play::text_of;
using play::where;

// ASSERT_TRUE returns only from this helper, not from the test that called it. When cook fails,
// the failure is recorded and the test goes on from whatever screen it reached.
void start_cooking(play::Session& game, const char* snack) { ASSERT_TRUE(play::cook(game, snack)); }

// A stroke as the hand makes it: press on the tool, drag, let go.
void stroke(play::Session& game, const std::string& tool) {
  // The replies to the three commands are dropped, so a press that finds no tool is not reported
  // here. It shows later, as a missing stroke in the score or an arrow that stays hidden.
  game.ask("press " + tool);
  game.ask("move 640 360");
  game.ask("release");
}

// These strings also serve as building blocks of names: "scorebox" + kGetuk gives the control
// scoreboxgetuk, and "masak " + a snack gives its scene. They have to match the artwork's spelling
// exactly.
const char *const kLumpia = "lumpia", *const kBolu = "bolu", *const kCucur = "cucur", *const kCenil = "cenil",
                  *const kKlepon = "klepon", *const kOnde = "onde", *const kSemar = "semar", *const kLupis = "lupis",
                  *const kGetuk = "getuk", *const kKroket = "kroket";

// The game's list of the snack's category, as "game/N".
std::string game_list_of(const char* snack) {
  // The lookup gives null for a name the library lacks. The placeholder returned then matches no
  // real screen, so the comparison fails with the unknown name in its message rather than
  // crashing.
  const shell::Snack* s = play::library().snack(snack);
  return s ? "game/" + std::to_string(s->game_list()) : std::string("<no snack ") + snack + ">";
}

// ---- whole games -------------------------------------------------------------------

struct WholeGame {
  // Shown by SCOPED_TRACE when a check fails, and not used for anything else.
  const char* what;
  const char* snack;
  // Every entry is a driver command sent as it stands, except "stroke TOOL", which the tests
  // translate: into a drag with the mouse, or into Space on the focused control.
  std::vector<std::string> moves;  // "click X", "stroke TOOL", "frames N"; "next ARROW" clicks an arrow
  // Kept as text because it is compared with what the score box displays.
  const char* score;
  // Scene and screen number of the won screen, which comes right after the last step: "masak
  // lumpia/8" for a game of seven steps.
  const char* won;
};

// "frames 1" stands where a watcher has to notice that a step is complete; without that tick the
// arrow is still hidden when it is clicked. Arrow names don't follow the step numbers: step 3 ends
// with p4 and step 4 with p3. The waits of 30 and 25 ticks outlast the two clips, whose arrows
// appear 25 and 18 ticks after the tap.
std::vector<std::string> lumpia_moves() {
  return {"click baskom", "click p1",
          "click kuningtelur", "click garam", "click terigu", "click minyak", "click airr", "frames 1", "click p2",
          "stroke b1", "stroke b1", "stroke b1", "stroke b1", "stroke b1", "click p4",
          "click wajan", "click ont", "frames 1", "click p3",
          "click minyaka", "click p5",
          "click lumpias", "frames 30", "click p10",
          "click lumpiafix", "click onj", "frames 25", "click p11"};
}

// The arrow of a stroke step comes with the fifth stroke itself, so no tick is needed between the
// last "stroke" and the click on the arrow.
std::vector<std::string> getuk_moves(bool optional_takes) {
  std::vector<std::string> m = {"click baskom", "click p1",
                                "click gulapasir", "click garam", "click vanili", "click pewarnacokelat",
                                "click margarin", "click airr", "frames 1", "click p2",
                                "stroke b1", "stroke b1", "stroke b1", "stroke b1", "stroke b1", "click p4"};
  // Knife and food of step 4 can be left alone, because the fifth stroke brings the arrow either
  // way. With the two takes of step 6 they make up the 40 points between the scores 195 and 235.
  if (optional_takes) m.insert(m.end(), {"click pisau", "click singkong"});
  m.insert(m.end(), {"stroke b2", "stroke b2", "stroke b2", "stroke b2", "stroke b2", "click p3",
                     "click s1", "click s2", "click s3", "click s4", "click s5", "frames 1", "click p5"});
  // These takes come before the strokes of step 6, as those of step 4 do; the arrow p6 again
  // depends on the strokes and not on them.
  if (optional_takes) m.insert(m.end(), {"click getuks", "click pisaub"});
  m.insert(m.end(), {"stroke b3", "stroke b3", "stroke b3", "stroke b3", "stroke b3", "click p6"});
  return m;
}

std::vector<std::string> five_strokes() { return {"stroke b1", "stroke b1", "stroke b1", "stroke b1", "stroke b1"}; }

// Bolu: the pot on step 5 and the lid and knob on step 7 are optional.
std::vector<std::string> bolu_moves(bool optional_takes) {
  // Each "frames 1" comes after the last item of a gathering step and before its arrow, because
  // the watcher that shows the arrow looks only once per tick.
  std::vector<std::string> m = {"click baskom", "click penyaring", "frames 1", "click p1",
                                "click sodakue", "click vanili", "click garam", "click terigu", "frames 1", "click p2",
                                "click soda", "click putihtelur", "click kuningtelur", "click gulapasir",
                                "click pewarnacokelat", "frames 1", "click p3"};
  for (const std::string& s : five_strokes()) m.push_back(s);
  m.push_back("click p4");
  // The watcher of step 5 waits for the knob ons alone, so the step can be finished with or
  // without the pot.
  if (optional_takes) m.push_back("click panci");
  // On step 6 the tick after the fifth portion brings the lid and not the arrow. Tapping the lid
  // shows p6 at once, which is why no further tick stands between the two clicks.
  m.insert(m.end(), {"click ons", "frames 1", "click p5",
                     "click b1", "click b2", "click b3", "click b4", "click b5", "frames 1", "click tutuppanci",
                     "click p6"});
  // These two are worth 10 each and the pot 10 as well, which gives the 30 points between 200 and
  // 230. They are tapped before p7, which leaves the step.
  if (optional_takes) m.insert(m.end(), {"click tutuppanci1", "click onst"});
  m.insert(m.end(), {"click bl1", "click bl2", "click bl3", "click bl4", "click bl5", "frames 1", "click p7"});
  return m;
}

// Cucur: the flame switch on step 6 and the knob on step 8 are optional.
std::vector<std::string> cucur_moves(bool optional_actions) {
  // Step 1 works through its lid: the tick after pot and knob shows tutuppanci, and the tap on it
  // shows p1 directly. Further on the arrow names leave the step order, as step 4 ends with p5 and
  // step 5 with p4.
  std::vector<std::string> m = {"click panci", "click ons", "frames 1", "click tutuppanci", "click p1",
                                "click gulapasir", "click garam", "click vanili", "click pandan", "click gulamerah",
                                "frames 1", "click p2",
                                "click onst", "click rebusjadi", "frames 1", "click p3",
                                "click airr", "click terigu", "click tepungberas", "frames 1", "click p5"};
  for (const std::string& s : five_strokes()) m.push_back(s);
  m.insert(m.end(), {"click p4", "click wajan", "click minyak"});
  // The switch has to be tapped while step 6 is open, so it goes in before the tick and the arrow.
  // It adds 10, and the knob od on step 8 adds 5: 225 + 15 = 240.
  if (optional_actions) m.push_back("click ont");
  m.insert(m.end(), {"frames 1", "click p6",
                     "click cu1", "click cu2", "click cu3", "click cu4", "click cu5", "frames 1", "click p7",
                     "click cr1", "click cr2", "click cr3", "click cr4", "click cr5"});
  // The watcher of step 8 counts the five pieces only, so this tap changes the score and not the
  // moment at which p8 appears.
  if (optional_actions) m.push_back("click od");
  m.insert(m.end(), {"frames 1", "click p8"});
  return m;
}

// strokes("b1", 2) gives {"stroke b1", "stroke b1"}; five are needed to bring the arrow of a
// stirring step.
std::vector<std::string> strokes(const std::string& tool, int n) { return std::vector<std::string>(n, "stroke " + tool); }

// Steps that end with a single take or knob go straight to their arrow, while those that gather
// two things need a tick first. The two longer waits, 30 and 25 ticks, let a tapped clip run
// before its arrow is clicked.
std::vector<std::string> semar_moves(bool stove_off_at_the_end) {
  std::vector<std::string> m = {"click wajan", "click p1",
                                "click ont", "click minyak", "frames 1", "click p2",
                                "click kuningtelur", "click p3",
                                "click onts", "click p4",
                                "click baskom", "click p5",
                                "click airr", "click tepungketan", "frames 1", "click p6",
                                "click airkapur", "click p7"};
  for (const std::string& s : strokes("b1", 5)) m.push_back(s);
  m.insert(m.end(), {"click p8", "click ayam", "click p9", "click semars", "frames 30", "click p10", "click lumpiafix"});
  // Tapped while the last clip is still to run and before p11 leaves the step. It is worth the 10
  // points between 145 and 155.
  if (stove_off_at_the_end) m.push_back("click ond");
  m.insert(m.end(), {"frames 25", "click p11"});
  return m;
}

// every_distractor: each wrong item of the three gathering steps tapped once
std::vector<std::string> lupis_moves(bool every_distractor) {
  // The wrong taps are made before the takes that complete a step, since distractors are hidden
  // once a step is done. There are 1 + 6 + 5 = 12 of them at 5 points each, which brings 65 down
  // to 5.
  std::vector<std::string> m;
  if (every_distractor) m.push_back("click pancis");
  m.insert(m.end(), {"click baskom", "click p1"});
  if (every_distractor)
    for (const char* d : {"garam", "daunpisang", "parutan", "pandan", "gulamerah", "santanb"})
      m.push_back(std::string("click ") + d);
  m.insert(m.end(), {"click tepungketan", "click airr", "frames 1", "click p2"});
  // This step has its own set of distractors, five with a trailing b in their names. They are
  // tapped before airkapur, whose take is followed directly by the click on the arrow.
  if (every_distractor)
    for (const char* d : {"garamb", "daunpisangb", "parutanb", "pandanb", "gulamerahb"})
      m.push_back(std::string("click ") + d);
  m.insert(m.end(), {"click airkapur", "click p3"});
  for (const std::string& s : strokes("b1", 5)) m.push_back(s);
  m.insert(m.end(), {"click p4", "click panci", "click ons", "frames 1", "click p5",
                     "click l1", "click l2", "click l3", "click l4", "click l5", "frames 1", "click p6",
                     "click ls1", "click ls2", "click ls3", "click ls4", "click ls5", "click ont", "frames 1",
                     "click p7"});
  return m;
}

// Onde, every control once; `knob_taps` more taps on each stove knob after
// the first, each of which scores again.
std::vector<std::string> onde_moves(int knob_taps) {
  // The extra taps have to fall on the same screen as the first one, before the arrow is clicked.
  // With knob_taps = 2 each of the two knobs gets two more taps, so 4 x 10 points lift the score
  // from 200 to 240.
  std::vector<std::string> m = {"click panci", "click ons"};
  for (int i = 0; i < knob_taps; ++i) m.push_back("click ons");
  m.insert(m.end(), {"frames 1", "click p1",
                     "click kacangijo", "click pandan", "frames 1", "click p2",
                     "click gulapasir", "click garam", "click vanili", "frames 1", "click p3",
                     "click ong"});
  // No tick follows these taps: p4 can be clicked directly after the knob.
  for (int i = 0; i < knob_taps; ++i) m.push_back("click ong");
  m.insert(m.end(), {"click p4",
                     "click wajan", "click minyak", "frames 1", "click p5",
                     "click od1", "click od2", "click od3", "click od4", "click od5", "frames 1", "click p6",
                     "click odda", "click oddb", "click oddc", "click oddd", "click odde", "frames 1", "click p7"});
  return m;
}

// Three knobs, ont, ots and ogh, each get `knob_taps` more taps after the first. With knob_taps =
// 1 that makes three scoring taps of 10, from 190 to 220.
std::vector<std::string> kroket_moves(int knob_taps) {
  std::vector<std::string> m = {"click wajan", "click ont"};
  for (int i = 0; i < knob_taps; ++i) m.push_back("click ont");
  m.insert(m.end(), {"frames 1", "click p1",
                     "click margarin", "click p2",
                     "click bawangputih", "click bawangmerah", "frames 1", "click p3",
                     "click ayam", "click susu", "frames 1", "click p4",
                     "click ots"});
  for (int i = 0; i < knob_taps; ++i) m.push_back("click ots");
  m.insert(m.end(), {"click p5",
                     "click kro1", "click kro2", "click kro3", "click kro4", "click kro5", "frames 1", "click p6",
                     "click krk1", "click krk2", "click krk3", "click krk4", "click krk5", "click ogh"});
  for (int i = 0; i < knob_taps; ++i) m.push_back("click ogh");
  m.insert(m.end(), {"frames 1", "click p7"});
  return m;
}

// Cenil: the optional knobs are the stove on step 6 and off on step 7.
std::vector<std::string> cenil_moves(bool optional_knobs) {
  // The stirring on step 3 ends with p4 and step 4 with p3, and step 5 has the arrow p3s. The
  // order of the moves, not the arrow names, tells which step is open.
  std::vector<std::string> m = {"click baskom", "click p1",
                                "click airr", "click tepungkanji", "frames 1", "click p2",
                                "stroke b1", "stroke b1", "stroke b1", "stroke b1", "stroke b1", "click p4",
                                "click pewarnahijau", "click pewarnamermud", "frames 1", "click p3",
                                "click ons", "click panci", "frames 1", "click p3s"};
  // The knob ons is tapped on step 5 too, where it is required; the optional one is the control of
  // the same name on step 6. Together with onstt on step 7 it adds 15, from 155 to 170.
  if (optional_knobs) m.push_back("click ons");
  m.insert(m.end(), {"click cn1", "click cn2", "click cn3", "click cn4", "click cn5", "click cn6", "frames 1",
                     "click p5"});
  if (optional_knobs) m.push_back("click onstt");
  m.insert(m.end(), {"click cl1", "click cl2", "click cl3", "click cl4", "click cl5", "click cl6", "frames 1",
                     "click p6"});
  return m;
}

// Klepon: the bowl is a bonus, its arrow stands from the start; the knob
// that turns the stove off scores nothing.
std::vector<std::string> klepon_moves(bool bowl) {
  std::vector<std::string> m;
  // Leaving the bowl out costs its 10 points, 195 instead of 205, and nothing else: p1 can be
  // clicked as the very first move.
  if (bowl) m.push_back("click baskom");
  m.insert(m.end(), {"click p1",
                     "click tepungketan", "click airr", "click garam", "click pewarnahijau", "click pastapandan",
                     "frames 1", "click p2",
                     "stroke b1", "stroke b1", "stroke b1", "stroke b1", "stroke b1", "click p4",
                     "click panci", "click ons", "frames 1", "click p3",
                     "click kl1", "click kl2", "click kl3", "click kl4", "click kl5", "frames 1", "click p5",
                     "click kpa", "click kpb", "click kpc", "click kpd", "click kpe", "click onst", "frames 1",
                     "click p6"});
  return m;
}

// Plays every row in a session of its own, so nothing carries over from one game to the next.
// After the last move it checks the screen, the score and the win sound, then that nothing keeps
// running there, and last the way back to the game list.
TEST(Cooking, WholeGamesEndOnTheWonScreenWithTheirScores) {
  const WholeGame games[] = {
      {"lumpia, every required control once, five strokes", kLumpia, lumpia_moves(), "105", "masak lumpia/8"},
      {"getuk, every control once", kGetuk, getuk_moves(true), "235", "masak getuk/7"},
      {"getuk without the four optional takes", kGetuk, getuk_moves(false), "195", "masak getuk/7"},
      {"bolu, every required control once, five strokes", kBolu, bolu_moves(false), "200", "masak bolu/8"},
      {"bolu with the pot, the lid and the knob too", kBolu, bolu_moves(true), "230", "masak bolu/8"},
      {"cucur, every required control once, five strokes", kCucur, cucur_moves(false), "225", "masak cucur/9"},
      {"cucur with the flame switch and the last knob too", kCucur, cucur_moves(true), "240", "masak cucur/9"},
      {"cenil, every required control once, five strokes", kCenil, cenil_moves(false), "155", "masak cenil/8"},
      {"cenil with the knobs of steps 6 and 7 once each", kCenil, cenil_moves(true), "170", "masak cenil/8"},
      {"klepon without the bowl", kKlepon, klepon_moves(false), "195", "masak klepon/7"},
      {"klepon with the bowl", kKlepon, klepon_moves(true), "205", "masak klepon/7"},
      {"onde, every control once", kOnde, onde_moves(0), "200", "masak onde/8"},
      {"onde, both knobs tapped three times", kOnde, onde_moves(2), "240", "masak onde/8"},
      {"kroket, every control once", kKroket, kroket_moves(0), "190", "masak kroket/8"},
      {"kroket, all three knobs tapped twice", kKroket, kroket_moves(1), "220", "masak kroket/8"},
      {"semar, every required control once, five strokes", kSemar, semar_moves(false), "145", "masak semar/12"},
      {"semar with the stove turned off at the end", kSemar, semar_moves(true), "155", "masak semar/12"},
      {"lupis without wrong taps: its last three steps give nothing", kLupis, lupis_moves(false), "65",
       "masak lupis/8"},
      {"lupis with each of its twelve distractors tapped once", kLupis, lupis_moves(true), "5", "masak lupis/8"},
  };
  for (const WholeGame& w : games) {
    SCOPED_TRACE(w.what);
    play::Session game;
    start_cooking(game, w.snack);
    for (const std::string& m : w.moves) {
      SCOPED_TRACE(m + " on " + where(game));
      // rfind with start 0 can match only at the beginning, so it is a prefix test. "stroke " has
      // seven characters, hence substr(7): "stroke b1" becomes "b1".
      if (m.rfind("stroke ", 0) == 0) {
        stroke(game, m.substr(7));
      } else {
        // The driver answers a command that worked with an empty text, so any answer here is a
        // move that could not be made, reported together with the screen it failed on.
        EXPECT_EQ(game.ask(m), "");
      }
    }
    EXPECT_EQ(where(game), w.won);
    std::string box = "scorebox" + std::string(w.snack);
    EXPECT_EQ(text_of(game, box), w.score);
    EXPECT_NE(game.sounds().find("winning:0"), std::string::npos) << game.sounds();
    // Nothing of the steps runs on over the won screen, however long the child
    // stays there: an optional item left untaken keeps no watcher alive.
    EXPECT_EQ(game.stage().watchers_running(), 0u);
    // Names that were looked up and not found are collected on the stage. Taking the count before
    // the long wait and comparing after it would catch a leftover watcher still asking for items
    // of a step that is gone.
    std::size_t looked_for = game.stage().missing_names().size();
    // An hour in milliseconds, far more than the 100 seconds of a countdown. One that still ran
    // would have moved the game on to the timed-out screen by now.
    game.ask("wait 3600000");
    EXPECT_EQ(where(game), w.won);
    EXPECT_EQ(game.stage().watchers_running(), 0u);
    EXPECT_EQ(game.stage().missing_names().size(), looked_for);
    // After an hour the win sound can no longer tell anything. Entering the screen again starts it
    // anew, so that 500 ms later "winning:500" proves that the menu control left it playing.
    game.ask(std::string("goto ") + w.won);  // afresh, with its win sound, for the way off it
    // The won screen has a way off it, to the snack's game list, sounds playing on.
    game.ask("wait 500");
    game.ask("click menu1");
    EXPECT_EQ(where(game), game_list_of(w.snack));
    EXPECT_NE(game.sounds().find("winning:500"), std::string::npos) << game.sounds();
  }
}

// Each game once more, every game of the game's snacks, every move made with
// the keyboard: Tab to the control, then Return for a tap and Space for a
// stroke, from the game list on.
TEST(Cooking, WholeGamesCanBeWonWithTheKeyboardAlone) {
  // Where a snack has several variants above, the row here takes the one with the most controls,
  // so that Tab has to reach the optional ones too. Lupis is the exception and goes without its
  // wrong taps.
  const WholeGame games[] = {
      {"lumpia", kLumpia, lumpia_moves(), "105", "masak lumpia/8"},
      {"getuk", kGetuk, getuk_moves(true), "235", "masak getuk/7"},
      {"cenil", kCenil, cenil_moves(true), "170", "masak cenil/8"},
      {"klepon", kKlepon, klepon_moves(true), "205", "masak klepon/7"},
      {"onde", kOnde, onde_moves(2), "240", "masak onde/8"},
      {"kroket", kKroket, kroket_moves(1), "220", "masak kroket/8"},
      {"bolu", kBolu, bolu_moves(true), "230", "masak bolu/8"},
      {"cucur", kCucur, cucur_moves(true), "240", "masak cucur/9"},
      {"semar", kSemar, semar_moves(true), "155", "masak semar/12"},
      {"lupis", kLupis, lupis_moves(false), "65", "masak lupis/8"},
  };
  // Checks the table against the library, so that a snack added there without a row here fails the
  // test instead of going unplayed.
  EXPECT_TRUE(play::names_every_snack(games, &WholeGame::snack));
  for (const WholeGame& w : games) {
    SCOPED_TRACE(w.what);
    play::Session game;
    std::string name(w.snack);
    // The ASSERT leaves only this lambda. A control that Tab can't reach is reported and its key
    // is not sent, but the moves after it are still tried.
    auto press = [&](const std::string& control, const char* key) {
      ASSERT_TRUE(game.tab_to(control)) << control << " on " << where(game);
      EXPECT_EQ(game.ask(std::string("key ") + key), "");
    };
    game.ask("goto " + game_list_of(w.snack));
    game.ask("move 640 2");  // the mouse rests out of the way, as a keyboard player leaves it
    press(name + "2", "Return");
    press("mainkan", "Return");
    // The quiz in front of the kitchen is answered from the library's own list of right items, so
    // the test needs no copy of it.
    for (auto item : play::library().snack(w.snack)->quiz.correct) press(std::string(item), "Return");
    game.ask("frames 1");
    press("masak", "Return");
    // A failure here ends the whole test, and the games further down the table are not played.
    // Without step 1 open, every later move would only add noise.
    ASSERT_EQ(where(game), "masak " + name + "/1");
    for (const std::string& m : w.moves) {
      SCOPED_TRACE(m + " on " + where(game));
      // The prefix decides the key: Space makes a whole stroke on the focused tool, Return a tap.
      // "frames N" goes to the driver unchanged.
      if (m.rfind("stroke ", 0) == 0) press(m.substr(7), "space");
      else if (m.rfind("click ", 0) == 0) press(m.substr(6), "Return");
      else EXPECT_EQ(game.ask(m), "");
    }
    EXPECT_EQ(where(game), w.won);
    EXPECT_EQ(text_of(game, "scorebox" + name), w.score);
    press("menu1", "Return");
    EXPECT_EQ(where(game), game_list_of(w.snack));
  }
}

// The mark is kept as a pointer to the tapped element, so the knife is looked up first and
// compared by address. It lasts kWrongMarkTicks ticks, and the score it came with stays.
TEST(Cooking, AWrongTapMarksTheDistractorAndScoresAsBefore) {
  play::Session game;
  start_cooking(game, kGetuk);
  const shell::Element* knife = game.stage().find_quiet("pisaua");
  ASSERT_NE(knife, nullptr);
  game.ask("click pisaua");
  EXPECT_EQ(game.stage().wrong_marks(), std::vector<const shell::Element*>{knife});
  EXPECT_EQ(text_of(game, "scoreboxgetuk"), "-5");
  game.ask("frames " + std::to_string(shell::Stage::kWrongMarkTicks));
  EXPECT_TRUE(game.stage().wrong_marks().empty());
  game.ask("click baskom");  // a right tap marks nothing
  EXPECT_TRUE(game.stage().wrong_marks().empty());
}

// ---- repeated clicks, watchers, strokes ------------------------------------------------

TEST(Cooking, WrongTapsCostFiveEachAndTheDistractorStays) {
  play::Session game;
  start_cooking(game, kGetuk);
  for (int i = 0; i < 4; ++i) game.ask("click pisaua");
  EXPECT_EQ(text_of(game, "scoreboxgetuk"), "-20");
  EXPECT_TRUE(game.visible("pisaua"));
  // All four stand at :0 because no time passes between the clicks. Each tap starts a playback of
  // its own and doesn't replace the one before.
  EXPECT_EQ(game.sounds(), "sounds winning:0 salah:0 salah:0 salah:0 salah:0") << "the quiz's win plays on";
  game.ask("click baskom");  // the take hides both distractors at once
  EXPECT_FALSE(game.visible("pisaua"));
  EXPECT_FALSE(game.visible("talenans"));
  EXPECT_TRUE(game.visible("p1"));
  EXPECT_EQ(text_of(game, "scoreboxgetuk"), "-10");
}

// Five of the six ingredients leave the arrow hidden however many ticks pass. The sixth click
// doesn't show it either: only the following tick does, and that same tick hides the distractors.
TEST(Cooking, WatcherShowsTheArrowOnTheNextTickAndHidesTheDistractorsThen) {
  play::Session game;
  start_cooking(game, kGetuk);
  game.ask("click baskom");
  game.ask("click p1");
  for (const char* item : {"gulapasir", "garam", "vanili", "pewarnacokelat", "margarin"}) game.ask(std::string("click ") + item);
  game.ask("frames 3");
  EXPECT_FALSE(game.visible("p2")) << "one ingredient short";
  game.ask("click airr");
  EXPECT_FALSE(game.visible("p2"));
  EXPECT_TRUE(game.visible("parutan"));
  game.ask("frames 1");
  EXPECT_TRUE(game.visible("p2"));
  EXPECT_FALSE(game.visible("parutan"));
  EXPECT_FALSE(game.visible("singkong"));
}

// The stirred picture moves one frame per stroke, from 1 to 6: frame 2 after the first, 5 after
// the fourth, 6 after the fifth, which also shows the arrow. A sixth stroke still scores 5 but
// leaves the frame at 6.
TEST(Cooking, StrokesStirFiveTimesThenOnlyScore) {
  play::Session game;
  start_cooking(game, kLumpia);
  game.ask("goto masak lumpia/3");
  EXPECT_TRUE(game.visible("panahmuter"));
  game.ask("click b1");  // a tap on the spoon is a stroke too
  EXPECT_FALSE(game.visible("panahmuter"));
  EXPECT_NE(game.ask("get adonan1").find(" frame=2 "), std::string::npos);
  for (int i = 0; i < 3; ++i) stroke(game, "b1");
  EXPECT_FALSE(game.visible("p4"));
  stroke(game, "b1");
  EXPECT_NE(game.ask("get adonan1").find(" frame=6 "), std::string::npos);
  EXPECT_TRUE(game.visible("p4"));
  // Read after the fifth stroke, so that the last check measures the sixth stroke alone, whatever
  // the earlier ones gave.
  std::string score = text_of(game, "scoreboxlumpia");
  stroke(game, "b1");
  EXPECT_NE(game.ask("get adonan1").find(" frame=6 "), std::string::npos) << "the sixth stroke changes no picture";
  EXPECT_EQ(std::stoi(text_of(game, "scoreboxlumpia")), std::stoi(score) + 5);
}

// While dragged, the tool's own position is the pointer's, with no offset kept from the point of
// the grab. On release it goes to the point of the press and not to its place in the artwork.
TEST(Cooking, DraggedToolFollowsThePointerAndComesBackWhereItWasPickedUp) {
  play::Session game;
  start_cooking(game, kLumpia);
  game.ask("goto masak lumpia/3");
  const shell::Element* spoon = game.stage().find_quiet("b1");
  ASSERT_NE(spoon, nullptr);
  shell::Rect b = game.stage().box(*spoon);
  // Ten units inside the top left corner of the box, so that the press hits the tool away from its
  // resting position. Only then do the last two checks tell the pressed point from the original
  // place.
  int px = int(b.l + 10), py = int(b.t + 10);
  game.ask("press " + std::to_string(px) + " " + std::to_string(py));
  game.ask("move 300 200");
  EXPECT_EQ(game.stage().stage_x(*spoon), 300);
  game.ask("move 900 650");
  EXPECT_EQ(game.stage().stage_y(*spoon), 650);
  game.ask("release");
  EXPECT_EQ(game.stage().stage_x(*spoon), px) << "home is where it was pressed";
  EXPECT_EQ(game.stage().stage_y(*spoon), py);
}

// Strokes, takes and the hint are tracked separately. Three strokes bring the hidden knife to
// frame 4, the hint waits until knife and food are both taken, and the next stroke hides it. The
// arrow still comes with the fifth stroke in total, counting those made before the takes.
TEST(Cooking, CuttingShowsTheHintOnceKnifeAndFoodAreTakenAlsoAfterStrokes) {
  play::Session game;
  start_cooking(game, kGetuk);
  game.ask("goto masak getuk/4");
  for (int i = 0; i < 3; ++i) stroke(game, "b2");
  game.ask("click pisau");
  EXPECT_NE(game.ask("get pisau1").find(" frame=4 "), std::string::npos) << "the knife has moved on while hidden";
  // Two ticks give the watcher time to look with only the knife taken, which must not be enough.
  game.ask("frames 2");
  EXPECT_FALSE(game.visible("panah"));
  game.ask("click singkong");
  game.ask("frames 1");
  EXPECT_TRUE(game.visible("panah"));
  stroke(game, "b2");
  EXPECT_FALSE(game.visible("panah"));
  EXPECT_FALSE(game.visible("p3"));
  stroke(game, "b2");
  EXPECT_TRUE(game.visible("p3"));
  EXPECT_NE(game.ask("get singkong1").find(" frame=6 "), std::string::npos);
}

// ---- end reveals -------------------------------------------------------------------------

TEST(Cooking, PlateArrowAppearsOnlyWhenItsAnimationEnds) {
  play::Session game;
  start_cooking(game, kLumpia);
  game.ask("goto masak lumpia/6");
  game.ask("click lumpias");
  EXPECT_FALSE(game.visible("p10"));
  game.ask("frames 24");  // frame 26
  EXPECT_FALSE(game.visible("p10"));
  game.ask("frames 1");  // frame 27
  EXPECT_TRUE(game.visible("p10"));
  EXPECT_NE(game.ask("get lumpias1").find(" frame=27 playing=0 "), std::string::npos);
}

// The tap sets the clip to frame 2, and its arrow comes 18 ticks later. After 10 ticks a second
// tap puts it back to 2, so the count starts over: a clip that merely ran on would have shown the
// arrow after 8 more ticks, but here it is still hidden after 17.
TEST(Cooking, FinishingClipRestartsOnEveryTap) {
  play::Session game;
  start_cooking(game, kLumpia);
  game.ask("goto masak lumpia/7");
  game.ask("frames 5");
  EXPECT_NE(game.ask("get lumpiafix").find(" frame=1 playing=0 "), std::string::npos) << "it rests until tapped";
  game.ask("click lumpiafix");
  game.ask("frames 10");
  game.ask("click lumpiafix");
  EXPECT_NE(game.ask("get lumpiafix").find(" frame=2 playing=1 "), std::string::npos);
  game.ask("frames 17");
  EXPECT_FALSE(game.visible("p11"));
  game.ask("frames 1");
  EXPECT_TRUE(game.visible("p11"));
  game.ask("click lumpiafix");
  game.ask("frames 18");
  EXPECT_TRUE(game.visible("p11")) << "a shown arrow stays shown";
}

// ---- the flow -------------------------------------------------------------------------------

// ---- the steps of bolu and cucur ------------------------------------------------------

// How many playbacks of a sound the game has started.
int plays(play::Session& game, const std::string& sound) {
  std::string all = game.sounds() + " ";
  int n = 0;
  for (auto at = all.find(" " + sound + ":"); at != std::string::npos; at = all.find(" " + sound + ":", at + 1)) ++n;
  return n;
}

using play::frame_of;

// A missing box gives a text that is no number. std::stoi then throws, which the test framework
// reports as a failure of the test.
int score_of(play::Session& game, const std::string& snack) { return std::stoi(text_of(game, "scorebox" + snack)); }

// Starts a snack's cooking game and goes on to one of its steps.
void open_kitchen(play::Session& game, const std::string& snack, int step) {
  play::open_step(game, "masak " + snack, step);
}

// Fails with the name of the control if a click is refused, so a misspelt name in a table shows up
// here and not as an arrow that never appears.
void click_all(play::Session& game, const std::vector<std::string>& names) {
  for (const std::string& n : names) EXPECT_EQ(game.ask("click " + n), "") << n;
}

// A distractor costs 5 on every tap and stays tappable until the step's
// watcher hides it, at the moment it shows the next arrow.
TEST(CookingSteps, DistractorsCostFiveAndStayUntilTheStepIsDone) {
  struct Case {
    const char* snack;
    int step;
    const char* distractor;
    // Each tap costs 5 with no lower limit, so 3 taps on an untouched score must read -15.
    int taps;
    std::vector<std::string> complete;  // the clicks that complete the step
    const char* arrow;
  };
  const Case cases[] = {
      {"bolu", 1, "panci", 2, {"baskom", "penyaring"}, "p1"},
      {"bolu", 1, "tutuppanci", 1, {"penyaring", "baskom"}, "p1"},
      {"bolu", 2, "pewarnacokelats", 3, {"sodakue", "vanili", "garam", "terigu"}, "p2"},
      {"bolu", 2, "sodas", 1, {"terigu", "garam", "vanili", "sodakue"}, "p2"},
      {"bolu", 5, "tutuppancis", 2, {"ons"}, "p5"},  // the pot need not be taken
      {"cucur", 2, "minyak", 2, {"gulapasir", "garam", "vanili", "pandan", "gulamerah"}, "p2"},
      {"cucur", 2, "terigu", 1, {"gulamerah", "pandan", "vanili", "garam", "gulapasir"}, "p2"},
      {"cucur", 4, "minyak", 1, {"airr", "terigu", "tepungberas"}, "p5"},
      {"cucur", 4, "daunpisang", 4, {"tepungberas", "airr", "terigu"}, "p5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.snack) + "/" + std::to_string(c.step) + " " + c.distractor);
    play::Session game;
    open_kitchen(game, c.snack, c.step);
    // Sounds may already be listed from the way to the kitchen, so the wrong taps are counted from
    // this number on.
    int salah = plays(game, "salah");
    for (int i = 0; i < c.taps; ++i) game.ask(std::string("click ") + c.distractor);
    EXPECT_EQ(score_of(game, c.snack), -5 * c.taps) << "no bound below zero";
    EXPECT_EQ(plays(game, "salah"), salah + c.taps);
    EXPECT_TRUE(game.visible(c.distractor));
    // The clicks that complete the step also change the score, which is why the -5 per tap was
    // checked before them.
    click_all(game, c.complete);
    EXPECT_FALSE(game.visible(c.arrow)) << "the watcher looks on the next tick";
    EXPECT_TRUE(game.visible(c.distractor));
    game.ask("frames 1");
    EXPECT_TRUE(game.visible(c.arrow));
    EXPECT_FALSE(game.visible(c.distractor));
    EXPECT_EQ(plays(game, "salah"), salah + c.taps);
  }
}

// On cucur's screen 6 the oil is an item to take; on 2 and 4 it is a wrong tap.
TEST(CookingSteps, CucurOilIsWrongUntilTheWok) {
  const struct {
    int step;
    int points;
  } cases[] = {{2, -5}, {4, -5}, {6, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    play::Session game;
    open_kitchen(game, "cucur", c.step);
    game.ask("click minyak");
    EXPECT_EQ(score_of(game, "cucur"), c.points);
    // The sign of the points stands for the kind of control: with -5 the oil must still be
    // visible, with 10 it must be gone.
    EXPECT_EQ(game.visible("minyak"), c.points < 0) << "a take hides the item, a wrong tap leaves it";
  }
}

// A knob stays where it is and scores again on every click; the flame
// switch shows its flame without moving the knob.
TEST(CookingSteps, KnobsAndTheFlameSwitchScoreOnEveryClick) {
  struct Case {
    const char* snack;
    int step;
    const char* knob;
    const char* flame;
    bool lit;      // the flame shows after the click
    int points;    // each click
    // 2 for a knob, which turns on the first click and then stays there. The flame switch ont
    // stays on 1, since it changes only its flame.
    int frame;     // where the knob stands after it
  };
  const Case cases[] = {
      {"bolu", 5, "ons", "apinyala", true, 10, 2},   {"bolu", 7, "onst", "api", false, 10, 2},
      {"cucur", 1, "ons", "api1", true, 10, 2},      {"cucur", 3, "onst", "apinyala", false, 10, 2},
      {"cucur", 6, "ont", "api", true, 10, 1},       {"cucur", 8, "od", "apis", false, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.snack) + "/" + std::to_string(c.step) + " " + c.knob);
    play::Session game;
    open_kitchen(game, c.snack, c.step);
    // The flame begins in the opposite state to the one the click leaves it in. Without this check
    // a control that did nothing to its flame could pass.
    EXPECT_EQ(game.visible(c.flame), !c.lit) << "as the step begins";
    EXPECT_EQ(frame_of(game, c.knob), 1);
    int benar = plays(game, "benar");
    for (int i = 1; i <= 3; ++i) {
      game.ask(std::string("click ") + c.knob);
      EXPECT_EQ(score_of(game, c.snack), i * c.points);
      EXPECT_EQ(plays(game, "benar"), benar + i);
      EXPECT_EQ(frame_of(game, c.knob), c.frame);
      EXPECT_EQ(game.visible(c.flame), c.lit);
      EXPECT_TRUE(game.visible(c.knob)) << "a knob stays to be clicked again";
    }
  }
}

// Each watcher waits for what it names, in any order, and for nothing else.
TEST(CookingSteps, WatchersWaitForWhatTheyNameAndNothingElse) {
  struct Case {
    const char* what;
    const char* snack;
    int step;
    // Left for three ticks, so the watcher has had several chances to show its target too early.
    std::vector<std::string> partial;  // not yet enough
    std::vector<std::string> rest;     // now it is
    const char* target;
    // Controls of the step that the watcher must neither wait for nor hide. They are not clicked
    // in this test, so finding them visible at the end shows that the target came without them.
    std::vector<std::string> untouched;  // still shown when the target shows
  };
  const Case cases[] = {
      {"bowl alone", "bolu", 1, {"baskom"}, {"penyaring"}, "p1", {}},
      {"four portions", "bolu", 6, {"b1", "b2", "b3", "b4"}, {"b5"}, "tutuppanci", {}},
      {"the lid is no part of it", "bolu", 7, {"bl1", "bl2", "bl3", "bl4"}, {"bl5"}, "p7", {"tutuppanci1", "api", "onst"}},
      {"pot without fire", "cucur", 1, {"panci"}, {"ons"}, "tutuppanci", {}},
      {"fire without pot", "cucur", 1, {"ons"}, {"panci"}, "tutuppanci", {}},
      {"stove off, syrup not taken", "cucur", 3, {"onst"}, {"rebusjadi"}, "p3", {}},
      {"syrup taken, stove still on", "cucur", 3, {"rebusjadi"}, {"onst"}, "p3", {}},
      {"the fire is no part of it", "cucur", 6, {"wajan"}, {"minyak"}, "p6", {"ont"}},
      {"four pieces", "cucur", 7, {"cu5", "cu4", "cu3", "cu2"}, {"cu1"}, "p7", {}},
      {"the knob is no part of it", "cucur", 8, {"cr1", "cr2", "cr3", "cr4"}, {"cr5"}, "p8", {"apis", "od"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.snack) + "/" + std::to_string(c.step) + ": " + c.what);
    play::Session game;
    open_kitchen(game, c.snack, c.step);
    click_all(game, c.partial);
    game.ask("frames 3");
    EXPECT_FALSE(game.visible(c.target));
    click_all(game, c.rest);
    game.ask("frames 1");
    EXPECT_TRUE(game.visible(c.target));
    for (const std::string& u : c.untouched) EXPECT_TRUE(game.visible(u)) << u;
  }
}

// Where a watcher shows the lid, only the lid shows the arrow, and at once.
TEST(CookingSteps, TheLidTheWatcherShowsShowsTheArrow) {
  struct Case {
    const char* snack;
    int step;
    std::vector<std::string> before;
    const char* arrow;
    int lid_points;
  };
  const Case cases[] = {
      {"bolu", 6, {"b1", "b2", "b3", "b4", "b5"}, "p6", 5},
      {"cucur", 1, {"panci", "ons"}, "p1", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snack);
    play::Session game;
    open_kitchen(game, c.snack, c.step);
    EXPECT_FALSE(game.visible("tutuppanci"));
    EXPECT_FALSE(game.visible("tutuppanci1"));
    click_all(game, c.before);
    game.ask("frames 5");
    EXPECT_TRUE(game.visible("tutuppanci"));
    EXPECT_FALSE(game.visible(c.arrow)) << "the watcher shows the lid, not the arrow";
    // The items before the lid have already scored, so the lid's points are measured as a
    // difference: 5 for bolu and 10 for cucur.
    int score = score_of(game, c.snack);
    game.ask("click tutuppanci");
    EXPECT_TRUE(game.visible(c.arrow)) << "the lid shows the arrow by itself, no tick needed";
    EXPECT_TRUE(game.visible("tutuppanci1")) << "the lid in place";
    EXPECT_FALSE(game.visible("tutuppanci"));
    EXPECT_EQ(score_of(game, c.snack), score + c.lid_points);
  }
}

// Bolu's last step: taking the lid off puts it aside, and the cakes can be
// taken before or after.
TEST(CookingSteps, BoluLidComesOffIntoItsPlace) {
  play::Session game;
  open_kitchen(game, "bolu", 7);
  EXPECT_FALSE(game.visible("tutuppanci"));
  game.ask("click tutuppanci1");
  EXPECT_FALSE(game.visible("tutuppanci1"));
  EXPECT_TRUE(game.visible("tutuppanci"));
  EXPECT_EQ(score_of(game, "bolu"), 10);
  game.ask("click tutuppanci");  // the lid put aside is no control
  EXPECT_EQ(score_of(game, "bolu"), 10);
}

// The timer loses 1 every 1000 ms from 100, so after 99999 ms it still reads 1 and the next
// millisecond ends the game. The timed-out screen lies two past the last step: 7 + 2 = 9.
TEST(Cooking, TimeRunsOutFromAnyStepOntoTheTimedOutScreen) {
  for (int step : {1, 3, 7}) {
    SCOPED_TRACE(step);
    play::Session game;
    start_cooking(game, kLumpia);
    // Goes through the steps one at a time, as a player does; for step 1 the loop doesn't run. No
    // time is spent on the way, so the timer must still read 100.
    for (int s = 1; s < step; ++s) game.ask("goto masak lumpia/" + std::to_string(s + 1));
    EXPECT_EQ(text_of(game, "timerboxlumpia"), "100");
    game.ask("wait 99999");
    EXPECT_EQ(text_of(game, "timerboxlumpia"), "1");
    game.ask("wait 1");
    EXPECT_EQ(where(game), "masak lumpia/9");
    EXPECT_NE(game.sounds().find("timeout:0"), std::string::npos);
    EXPECT_NE(game.sounds().find("audiobahan~"), std::string::npos) << "the narration goes on";
  }
}

// The wrong tap before the expiry leaves -5 behind, so a score of 10 after the take proves the
// reset. Likewise 97 after 3000 ms proves a single countdown: if the old one ran as well, the box
// would have lost more than 3.
TEST(Cooking, RetryStartsAFreshGameWithOneNewCountdown) {
  play::Session game;
  start_cooking(game, kGetuk);
  game.ask("click pisaua");
  game.ask("wait 100000");
  ASSERT_EQ(where(game), "masak getuk/8");
  game.ask("click ulang1");
  EXPECT_EQ(where(game), "masak getuk/1");
  EXPECT_EQ(game.sounds(), "sounds");
  EXPECT_EQ(text_of(game, "timerboxgetuk"), "100");
  EXPECT_TRUE(game.visible("pisaua"));
  game.ask("click baskom");
  EXPECT_EQ(text_of(game, "scoreboxgetuk"), "10") << "the score started again from 0";
  game.ask("wait 3000");
  EXPECT_EQ(text_of(game, "timerboxgetuk"), "97");
  // Together with the 3000 ms before, this is enough to let the second countdown expire, so menu1
  // is clicked on the timed-out screen.
  game.ask("wait 100000");
  game.ask("click menu1");
  EXPECT_EQ(where(game), "game/3");
}

// Step 2 is opened first because its watcher gt1 still has something to wait for; it is checked to
// be running before the back control is used. Afterwards twice the length of a countdown passes
// without a change of screen.
TEST(Cooking, BackControlStopsTheCountdownAndTheWatchersOnAnyStep) {
  play::Session game;
  start_cooking(game, kGetuk);
  game.ask("click baskom");
  game.ask("click p1");
  ASSERT_TRUE(game.stage().watcher_running("gt1"));
  game.ask("click backgb");  // it continues from step 1
  EXPECT_EQ(where(game), "game/3");
  EXPECT_FALSE(game.stage().watcher_running("gt1"));
  game.ask("wait 200000");
  EXPECT_EQ(where(game), "game/3") << "no countdown left to expire";
}

// Three separate sessions follow the narration along the three ways out: the back control, the
// timed-out screen with retry and menu, and the finish arrow.
TEST(Cooking, LumpiaNarratesAndItsControlsStopOrGoOnAsItsRowsSay) {
  play::Session game;
  start_cooking(game, kLumpia);
  EXPECT_EQ(game.sounds(), "sounds audiobahan~:0");
  game.ask("wait 500");
  game.ask("click backgb");
  EXPECT_EQ(where(game), "game/1");
  EXPECT_EQ(game.sounds(), "sounds opening:0") << "the narration stops and the title tune plays once";

  play::Session lost;
  // Found through the namespace of its argument, as play::Session lives in play. The result is not
  // checked here, as start_cooking does for the first session.
  cook(lost, kLumpia);
  lost.ask("wait 100000");
  lost.ask("click ulang1");
  EXPECT_EQ(lost.sounds(), "sounds audiobahan~:0") << "retry stops every sound and starts the narration afresh";
  // Retry has started a new countdown, which has to expire as well before the menu control of the
  // timed-out screen can be clicked.
  lost.ask("wait 100000");
  lost.ask("wait 700");
  lost.ask("click menu1");
  EXPECT_EQ(where(lost), "game/1");
  EXPECT_NE(lost.sounds().find("audiobahan~"), std::string::npos) << "menu leaves the narration playing";

  play::Session won;
  cook(won, kLumpia);
  // The moves are only the way to the won screen here, so their answers are dropped. The cast to
  // void gives both branches of the conditional the same type, since stroke returns nothing.
  for (const std::string& m : lumpia_moves())
    m.rfind("stroke ", 0) == 0 ? stroke(won, m.substr(7)) : (void)won.ask(m);
  EXPECT_EQ(won.sounds(), "sounds winning:0") << "the finish arrow stopped the narration";
}

// The two rice kitchens part ways on their timed-out screens: semar's menu
// control leaves the time-up sound playing over the game list, lupis's stops
// it first; both retries stop every sound, and neither back control does.
TEST(Cooking, RiceKitchensStopOrKeepSoundsAsTheirRowsSay) {
  struct Row {
    const char* snack;
    const char* timed_out;
    // True when the time-up sound is still listed after the menu control was used; the last check
    // of the loop compares exactly that.
    bool menu_keeps_sounds;
  };
  const Row rows[] = {{kSemar, "masak semar/13", true}, {kLupis, "masak lupis/9", false}};
  const auto npos = std::string::npos;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.timed_out);
    play::Session back;
    start_cooking(back, r.snack);
    back.ask("click backgb");
    EXPECT_EQ(where(back), "game/2");
    EXPECT_NE(back.sounds().find("winning:0"), npos) << "the quiz's fanfare plays on: " << back.sounds();

    play::Session lost;
    cook(lost, r.snack);
    lost.ask("wait 100000");
    ASSERT_EQ(where(lost), r.timed_out);
    EXPECT_NE(lost.sounds().find("timeout:0"), npos) << lost.sounds();
    // Clears the sounds of the first expiry, so the "timeout:0" looked for at the end can come
    // only from the second one.
    lost.ask("click ulang1");
    EXPECT_EQ(lost.sounds(), "sounds") << "retry stops every sound";
    lost.ask("wait 100000");
    ASSERT_EQ(where(lost), r.timed_out);
    lost.ask("click menu1");
    EXPECT_EQ(where(lost), "game/2");
    EXPECT_EQ(lost.sounds().find("timeout:0") != npos, r.menu_keeps_sounds) << lost.sounds();
  }
}

// The won screen shifts the box by 290 to the left and 230 up from its present place. The position
// is read on step 1 and only the difference is checked.
TEST(Cooking, WonScreenMovesTheScoreBoxFromWhereItStands) {
  play::Session game;
  start_cooking(game, kGetuk);
  const shell::Element* box = game.stage().find_quiet("scoreboxgetuk");
  ASSERT_NE(box, nullptr);
  double x = game.stage().stage_x(*box), y = game.stage().stage_y(*box);
  game.ask("goto masak getuk/6");
  for (int i = 0; i < 5; ++i) stroke(game, "b3");
  game.ask("click p6");
  // Looked up again, because the pointer was taken on step 1 and the stage has changed its screen
  // since then.
  box = game.stage().find_quiet("scoreboxgetuk");
  EXPECT_EQ(game.stage().stage_x(*box), x - 290);
  EXPECT_EQ(game.stage().stage_y(*box), y - 230);
}

}  // namespace

namespace {

// A small cooking game of seven one-control steps on a fixture artwork, for
// the action kinds that lumpia and getuk do not use with points.
struct FixtureGame : ::testing::Test {
  // The score box reaches to screen 8, the won screen, while the timer stays on the seven steps.
  // Each step gets an arrow named after its number, p1 to p7, on its own screen only.
  static std::string layers() {
    std::string l =
        "  - {name: scoreboxbolu, textbox: \"0\", at: [0, 0], size: [100, 40], screens: [1, 8]}\n"
        "  - {name: timerboxbolu, textbox: \"100\", at: [200, 0], size: [100, 40], screens: [1, 7]}\n"
        "  - {name: ons, symbol: knob, at: [0, 100], screens: 1}\n"
        "  - {name: apinyala, symbol: clip, at: [200, 100], screens: 1}\n"
        "  - {name: api, symbol: clip, at: [400, 100], screens: 1}\n";
    for (int s = 1; s <= 7; ++s)
      l += "  - {name: p" + std::to_string(s) + ", symbol: clip, at: [600, 600], screens: " + std::to_string(s) + "}\n";
    return l;
  }
  // Has to be declared before the game, as does the platform: members are constructed in the order
  // of their declaration, and the game is built from these two.
  shell::Library lib = fixture::library(
      {{"masak bolu", layers()}},
      "  knob:\n    frames: 2\n    stops: [1]\n    layers:\n      - picture: box\n"
      "  clip:\n    layers:\n      - picture: box\n",
      fixture::snack("bolu", 1, 7));
  // A test may still change this table in its own body, because it is installed by begin() and not
  // by SetUp().
  cooking::CookingGame bolu{.snack = 0, .name = "bolu"};
  platform::HeadlessPlatform platform;
  shell::Game game{lib, platform};

  void SetUp() override {
    using K = cooking::ActionKind;
    // Step 1 holds both kinds under test: the knob ons lights apinyala, hidden as the step begins,
    // and the switch api names itself as the flame it shows. The other six steps are empty and
    // only give the game its full length.
    bolu.steps.push_back({.hide = {"apinyala"},
                          .actions = {{.kind = K::Knob, .control = "ons", .shows = "apinyala", .points = 10},
                                      {.kind = K::FlameSwitch, .control = "api", .shows = "api", .points = 10}},
                          .next_arrow = "p1"});
    for (int s = 2; s <= 7; ++s) bolu.steps.push_back({.hide = {}, .actions = {}, .next_arrow = {}});
    platform.attach(game);
  }
  // Installs the game as it stands and starts it on its first step.
  void begin() {
    cooking::install_cooking_game(game, bolu);
    game.start();
    game.navigate("masak bolu", 1);
  }
  // Presses and releases in the middle of the control's box. The control must exist on the current
  // screen, since the pointer that comes back is used without a check.
  void click(const char* name) {
    shell::Rect b = game.stage().box(*game.stage().find_quiet(name));
    game.pointer_press((b.l + b.r) / 2, (b.t + b.b) / 2);
    game.pointer_release((b.l + b.r) / 2, (b.t + b.b) / 2);
  }
  // Like click, it needs the box to be on the current screen, which holds for screens 1 to 8 of
  // the fixture.
  std::string score() { return game.stage().find_quiet("scoreboxbolu")->text(); }
};

// Three clicks at 10 points give 30, although the picture of the knob has only two frames and
// stays on the second from the first click on.
TEST_F(FixtureGame, ScoringKnobScoresOnEveryClickWithoutChangingAgain) {
  begin();
  EXPECT_FALSE(game.stage().is_shown("apinyala"));
  for (int i = 0; i < 3; ++i) click("ons");
  EXPECT_EQ(score(), "30");
  EXPECT_EQ(game.stage().find_quiet("ons")->frame(), 2);
  EXPECT_TRUE(game.stage().is_shown("apinyala"));
  // No time passes between the clicks, so the three playbacks are all still sounding when they are
  // counted.
  EXPECT_EQ(platform.sounding().size(), 3u) << "benar on every scoring turn";
}

TEST_F(FixtureGame, FlameSwitchScoresOnEveryClick) {
  begin();
  click("api");
  click("api");
  EXPECT_EQ(score(), "20");
}

}  // namespace

namespace {

// The flow of every game, drawn or not: start, countdown, expiry, retry,
// menu and back, each stopping sounds where its game says so. The title
// music, still playing when the driver jumps in, tells whether a control
// stopped every sound.
TEST(CookingFlow, EveryGameStartsCountsDownAndLeavesAsItsTableSays) {
  for (const cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    std::string name(play::library().snacks[std::size_t(g.snack)].name);
    std::string scene = cooking::scene_of(g), list = "game/" + std::to_string(play::library().snacks[std::size_t(g.snack)].game_list());
    int k = cooking::step_count(g);
    SCOPED_TRACE(scene);
    // Looks for "opening~", the music that was already playing. The tune that the back control
    // starts is listed as "opening:0", without the ~, and so is not mistaken for it.
    auto playing_title = [](play::Session& s) { return s.sounds().find("opening~") != std::string::npos; };

    play::Session game;
    game.ask("goto " + scene + "/1");
    EXPECT_EQ(text_of(game, "timerbox" + name), "100");
    game.ask("wait 100000");
    // The won screen is k + 1 and the timed-out screen k + 2, for k steps.
    EXPECT_EQ(where(game), scene + "/" + std::to_string(k + 2));
    // text_of answers with a text that begins with "<no" when the control is not on the screen;
    // that is the result wanted here.
    EXPECT_EQ(text_of(game, "timerbox" + name).rfind("<no", 0), 0u) << "the timer box stays on the steps";
    EXPECT_NE(game.sounds().find("timeout:0"), std::string::npos);
    EXPECT_TRUE(playing_title(game)) << "the expiry stops no sound";
    game.ask("click ulang1");
    EXPECT_EQ(where(game), scene + "/1");
    EXPECT_EQ(playing_title(game), !g.flow.retry_stops_sound);
    game.ask("wait 100000");
    game.ask("click menu1");
    EXPECT_EQ(where(game), list);

    // A new session is needed because retry may have stopped the title music in the first one, and
    // then the menu control's own effect couldn't be seen.
    play::Session menu;
    menu.ask("goto " + scene + "/1");
    menu.ask("wait 100000");
    menu.ask("click menu1");
    EXPECT_EQ(where(menu), list);
    EXPECT_EQ(playing_title(menu), !g.flow.menu_stops_sound);

    play::Session back;
    back.ask("goto " + scene + "/1");
    back.ask("click backgb");
    EXPECT_EQ(where(back), list);
    // A game that stops the sounds ends up with the title tune alone, freshly started; in the
    // others the music from before the jump goes on.
    if (g.flow.back_stops_sound)
      EXPECT_EQ(back.sounds(), "sounds opening:0");
    else
      EXPECT_TRUE(playing_title(back));
    back.ask("wait 200000");
    EXPECT_EQ(where(back), list) << "the countdown stopped with the back control";
  }
}

// Where each game ends and how it differs around its steps, as the games are
// meant to be; the kitchens' tables must say the same.
struct GameShape {
  const char* snack;
  const char* finish_arrow;
  // An empty {} takes the defaults of KitchenFlow, so a row names only what sets its game apart.
  // Designated initialisers have to stand in the order in which the struct declares its fields.
  shell::KitchenFlow flow;
};
const GameShape kShapes[] = {
    {"lumpia", "p11", {.narration = true, .back_stops_sound = true, .finish_stops_sound = true, .menu_stops_sound = false}},
    {"bolu", "p7", {}},
    {"cucur", "p8", {}},
    {"cenil", "p6", {}},
    {"klepon", "p6", {}},
    {"onde", "p7", {.watcher_stops_countdown = true, .retry_stops_sound = false, .menu_stops_sound = false}},
    {"semar", "p11", {.menu_stops_sound = false}},
    {"lupis", "p7", {}},
    {"getuk", "p6", {}},
    {"kroket", "p7", {.retry_stops_sound = false, .menu_stops_sound = false}},
};

TEST(CookingFlow, KitchenTablesEndOnTheirFinishArrowAndDifferAsTheirGameDoes) {
  // This must stop the test when it fails: the search further down dereferences its result, which
  // is valid only if every snack has a row.
  ASSERT_TRUE(play::names_every_snack(kShapes, &GameShape::snack));
  for (const cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    // A game without a table of steps has no last arrow to compare, and back() on an empty vector
    // is undefined.
    if (g.steps.empty()) continue;
    SCOPED_TRACE(cooking::scene_of(g));
    const std::string name = play::library().snacks[std::size_t(g.snack)].name;
    const GameShape& want = *std::find_if(std::begin(kShapes), std::end(kShapes),
                                          [&](const GameShape& s) { return s.snack == name; });
    // scene numbering and the timed-out screen are worked out from step_count, so the table must
    // have exactly that many steps.
    EXPECT_EQ(int(g.steps.size()), cooking::step_count(g));
    EXPECT_EQ(g.steps.back().next_arrow, want.finish_arrow);
    EXPECT_EQ(g.flow.narration, want.flow.narration);
    EXPECT_EQ(g.flow.back_stops_sound, want.flow.back_stops_sound);
    EXPECT_EQ(g.flow.finish_stops_sound, want.flow.finish_stops_sound);
    EXPECT_EQ(g.flow.watcher_stops_countdown, want.flow.watcher_stops_countdown);
    EXPECT_EQ(g.flow.retry_stops_sound, want.flow.retry_stops_sound);
    EXPECT_EQ(g.flow.menu_stops_sound, want.flow.menu_stops_sound);
  }
}

}  // namespace

namespace {

// The flag and the watcher are set before begin(), which installs the table. After 3 seconds the
// timer reads 97, and the watcher of step 7 freezes it there: 200 more seconds change neither the
// box nor the screen, where a running countdown would have led on to the timed-out one.
TEST_F(FixtureGame, LastWatcherEndsTheCountdownWhereTheGameSaysSo) {
  bolu.flow.watcher_stops_countdown = true;  // as onde's last step does
  // Index 6 is step 7, as the vector counts from 0 and the screens from 1.
  bolu.steps[6] = {.hide = {}, .actions = {}, .watcher = cooking::StepWatcher{"w7", {"p7"}, {}, "p7"}, .next_arrow = "p7"};
  begin();
  // Spent on step 1, so that the timer has visibly moved before it is stopped; 97 then can't be
  // confused with a countdown that never started.
  platform.advance(3000);
  game.navigate("masak bolu", 7);
  platform.advance(40);  // the watcher fires on this tick
  EXPECT_EQ(game.stage().find_quiet("timerboxbolu")->text(), "97");
  platform.advance(200000);
  EXPECT_EQ(game.stage().screen().number, 7) << "no expiry after the last step";
  EXPECT_EQ(game.stage().find_quiet("timerboxbolu")->text(), "97");
}

}  // namespace
