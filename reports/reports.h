// The grown-ups' take-away: the results as a CSV file, a snack's recipe as a
// printed A4 page, and a child's "Koki Cilik Nusantara" certificate. Each
// call writes its file whole or not at all (reports/atomic_file.h) and
// answers false with "PATH: reason" in `error` when it could not; none needs
// a display. Used by `dapur --export-results`, `--print-recipe` and
// `--print-certificate` (platform/command_line.h) and by the grown-ups'
// corner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reports/certificate_facts.h"
#include "reports/recipe.h"
#include "reports/results_csv.h"
#include "shell/artwork.h"
#include "shell/progress.h"

namespace reports {

// The results of every player (write_results_csv) into `file`.
bool results_csv(const shell::ProgressSnapshot& progress, const shell::Library& library, const UtcOffset& offset,
                 const std::filesystem::path& file, std::string& error);

// One A4 page (portrait) of the snack's recipe: its title, its dish picture,
// the yield, the ingredients with their amounts in their groups, the
// numbered steps and the safety note, as the recipe book has them. A snack
// the library does not have, or has no recipe of, is an error.
bool recipe_pdf(const shell::Library& library, std::string_view snack, const std::filesystem::path& file,
                std::string& error);

// How a recipe's page came out: the size of its body text, and whether the
// steps stand beside the ingredients or under them.
struct RecipeFit {
  double text_size = 0;
  bool side_by_side = false;
};
// The same page from a recipe and its dish picture's SVG. The text is set
// as large as the page allows (recipes differ in length), at least 10
// points; a recipe too long for one page at that size is an error.
bool recipe_pdf(const Recipe& recipe, std::string_view dish_svg, const std::filesystem::path& file,
                std::string& error, RecipeFit* fit = nullptr);

// An A4 landscape certificate "Koki Cilik Nusantara" for the player: the
// name, the dishes cooked (the snacks' titles, in the order given) and the
// date as it should read ("3 Januari 2027"), on the certificate's own
// picture (pictures/sertifikat_latar.svg).
bool certificate_pdf(const shell::PlayerCard& player, const std::vector<std::string>& dishes_cooked,
                     std::string_view date, const std::filesystem::path& file, std::string& error);

}  // namespace reports
