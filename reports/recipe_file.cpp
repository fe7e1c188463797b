/*
 * Turns a recipe's YAML into a Recipe, checking strictly as it goes. Each map passes check_keys
 * before its values are read with text() and list(), so a misspelt key stops the reading instead
 * of being dropped. The first problem throws, and no partial Recipe is returned.
 */
#include "reports/recipe_file.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "artwork/yaml_doc.h"

namespace reports {

namespace {

using artwork::YamlNode;

// Gives messages such as "snacks/lumpia/recipe.yaml:7: a step should be a text".
[[noreturn]] void fail(const std::string& file, int line, const std::string& problem) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + problem);
}

// Every key of a map is one of `known`, and each of `needed` is there.
void check_keys(const std::string& file, const YamlNode& map, std::initializer_list<std::string_view> known,
                std::initializer_list<std::string_view> needed, const char* what) {
  if (!map.is_map()) fail(file, map.line(), std::string(what) + " should be a map");
  for (const auto& [key, value] : map.pairs()) {
    bool ok = false;
    for (std::string_view k : known) ok = ok || key.scalar_view() == k;
    // An unknown key is reported at its own line; a missing one has none, so the map's line is
    // used below.
    if (!ok) fail(file, key.line(), "unknown key '" + key.scalar() + "' in " + what);
  }
  for (std::string_view k : needed)
    if (!map[k]) fail(file, map.line(), std::string(what) + " needs '" + std::string(k) + "'");
}

std::string text(const std::string& file, const YamlNode& map, std::string_view key) {
  YamlNode node = map[key];
  // An absent key gives an empty string, which is how an optional heading or amount is left out. A
  // key that is present but empty is an error, and required keys were already caught by
  // check_keys.
  if (!node) return {};
  if (!node.is_scalar() || node.scalar().empty())
    fail(file, node.line(), "'" + std::string(key) + "' should be a text");
  return node.scalar();
}

std::vector<YamlNode> list(const std::string& file, const YamlNode& map, std::string_view key) {
  YamlNode node = map[key];
  // A missing key fails here too, reported at the map's line.
  if (!node.is_sequence() || node.items().empty())
    fail(file, node ? node.line() : map.line(), "'" + std::string(key) + "' should be a list that is not empty");
  return node.items();
}

}  // namespace

Recipe read_recipe(std::string_view yaml, const std::string& file, const std::string& snack) {
  std::unique_ptr<artwork::YamlDocument> doc;
  try {
    doc = std::make_unique<artwork::YamlDocument>(yaml);
  } catch (const std::runtime_error& e) {
    // Only parsing is inside the try, so messages from fail() never get the file name twice.
    throw std::runtime_error(file + ":" + e.what());  // the reader says "LINE: problem"
  }
  YamlNode root = doc->root();
  if (!root) fail(file, 1, "the recipe is empty");
  check_keys(file, root, {"title", "yield", "ingredients", "steps", "safety"},
             {"title", "yield", "ingredients", "steps", "safety"}, "the recipe");
  Recipe r;
  // Comes from the caller; "snack" as a key in the YAML would be refused as unknown.
  r.snack = snack;
  r.title = text(file, root, "title");
  r.yield = text(file, root, "yield");
  r.safety = text(file, root, "safety");
  for (const YamlNode& g : list(file, root, "ingredients")) {
    check_keys(file, g, {"heading", "items"}, {"items"}, "an ingredient group");
    RecipeGroup group;
    group.heading = text(file, g, "heading");
    for (const YamlNode& i : list(file, g, "items")) {
      // `item:` names what it is in the kit, for the quiz: not printed.
      check_keys(file, i, {"amount", "name", "item"}, {"name"}, "an ingredient");
      // An ingredient without an amount keeps it empty, and the printed page then shows the name
      // alone.
      group.items.push_back({text(file, i, "amount"), text(file, i, "name")});
    }
    r.ingredients.push_back(std::move(group));
  }
  for (const YamlNode& s : list(file, root, "steps")) {
    if (!s.is_scalar() || s.scalar().empty()) fail(file, s.line(), "a step should be a text");
    r.steps.push_back(s.scalar());
  }
  return r;
}

}  // namespace reports
