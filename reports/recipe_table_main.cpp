// recipe-table OUT.cpp: reads every snack's recipe.yaml built into it
// (snacks/<snack>/recipe.yaml) and writes them as C++ data, the table
// reports::built_in_recipes() returns. Run by the build, so a recipe the
// reader refuses stops the build with its file:line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "reports/recipe_file.h"

namespace {

// A C++ string literal of any bytes: letters, digits and plain punctuation as
// they are, everything else (quotes, backslashes, UTF-8) as octal escapes,
// which never run on into the next character.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view(" .,:;!()-+=/%*_#&'").find(char(c)) != std::string_view::npos) {
      out += char(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: recipe-table OUT.cpp\n");
    return 2;
  }
  std::vector<reports::Recipe> recipes;
  try {
    for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
      const std::string path(f.path);
      const std::string root = "snacks/", leaf = "/recipe.yaml";
      if (path.size() <= root.size() + leaf.size() || path.compare(0, root.size(), root) != 0 ||
          path.compare(path.size() - leaf.size(), leaf.size(), leaf) != 0)
        continue;
      const std::string snack = path.substr(root.size(), path.size() - root.size() - leaf.size());
      if (snack.find('/') != std::string::npos) continue;
      recipes.push_back(reports::read_recipe(f.data, path, snack));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::ostringstream out;
  out << "// Written by recipe-table from every snacks/<snack>/recipe.yaml at build time.\n"
         "#include \"reports/recipe.h\"\n\nnamespace reports {\n\n"
         "const std::vector<Recipe>& built_in_recipes() {\n"
         "  static const std::vector<Recipe> recipes{\n";
  for (const reports::Recipe& r : recipes) {
    out << "    Recipe{" << literal(r.snack) << ", " << literal(r.title) << ", " << literal(r.yield) << ",\n"
        << "           {\n";
    for (const reports::RecipeGroup& g : r.ingredients) {
      out << "             RecipeGroup{" << literal(g.heading) << ", {\n";
      for (const reports::RecipeIngredient& i : g.items)
        out << "               RecipeIngredient{" << literal(i.amount) << ", " << literal(i.name) << "},\n";
      out << "             }},\n";
    }
    out << "           },\n           {\n";
    for (const std::string& s : r.steps) out << "             " << literal(s) << ",\n";
    out << "           },\n           " << literal(r.safety) << "},\n";
  }
  out << "  };\n  return recipes;\n}\n\n}  // namespace reports\n";
  // Written only when it changes, so that nothing after it is built again.
  const std::string text = out.str();
  {
    std::ifstream old(argv[1], std::ios::binary);
    std::stringstream was;
    was << old.rdbuf();
    if (old && was.str() == text) return 0;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "recipe-table: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
