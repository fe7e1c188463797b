// The "Koki Cilik Nusantara" certificate on an A4 page, landscape: the
// certificate's own picture (1280 x 720, as the sticker book shows it)
// across the page, and on it the words, the child's name, the dishes cooked
// and the date, where the sticker book's certificate has them.
#include <algorithm>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "reports/pdf_page.h"
#include "reports/reports.h"

namespace reports {

namespace {

using namespace pdf;

constexpr double kWidth = kA4Long, kHeight = kA4Short;
constexpr double kArtW = 1280, kArtH = 720;
constexpr double kSide = 14;  // white paper a printer keeps at either side
// The writing stands in the picture's frame, clear of the seal at its
// lower right: x 240 to 1040 in the picture's units, as in the game.
constexpr double kTextX = 240, kTextW = 800;

// The writing's room in the picture's units: under the confetti, above the
// leaves and the ribbon at its foot.
constexpr double kTop = 126, kBottom = 580;

struct Line {
  std::string text;
  double size;
  Colour colour;
  double gap_after;
};

// The dishes in lines of at most the writing's width, whole titles only,
// a dot between two on a line.
std::vector<std::string> dish_lines(cairo_t* cr, const std::vector<std::string>& dishes, double size) {
  const std::string dot = "  \xE2\x80\xA2  ";
  std::vector<std::string> lines;
  for (const std::string& d : dishes) {
    if (!lines.empty()) {
      const std::string longer = lines.back() + dot + d;
      if (Layout(cr, {longer, size, true}).width() <= kTextW) {
        lines.back() = longer;
        continue;
      }
    }
    lines.push_back(d);
  }
  return lines;
}

}  // namespace

bool certificate_pdf(const shell::PlayerCard& player, const std::vector<std::string>& dishes_cooked,
                     std::string_view date, const std::filesystem::path& file, std::string& error) {
  const artwork::EmbeddedFile* art = artwork::embedded_file("pictures/sertifikat_latar.svg");
  if (!art) {
    error = "the game has no certificate picture";
    return false;
  }
  auto fill = [&](FileSink& sink, std::string& why) {
    Page page(sink, kWidth, kHeight, "Koki Cilik Nusantara: " + player.name);
    cairo_t* cr = page.cr();
    const double scale = (kWidth - 2 * kSide) / kArtW;
    const double top = (kHeight - kArtH * scale) / 2;
    // The paper round the picture: its own top and bottom colours.
    cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(paper, 0, 0xF6 / 255.0, 0xE3 / 255.0, 0xC4 / 255.0);
    cairo_pattern_add_color_stop_rgb(paper, 1, 0xEB / 255.0, 0xD2 / 255.0, 0xAC / 255.0);
    cairo_set_source(cr, paper);
    cairo_paint(cr);
    cairo_pattern_destroy(paper);
    cairo_translate(cr, kSide, top);
    cairo_scale(cr, scale, scale);
    if (!draw_svg(cr, art->data, 0, 0, kArtW, kArtH, why)) {
      why = "the certificate picture: " + why;
      return false;
    }
    // The name takes one line: a long one in smaller letters.
    double name_size = 58;
    while (name_size > 24 && Layout(cr, {player.name, name_size, true}).width() > kTextW) name_size *= 0.94;
    // The dishes in three lines at most.
    double dish_size = 28;
    std::vector<std::string> dishes = dish_lines(cr, dishes_cooked, dish_size);
    while (dishes.size() > 3 && dish_size > 14) dishes = dish_lines(cr, dishes_cooked, dish_size *= 0.92);
    std::vector<Line> lines{{"Koki Cilik Nusantara", 58, kTerracotta, 6},
                            {"diberikan kepada", 28, kCoconut, 2},
                            {player.name, name_size, kIndigo, 8},
                            {"yang sudah memasak", 26, kCoconut, 2}};
    for (const std::string& d : dishes) lines.push_back({d, dish_size, kPalmSugar, 0});
    lines.back().gap_after = 14;
    lines.push_back({std::string(date), 26, kBrown, 0});
    double total = 0;
    for (const Line& l : lines) total += Layout(cr, {l.text, l.size, true}).height() + l.gap_after;
    double y = kTop + std::max(0.0, (kBottom - kTop - total) / 2);
    for (const Line& l : lines) {
      Layout layout(cr, {l.text, l.size, true, l.colour, PANGO_ALIGN_CENTER, kTextW});
      layout.draw(kTextX, y);
      y += layout.height() + l.gap_after;
    }
    return page.finish(why);
  };
  return write_file_whole(file, fill, error);
}

}  // namespace reports
