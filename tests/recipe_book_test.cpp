// SPDX-License-Identifier: GPL-3.0-or-later
// The recipe book: lists open their category's viewer on the snack's own
// card, page 1; cards turn between their two pages; backs go where they should.
#include <gtest/gtest.h>

#include <string>

#include "recipes/recipe_book.h"
#include "tests/play.h"

namespace {

// Each snack's card as the game's design gives it: the list that opens it,
// the viewer clip's frame that holds it, its class and its page controls.
struct RecipeCard {
  // This also ends up in each test's name, where googletest takes only letters, digits and
  // underscores, and no two rows may share it.
  const char* snack;  // also the list's control that opens it
  int list;           // resep/1 flour, resep/2 rice, resep/3 tubers
  // Counted anew in each list's viewer: lumpia, semar and getuk are all on frame 2, so a frame
  // tells the card only together with the list.
  int viewer_frame;
  const char* card_class;
  // On the stage only while page 1 shows, as previous is only while page 2 shows.
  const char* next;
  const char* previous;
};
// Googletest finds this by the argument's namespace and prints the snack's name when a test fails,
// instead of the struct's raw bytes.
void PrintTo(const RecipeCard& card, std::ostream* os) { *os << card.snack; }

constexpr RecipeCard kCards[] = {
    {"lumpia", 1, 2, "Symbol20_127", "neklum", "prevlum"}, {"bolu", 1, 3, "Symbol21_151", "nekbol", "prevbol"},
    {"cucur", 1, 4, "Symbol22_159", "nekcur", "prevcur"},  {"cenil", 1, 5, "Symbol23_160", "nekcen", "prevcen"},
    {"klepon", 1, 6, "Symbol24_161", "nekpon", "prevpon"}, {"onde", 1, 7, "Symbol25_162", "nekon", "prevon"},
    {"semar", 2, 2, "Symbol27_164", "neksem", "prevsem"},  {"lupis", 2, 3, "Symbol28_165", "neklup", "prevlup"},
    {"getuk", 3, 2, "Symbol30_167", "nektuk", "prevtuk"},  {"kroket", 3, 3, "Symbol31_168", "nekro", "prevkro"},
};

// Goes by the symbol's name, not the element's own, and skips elements that have no symbol. The
// first match wins; null means the card is not on the stage.
const shell::Element* card_on_stage(play::Session& game, std::string_view card_class) {
  for (const shell::Element* e : game.stage().elements())
    if (e->symbol() && e->symbol()->name == card_class) return e;
  return nullptr;
}

struct RecipeBookTest : ::testing::TestWithParam<RecipeCard> {
  play::Session game;
  // Walks from a new session to the snack's card and checks nothing on the way: a click that fails
  // shows up in the caller's first expectation.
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
  // Cenil, in list 1, gives "resep/4 8"; getuk, in list 3, gives "resep/6 10".
  EXPECT_EQ(game.screen(), "resep/" + std::to_string(card.list + 3) + " " + std::to_string(card.list + 7));
  std::string viewer = game.ask("get " + std::string(recipes::viewer_clip(card.list)));
  // The text after the number keeps frame 2 from matching a frame such as 21. The viewer has to
  // stand still, or it would run on to the next snack's card.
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
  // One round would not be enough: a handler bound again on each return to a page shows only from
  // the second visit, as two bindings where one is expected.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Looked up afresh each round, because the control leaves the stage when its page does.
    const shell::Element* next = game.stage().find_quiet(card.next);
    ASSERT_NE(next, nullptr);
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

TEST_P(RecipeBookTest, BackLandsOnTheSameListAndOpeningAgainShowsPageOne) {
  const auto& card = GetParam();
  open();
  game.ask("click " + std::string(card.next));
  // Pressed on page 2, back leaves the viewer at once and does not turn to page 1 first. Lupis, in
  // list 2, lands on "resep/2 6".
  game.ask("click back");
  EXPECT_EQ(game.screen(), "resep/" + std::to_string(card.list) + " " + std::to_string(card.list + 4));
  game.ask("click " + std::string(card.snack));
  ASSERT_NE(card_on_stage(game, card.card_class), nullptr);
  EXPECT_EQ(card_on_stage(game, card.card_class)->frame(), 1);
  game.ask("click back");
  // The flour list names its back control differently from the other two lists.
  game.ask(card.list == 1 ? "click backr" : "click back");
  EXPECT_EQ(game.screen(), "menu/4 4");
  EXPECT_EQ(game.sounds().rfind("sounds opening~:", 0), 0u) << "the title music plays on";
  // The search starts just past "sounds ", which is seven characters long, so a space found there
  // would mean a second sound.
  EXPECT_EQ(game.sounds().find(' ', 7), std::string::npos) << "one sound only: " << game.sounds();
}

INSTANTIATE_TEST_SUITE_P(EveryCard, RecipeBookTest, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.snack); });

TEST(RecipeBook, EverySnackOfTheGameHasItsCardInTheDesign) {
  // The loop below sees only snacks that have a row in the table, so this check is what catches a
  // snack of the game without one.
  ASSERT_TRUE(play::names_every_snack(kCards, &RecipeCard::snack));
  for (const RecipeCard& c : kCards) {
    const shell::Snack* snack = play::library().snack(c.snack);
    ASSERT_NE(snack, nullptr) << c.snack;
    EXPECT_EQ(snack->recipe.card, c.card_class);
    EXPECT_EQ(recipes::viewer_frame(play::library(), *snack), c.viewer_frame) << c.snack;
  }
}

}  // namespace
