// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the game writes them (scores, countdowns, the test hook's boxes)
// where the C++ library has no floating-point std::to_chars, as emscripten's
// has not: the shortest text that reads back as the same number.
#pragma once

#include <string>

namespace platform {

std::string shortest_number_text(double value);

}  // namespace platform
