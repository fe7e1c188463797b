// SPDX-License-Identifier: GPL-3.0-or-later
// The printed pages (a recipe, a certificate) as the game's programs ask for
// them: drawn by dapur-pages.so, a module with cairo, pango and librsvg in
// it, loaded on the first page a grown-up prints. A start of the game then
// maps none of those libraries (some milliseconds and megabytes of every
// start). The same calls as reports/reports.h; without the module each
// answers false and says why.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/artwork.h"
#include "shell/progress.h"

namespace reports::pages {

bool recipe_pdf(const shell::Library& library, std::string_view snack, const std::filesystem::path& file,
                std::string& error);
bool certificate_pdf(const shell::PlayerCard& player, const std::vector<std::string>& dishes_cooked,
                     std::string_view date, const std::filesystem::path& file, std::string& error);

// Where the module is looked for: beside the program (a build folder), then
// in ../lib/dapur-nusantara/ from it (where the game is installed).
std::vector<std::filesystem::path> module_places();

}  // namespace reports::pages
