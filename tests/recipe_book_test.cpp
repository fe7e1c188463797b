// The recipe book: lists open their category's viewer on the snack's own
// card, page 1; cards turn between their two pages; backs go where they should.
#include <gtest/gtest.h>

#include <string>

#include "recipes/recipe_book.h"
#include "tests/play.h"

namespace recipes {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the card's own
// namespace; failures then name the snack.
void PrintTo(const RecipeCard& card, std::ostream* os) { *os << card.snack; }
}  // namespace recipes

namespace {

// The first element whose symbol bears the card's class; elements without a symbol are passed
// over, and null means the card is not on the stage.
const shell::Element* card_on_stage(play::Session& game, std::string_view card_class) {
  for (const shell::Element* e : game.stage().elements())
    if (e->symbol() && e->symbol()->name == card_class) return e;
  return nullptr;
}

struct RecipeBookTest : ::testing::TestWithParam<recipes::RecipeCard> {
  play::Session game;
  // Walks from the title to the card by clicks alone. The answers are dropped, so a click that
  // fails shows only in the checks that follow.
  void open() {
    const auto& card = GetParam();
    game.ask("click resep1");
    game.ask(card.list == 1 ? "click tepung1" : card.list == 2 ? "click beras1" : "click umbi1");
    game.ask("click " + std::string(card.snack));
  }
};

TEST_P(RecipeBookTest, OpensItsOwnCardOnPageOneInItsCategorysViewer) {
  const auto& card = GetParam();
  open();
  // Each viewer lies three screens past its list: a card of list 2 opens on "resep/5 9", and its
  // list is "resep/2 6".
  EXPECT_EQ(game.screen(), "resep/" + std::to_string(card.list + 3) + " " + std::to_string(card.list + 7));
  std::string viewer = game.ask("get " + std::string(recipes::viewer_clip(card.list)));
  EXPECT_NE(viewer.find(" frame=" + std::to_string(card.viewer_frame) + " playing=0 "), std::string::npos) << viewer;
  const shell::Element* shown = card_on_stage(game, card.card_class);
  ASSERT_NE(shown, nullptr) << "card " << card.card_class << " is not on the viewer";
  EXPECT_EQ(shown->frame(), 1);
  EXPECT_FALSE(shown->playing());
  const shell::Element* next = game.stage().find_quiet(card.next);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->kind(), shell::Kind::Clip) << "page controls are clips used as controls";
  EXPECT_TRUE(next->visible());
  EXPECT_EQ(game.stage().find_quiet(card.previous), nullptr);
}

TEST_P(RecipeBookTest, PagesAlternateAnyNumberOfTimesEachTurnOnce) {
  const auto& card = GetParam();
  open();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const shell::Element* next = game.stage().find_quiet(card.next);
    ASSERT_NE(next, nullptr);
    // Checked anew each round, because a page that bound its control again on every return would
    // show a second binding here.
    EXPECT_EQ(next->bindings().size(), 1u);
    game.ask("click " + std::string(card.next));
    ASSERT_NE(card_on_stage(game, card.card_class), nullptr);
    EXPECT_EQ(card_on_stage(game, card.card_class)->frame(), 2);
    const shell::Element* previous = game.stage().find_quiet(card.previous);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->kind(), shell::Kind::Clip);
    EXPECT_EQ(previous->bindings().size(), 1u);
    EXPECT_EQ(game.stage().find_quiet(card.next), nullptr) << "page 1's control leaves with page 1";
    game.ask("click " + std::string(card.previous));
    ASSERT_NE(card_on_stage(game, card.card_class), nullptr);
    EXPECT_EQ(card_on_stage(game, card.card_class)->frame(), 1);
  }
}

// Leaves from page 2 on purpose: only then does page 1 on reopening prove that the card starts
// over.
TEST_P(RecipeBookTest, BackLandsOnTheSameListAndOpeningAgainShowsPageOne) {
  const auto& card = GetParam();
  open();
  game.ask("click " + std::string(card.next));
  game.ask("click back");
  EXPECT_EQ(game.screen(), "resep/" + std::to_string(card.list) + " " + std::to_string(card.list + 4));
  game.ask("click " + std::string(card.snack));
  ASSERT_NE(card_on_stage(game, card.card_class), nullptr);
  EXPECT_EQ(card_on_stage(game, card.card_class)->frame(), 1);
  game.ask("click back");
  // The click before this one left the viewer for the list; this one leaves the list, whose button
  // has another name on list 1.
  game.ask(card.list == 1 ? "click backr" : "click back");
  EXPECT_EQ(game.screen(), "menu/4 4");
  EXPECT_EQ(game.sounds().rfind("sounds opening~:", 0), 0u) << "the title music plays on";
  // The search starts at 7, just past "sounds ", so a space found from there on would mean a
  // second sound in the line.
  EXPECT_EQ(game.sounds().find(' ', 7), std::string::npos) << "one sound only: " << game.sounds();
}

// The snack becomes the end of the test's name, so it has to be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(TenCards, RecipeBookTest, ::testing::ValuesIn(recipes::recipe_cards().begin(),
                                                                       recipes::recipe_cards().end()),
                         [](const auto& info) { return std::string(info.param.snack); });

}  // namespace
