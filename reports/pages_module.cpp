// SPDX-License-Identifier: GPL-3.0-or-later
// dapur-pages.so: the printed pages, with cairo, pango and librsvg, for the
// programs that load it on the first page a grown-up prints (reports/pages.h).
#include "reports/reports.h"

extern "C" bool dapur_recipe_pdf(const shell::Library& library, std::string_view snack,
                                 const std::filesystem::path& file, std::string& error) {
  return reports::recipe_pdf(library, snack, file, error);
}

extern "C" bool dapur_certificate_pdf(const shell::PlayerCard& player, const std::vector<std::string>& dishes_cooked,
                                      std::string_view date, const std::filesystem::path& file, std::string& error) {
  return reports::certificate_pdf(player, dishes_cooked, date, file, error);
}
