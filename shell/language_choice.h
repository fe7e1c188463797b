// SPDX-License-Identifier: GPL-3.0-or-later
// The title's language pill: it names, in its own words, the language that
// a tap switches to ("English" on the Indonesian title, "Bahasa Indonesia"
// on the English one), and with more languages goes round them all. The
// title redraws in the new language at once; sounds that play go on.
#pragma once

namespace shell {

class Game;

void install_language_choice(Game& game);

}  // namespace shell
