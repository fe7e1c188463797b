// SPDX-License-Identifier: GPL-3.0-or-later
// A snack is a folder: the game's artwork with one more snack folder beside
// it (tests/fixtures/snacks/pisang, three kitchen steps) gains that snack's
// scenes after every other, its buttons on its lists, its lesson, quiz and
// kitchen, all played here to the won screen. No code names the snack; what
// a folder gets wrong is a loader error that points at the line.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "artwork/loader.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

using fixture::with_fixture_snacks;

struct FixtureSnack : ::testing::Test {
  static const shell::Library& library() {
    return fixture::game_with_fixture_snacks();
  }
  play::Session game{library()};
  std::string ask(const std::string& command) { return game.ask(command); }
  std::string where() { return play::where(game); }
  bool visible(const std::string& name) { return game.visible(name); }
};

TEST_F(FixtureSnack, ComesAfterEverySnackOfTheGameWithItsOwnScenes) {
  const shell::Library& game = play::library();
  const shell::Library& lib = library();
  ASSERT_EQ(lib.snacks.size(), game.snacks.size() + 1);
  const shell::Snack& pisang = lib.snacks.back();
  EXPECT_EQ(pisang.steps, 3);
  // The design's screens keep their numbers; the new snack's follow them,
  // and the screens the game added after the design's follow those.
  for (const shell::Scene& s : play::kDesignScenes) EXPECT_EQ(*lib.scenes.find(s.name), s) << s.name;
  const shell::Scene* lesson = lib.scenes.find(pisang.name);
  const shell::Scene* kitchen = lib.scenes.find(pisang.kitchen_scene());
  ASSERT_TRUE(lesson && kitchen);
  EXPECT_EQ(lesson->first_global, play::kDesignScreens + 1);
  EXPECT_EQ(lesson->screens, shell::kLessonScreens);
  EXPECT_EQ(kitchen->first_global, lesson->first_global + lesson->screens);
  EXPECT_EQ(kitchen->screens, pisang.steps + 2);
  int next = kitchen->first_global + kitchen->screens;
  for (const shell::Scene& later : play::kScenesAfterTheDesigns) {
    const shell::Scene* s = lib.scenes.find(later.name);
    ASSERT_TRUE(s) << later.name;
    EXPECT_EQ(s->first_global, next) << later.name;
    EXPECT_EQ(s->screens, later.screens) << later.name;
    next += s->screens;
  }
  EXPECT_EQ(lib.scenes.screen_count(), next - 1);
}

TEST_F(FixtureSnack, PlaysFromItsGameListThroughItsQuizAndKitchenToTheWonScreen) {
  for (const char* tap : {"click pilihgame", "click beras2", "click pisang2"}) ASSERT_EQ(ask(tap), "") << tap;
  ASSERT_EQ(where(), "pisang/1");
  EXPECT_EQ(ask("sounds"), "sounds audiobahan~:0") << "its narration loops, the title music stopped";
  ask("click mainkan");
  ASSERT_EQ(where(), "pisang/3");
  ask("click kecap");  // a distractor
  for (const std::string& card : library().snacks.back().quiz.correct) ASSERT_EQ(ask("click " + card), "") << card;
  ask("frames 1");
  ASSERT_EQ(where(), "pisang/4");
  const std::string quiz_box = "scorebox" + std::to_string(library().snacks.size());
  EXPECT_NE(ask("get " + quiz_box).find("text=\"55\""), std::string::npos) << ask("get " + quiz_box);

  ask("click masak");
  ASSERT_EQ(where(), "masak pisang/1");
  EXPECT_FALSE(visible("p1")) << "the arrow waits for the bowl";
  ask("click p1");
  EXPECT_EQ(where(), "masak pisang/1") << "a hidden arrow does nothing";
  ask("click baskom");
  ask("click p1");
  ASSERT_EQ(where(), "masak pisang/2");
  ask("click gulamerah");  // the wrong one
  for (const char* item : {"terigu", "gulapasir", "garam", "airr"}) ask(std::string("click ") + item);
  ask("frames 1");
  ASSERT_TRUE(visible("p2"));
  ask("click p2");
  ASSERT_EQ(where(), "masak pisang/3");
  for (const char* item : {"wajan", "minyak", "ons"}) ask(std::string("click ") + item);
  ask("frames 1");
  ASSERT_TRUE(visible("p3"));
  ask("click p3");
  ASSERT_EQ(where(), "masak pisang/4") << "the won screen";
  // bowl 10, four ingredients 40, the wrong one -5, wok and oil 20, the knob 10
  EXPECT_NE(ask("get scoreboxpisang").find("text=\"75\""), std::string::npos) << ask("get scoreboxpisang");
  EXPECT_EQ(ask("sounds").rfind("sounds winning", 0), 0u) << ask("sounds");
}

// A table of the design's with a row per snack fails the tests once the
// game has a snack the table leaves out, names one twice or names one the
// game lacks.
TEST_F(FixtureSnack, ADesignTableMustNameEverySnackOnce) {
  std::vector<std::string> rows = play::snack_names();
  EXPECT_TRUE(play::names_every_snack(rows));
  EXPECT_FALSE(play::names_every_snack(rows, library())) << "the new snack has no row";
  rows.push_back(library().snacks.back().name);
  EXPECT_TRUE(play::names_every_snack(rows, library()));
  EXPECT_FALSE(play::names_every_snack(rows)) << "a row for a snack the game lacks";
  rows.push_back(rows.front());
  EXPECT_FALSE(play::names_every_snack(rows, library())) << "a snack with two rows";
}

TEST_F(FixtureSnack, OpensItsRecipeCardFromItsList) {
  for (const char* tap : {"click resep1", "click beras1", "click pisang"}) ASSERT_EQ(ask(tap), "") << tap;
  ASSERT_EQ(where(), "resep/5");
  ASSERT_TRUE(visible("lanjut_pisang"));
  ask("click lanjut_pisang");
  EXPECT_TRUE(visible("sebelum_pisang"));
}

TEST(FixtureSnackErrors, WhatAFolderGetsWrongFailsWhereItIsWritten) {
  using Files = std::map<std::string, std::string>;
  auto replace = [](Files& f, const std::string& path, const std::string& from, const std::string& to) {
    std::string& text = f.at(path);
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
  };
  const std::string snack = "snacks/pisang/snack.yaml", kitchen = "snacks/pisang/kitchen.yaml";
  // The fixture's place: after every snack of the game.
  const std::string next = std::to_string(play::library().snacks.size() + 1);
  const std::string order = "order: " + next;
  struct Case {
    const char* what;
    std::function<void(Files&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"a button over another snack's", [&](Files& f) { replace(f, snack, "at: [520, 574]", "at: [150, 300]"); },
       snack + ":9: pisang2 overlaps semar2 on game/2"},
      {"a button off the stage", [&](Files& f) { replace(f, snack, "at: [520, 576]", "at: [1200, 576]"); },
       snack + ":10: pisang stands off the stage on resep/2"},
      {"a kitchen without its snack", [&](Files& f) { f.erase(snack); },
       kitchen + ":1: a kitchen without its snack"},
      {"a snack without its kitchen", [&](Files& f) { f.erase(kitchen); }, snack + ":1: a snack without its kitchen"},
      {"a gap in the order",
       [&](Files& f) { replace(f, snack, order, "order: " + std::to_string(play::library().snacks.size() + 2)); },
       snack + ":5: the snacks' orders run 1, 2, 3 ... without a gap: expected " + next},
      {"another snack's order", [&](Files& f) { replace(f, snack, order, "order: 3"); },
       ": order 3 is "},
      {"an unknown category", [&](Files& f) { replace(f, snack, "category: beras", "category: buah"); },
       snack + ":8: category must be tepung, beras or umbi"},
      {"an arrow that shows from the start", [&](Files& f) { replace(f, kitchen, "hide: [baskom1, p1]", "hide: [baskom1]"); },
       kitchen + ":13: the next arrow p1 shows from the start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      with_fixture_snacks(c.change);
      ADD_FAILURE() << "loaded";
    } catch (const artwork::ArtworkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
