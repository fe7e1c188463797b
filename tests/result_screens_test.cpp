// SPDX-License-Identifier: GPL-3.0-or-later
// The result screens of the quiz and of every kitchen look alike: on the
// timed-out screens the same two buttons, menu on the left of retry; on the
// won screens a way on of one shape and colour.
#include <gtest/gtest.h>

#include <string>

#include "cooking/cooking.h"
#include "shell/snacks.h"
#include "tests/play.h"

namespace {

struct Button {
  std::string symbol;
  shell::Rect box;
};

Button button(play::Session& game, const std::string& screen, const std::string& name) {
  game.ask("goto " + screen);
  const shell::Element* e = game.stage().find_quiet(name);
  if (!e || !game.stage().is_shown(e)) return {"<no " + name + " on " + screen + ">", {}};
  return {e->placement().ref, game.stage().box(*e)};
}

double width(const shell::Rect& r) { return r.r - r.l; }
double height(const shell::Rect& r) { return r.b - r.t; }

TEST(ResultScreens, TimedOutAndWonScreensOfQuizAndKitchenMatch) {
  play::Session game;
  int kitchens = 0;
  for (const cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    std::string snack(play::library().snacks[std::size_t(g.snack)].name);
    if (!play::library().kitchens.count(snack)) continue;
    ++kitchens;
    SCOPED_TRACE(snack);
    const int steps = cooking::step_count(g);
    const std::string kitchen = cooking::scene_of(g) + "/";
    Button quiz_menu = button(game, snack + "/5", "menu1"), quiz_retry = button(game, snack + "/5", "ulang1");
    Button menu = button(game, kitchen + std::to_string(steps + 2), "menu1");
    Button retry = button(game, kitchen + std::to_string(steps + 2), "ulang1");
    EXPECT_EQ(menu.symbol, quiz_menu.symbol);
    EXPECT_EQ(retry.symbol, quiz_retry.symbol);
    EXPECT_LT(menu.box.r, retry.box.l) << "menu stands left of retry";
    EXPECT_LT(quiz_menu.box.r, quiz_retry.box.l) << "menu stands left of retry";
    EXPECT_EQ(retry.box.l - menu.box.l, quiz_retry.box.l - quiz_menu.box.l) << "and as far apart";

    // The way on from a won screen: the quiz's to the kitchen, the kitchen's
    // to another snack; one shape and one colour of words.
    Button quiz_on = button(game, snack + "/4", "masak");
    Button on = button(game, kitchen + std::to_string(steps + 1), "menu1");
    EXPECT_EQ(width(on.box), width(quiz_on.box));
    EXPECT_EQ(height(on.box), height(quiz_on.box));
    const shell::Symbol* a = play::library().symbol(on.symbol);
    const shell::Symbol* b = play::library().symbol(quiz_on.symbol);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->placements.size(), b->placements.size());
    for (std::size_t i = 0; i < a->placements.size(); ++i) {
      const shell::Placement &pa = a->placements[i], &pb = b->placements[i];
      EXPECT_EQ(pa.type, pb.type);
      EXPECT_EQ(pa.x, pb.x);
      EXPECT_EQ(pa.y, pb.y);
      EXPECT_EQ(pa.style.color, pb.style.color);
      EXPECT_EQ(pa.style.size, pb.style.size);
    }
  }
  EXPECT_EQ(kitchens, int(play::library().snacks.size())) << "every snack's kitchen is drawn";
}

}  // namespace
