// Reads a snack's recipe.yaml (assets/snacks/README.md, "The recipe") into a
// Recipe, with the YAML reader: the recipe-table tool at build time and the
// tests use it; the game itself carries the table that tool writes.
#pragma once

#include <string>
#include <string_view>

#include "reports/recipe.h"

namespace reports {

// `file` names it in messages ("snacks/lumpia/recipe.yaml"). Throws
// std::runtime_error("FILE:LINE: problem") on a missing or unknown key, a
// text that is not one, or an empty list.
Recipe read_recipe(std::string_view yaml, const std::string& file, const std::string& snack);

}  // namespace reports
