/*
 * Looks a recipe up by scanning the built-in table in order.
 */
#include "reports/recipe.h"

namespace reports {

const Recipe* built_in_recipe(std::string_view snack) {
  for (const Recipe& r : built_in_recipes())
    if (r.snack == snack) return &r;
  return nullptr;
}

}  // namespace reports
