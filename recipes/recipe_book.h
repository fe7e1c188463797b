// The recipe book, scene "resep": three recipe lists (one per category) and
// three viewers, each showing one snack's two-page recipe card. Opening a
// recipe goes to the viewer and then sets the viewer clip's frame, so the
// card is created afresh on page 1; its frame actions bind its page turns.
// The book starts and stops no sound.
#pragma once

#include <span>
#include <string_view>

namespace shell {
class Game;
}

namespace recipes {

struct RecipeCard {
  std::string_view snack;       // also the list's control that opens it
  int list;                     // resep/1 flour, resep/2 rice, resep/3 tubers
  int viewer_frame;             // frame of the viewer clip that holds the card
  std::string_view card_class;  // the card clip's symbol
  std::string_view next, previous;  // page controls: next on page 1, previous on page 2
};

std::span<const RecipeCard> recipe_cards();

// The viewer clip of a list's viewer screen (screen list + 3).
std::string_view viewer_clip(int list);

void install_recipe_book(shell::Game& game);

}  // namespace recipes
