// A snack's recipe as its printed page shows it: the same data as the recipe
// book's card, read from the snack's recipe.yaml (assets/snacks/README.md,
// "The recipe"). The YAML is read when the programs are built
// (reports/recipe_file.h, by the recipe-table tool), so the game carries its
// recipes as plain data and no YAML reader. Standard library only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports {

struct RecipeIngredient {
  std::string amount;  // "150 gram"; empty for "minyak goreng secukupnya"
  std::string name;
  bool operator==(const RecipeIngredient&) const = default;
};

struct RecipeGroup {
  std::string heading;  // "Kulit:"; empty for a group without one
  std::vector<RecipeIngredient> items;
  bool operator==(const RecipeGroup&) const = default;
};

struct Recipe {
  std::string snack;  // its folder, snacks/<snack>/
  std::string title;
  std::string yield;  // "± 15 buah"
  std::vector<RecipeGroup> ingredients;
  std::vector<std::string> steps;  // whole sentences, numbered when printed
  std::string safety;              // after "Ingat:"
  bool operator==(const Recipe&) const = default;
};

// Every snack's recipe built into the program, in the order of the snacks'
// folders' names.
const std::vector<Recipe>& built_in_recipes();
// The built-in recipe of that snack, or nullptr.
const Recipe* built_in_recipe(std::string_view snack);

}  // namespace reports
