// SPDX-License-Identifier: GPL-3.0-or-later
// The recipe book, scene "resep": three recipe lists (one per category) and
// three viewers, each showing one snack's two-page recipe card. Opening a
// recipe goes to the viewer and then sets the viewer clip's frame, so the
// card is created afresh on page 1; its frame actions bind its page turns.
// The book starts and stops no sound. The cards are the snacks' own
// (snacks/<snack>/snack.yaml, recipe:); a list's control is the snack's name.
#pragma once

#include <string_view>

namespace shell {
class Game;
struct Library;
struct Snack;
}

namespace recipes {

// The viewer clip of a list's viewer screen (screen list + 3).
std::string_view viewer_clip(int list);
// The frame of that clip that holds the snack's card: 2 for the first snack
// of its category, then one more for each.
int viewer_frame(const shell::Library& library, const shell::Snack& snack);

void install_recipe_book(shell::Game& game);

}  // namespace recipes
