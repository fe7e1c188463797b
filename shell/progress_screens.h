// SPDX-License-Identifier: GPL-3.0-or-later
// What the game shows of a child's progress: who is playing (on the title,
// and the screens to choose or make a player), the stars under each snack on
// the game lists, the cooked marks in the recipe book, the sticker book and
// the certificate. Installed after every other screen's scripts: on the
// screens it shares it runs after their own entry scripts.
#pragma once

#include "shell/language.h"

#include <cstdint>
#include <string>

namespace shell {

class Game;

void install_progress_screens(Game& game);

// "3 Januari 2027": the day of a moment (milliseconds since 1970) at a
// distance of `offset_minutes` from UTC.
std::string indonesian_date(std::int64_t at_ms, int offset_minutes);
// The same in a language (null: Indonesian): "January 3, 2027".
std::string date_in_words(std::int64_t at_ms, int offset_minutes, const Catalogue* language);

}  // namespace shell
