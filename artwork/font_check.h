// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a TrueType or OpenType font file can be read whole: the build
// checks the fonts it puts into the programs with this, so that a font cut
// short or damaged stops the build instead of every text drawing blank.
#pragma once

#include <string>
#include <string_view>

namespace artwork {

// Why `bytes` is not a whole font ("cut short: ...", "damaged: ...", "not a
// font: ..."), or empty when its table directory is sound, the tables a
// font needs to draw text are there, every table lies within the file and
// each one's checksum is right.
std::string font_problem(std::string_view bytes);

}  // namespace artwork
