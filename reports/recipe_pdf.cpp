// A snack's recipe on one A4 page: the title, the yield and the dish at the
// top, the ingredients and the numbered steps in the body, and the safety
// note in its own box at the foot. The body text is as large as the page
// allows: the steps beside the ingredients when they fit so, else the
// ingredients in two columns with the steps under them, each tried from
// 16 points down to 10.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "artwork/embedded.h"
#include "reports/pdf_page.h"
#include "reports/reports.h"

namespace reports {

namespace {

using namespace pdf;

constexpr double kWidth = kA4Short, kHeight = kA4Long;
constexpr double kMargin = 34;
constexpr double kDishW = 168, kDishH = 126;  // the dish pictures are 4:3
constexpr double kColumnGap = 22;
constexpr double kLargest = 16, kSmallest = 10, kStep = 0.5;

// One thing of the body, laid out at a size: its height, and how to draw it
// at a place.
struct Piece {
  enum Kind { Section, Group, Ingredient, Step } kind;
  std::string text;
  std::size_t bold_bytes = 0;
  int number = 0;  // a step's
};

// The gap above a piece that follows another in its column.
double gap_before(const Piece& p, double s) {
  switch (p.kind) {
    case Piece::Section: return s * 0.9;
    case Piece::Group: return s * 0.55;
    case Piece::Ingredient: return s * 0.22;
    case Piece::Step: return s * 0.55;
  }
  return 0;
}

// Lays out `pieces` down a column from x, y, `width` wide, at body size `s`;
// draws them when `draw`. Their height.
double column(cairo_t* cr, const std::vector<Piece>& pieces, double x, double y, double width, double s, bool draw) {
  double at = y;
  bool first = true;
  for (const Piece& p : pieces) {
    if (!first) at += gap_before(p, s);
    first = false;
    switch (p.kind) {
      case Piece::Section: {
        Layout l(cr, {p.text, s * 1.3, true, kTerracotta, PANGO_ALIGN_LEFT, width});
        if (draw) l.draw(x, at);
        at += l.height();
        break;
      }
      case Piece::Group: {
        Layout l(cr, {p.text, s * 1.05, true, kPandan, PANGO_ALIGN_LEFT, width});
        if (draw) l.draw(x, at);
        at += l.height();
        break;
      }
      case Piece::Ingredient: {
        const double indent = s * 0.95;
        Layout l(cr, {p.text, s, false, kBrown, PANGO_ALIGN_LEFT, width - indent, p.bold_bytes});
        if (draw) {
          set_colour(cr, kTurmeric);
          cairo_new_path(cr);
          cairo_arc(cr, x + s * 0.35, at + l.baseline() - s * 0.3, s * 0.24, 0, 2 * G_PI);  // amid the small letters
          cairo_fill(cr);
          l.draw(x + indent, at);
        }
        at += l.height();
        break;
      }
      case Piece::Step: {
        const double badge = s * 1.55, indent = badge + s * 0.55;
        Layout l(cr, {p.text, s, false, kBrown, PANGO_ALIGN_LEFT, width - indent});
        if (draw) {
          set_colour(cr, kTurmeric);
          cairo_new_path(cr);
          // Round the number, level with the middle of the first line's capitals.
          const double middle = l.baseline() - s * 0.34;
          cairo_arc(cr, x + badge / 2, at + middle, badge / 2, 0, 2 * G_PI);
          cairo_fill_preserve(cr);
          set_colour(cr, kBrown);
          cairo_set_line_width(cr, 1.2);
          cairo_stroke(cr);
          Layout n(cr, {std::to_string(p.number), s * 0.95, true, kBrown, PANGO_ALIGN_CENTER, badge});
          n.draw(x, at + middle - n.baseline() + s * 0.95 * 0.34);
          l.draw(x + indent, at);
        }
        at += std::max(l.height(), l.baseline() - s * 0.34 + badge / 2);
        break;
      }
    }
  }
  return at - y;
}

struct Body {
  std::vector<Piece> ingredients;  // "Bahan-bahan:" and its groups, without the heading
  std::vector<Piece> steps;        // without "Cara Membuat:"
};

Body pieces_of(const Recipe& r) {
  Body b;
  for (const RecipeGroup& g : r.ingredients) {
    if (!g.heading.empty()) b.ingredients.push_back({Piece::Group, g.heading});
    for (const RecipeIngredient& i : g.items) {
      if (i.amount.empty())
        b.ingredients.push_back({Piece::Ingredient, i.name});
      else
        b.ingredients.push_back({Piece::Ingredient, i.amount + " " + i.name, i.amount.size()});
    }
  }
  int n = 0;
  for (const std::string& s : r.steps) b.steps.push_back({Piece::Step, s, 0, ++n});
  return b;
}

std::vector<Piece> with_heading(const char* heading, const std::vector<Piece>& pieces) {
  std::vector<Piece> out{{Piece::Section, heading}};
  out.insert(out.end(), pieces.begin(), pieces.end());
  return out;
}

// The body in one of its two arrangements, at size `s`, from y: its height,
// drawn when `draw`.
// The share of the width the ingredients take beside the steps: the one
// that makes the longer column shortest.
constexpr double kShares[] = {0.42, 0.38, 0.46, 0.5};

double side_by_side(cairo_t* cr, const Body& b, double y, double s, bool draw) {
  const double inner = kWidth - 2 * kMargin;
  const std::vector<Piece> ingredients = with_heading("Bahan-bahan:", b.ingredients);
  const std::vector<Piece> steps = with_heading("Cara Membuat:", b.steps);
  double best_h = 0, left = 0;
  for (double share : kShares) {
    const double l = (inner - kColumnGap) * share;
    const double h = std::max(column(cr, ingredients, 0, 0, l, s, false),
                              column(cr, steps, 0, 0, inner - kColumnGap - l, s, false));
    if (left == 0 || h < best_h) best_h = h, left = l;
  }
  if (!draw) return best_h;
  const double right = inner - kColumnGap - left;
  double h1 = column(cr, ingredients, kMargin, y, left, s, true);
  double h2 = column(cr, steps, kMargin + left + kColumnGap, y, right, s, true);
  // A dotted line between the two columns.
  set_colour(cr, kTurmeric);
  cairo_set_line_width(cr, 2);
  double dash[] = {0.1, 6};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double x = kMargin + left + kColumnGap / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + s);
  cairo_line_to(cr, x, y + std::max(h1, h2));
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  return std::max(h1, h2);
}

double stacked(cairo_t* cr, const Body& b, double y, double s, bool draw) {
  const double inner = kWidth - 2 * kMargin;
  const double half = (inner - kColumnGap) / 2;
  double at = y;
  at += column(cr, {{Piece::Section, "Bahan-bahan:"}}, kMargin, at, inner, s, draw) + s * 0.3;
  // The ingredients over two columns, split where the longer is shortest
  // (never right under a group's heading).
  const std::vector<Piece>& all = b.ingredients;
  std::size_t best = all.size();
  double best_h = column(cr, all, 0, 0, half, s, false);
  for (std::size_t k = 1; k < all.size(); ++k) {
    if (all[k - 1].kind == Piece::Group) continue;
    std::vector<Piece> a(all.begin(), all.begin() + long(k)), c(all.begin() + long(k), all.end());
    double h = std::max(column(cr, a, 0, 0, half, s, false), column(cr, c, 0, 0, half, s, false));
    if (h < best_h) best_h = h, best = k;
  }
  std::vector<Piece> a(all.begin(), all.begin() + long(best)), c(all.begin() + long(best), all.end());
  if (draw) {
    column(cr, a, kMargin, at, half, s, true);
    column(cr, c, kMargin + half + kColumnGap, at, half, s, true);
  }
  at += best_h + s * 1.2;
  at += column(cr, with_heading("Cara Membuat:", b.steps), kMargin, at, inner, s, draw);
  return at - y;
}

bool mentions(const Recipe& r, std::string_view word) {
  auto in = [&](const std::string& t) { return t.find(word) != std::string::npos; };
  for (const RecipeGroup& g : r.ingredients)
    for (const RecipeIngredient& i : g.items)
      if (in(i.amount) || in(i.name)) return true;
  return std::any_of(r.steps.begin(), r.steps.end(), in);
}

// The head of the page (title, yield, the spoons' legend, the dish): its
// bottom.
double draw_head(cairo_t* cr, const Recipe& r, std::string_view dish_svg, std::string& error) {
  const double text_w = kWidth - 2 * kMargin - kDishW - 16;
  double y = kMargin;
  Layout title(cr, {r.title, 36, true, kTerracotta, PANGO_ALIGN_LEFT, text_w});
  title.draw(kMargin, y);
  y += title.height() + 4;
  const std::string yield = "Hasil: " + r.yield;
  Layout yl(cr, {yield, 17, false, kCoconut, PANGO_ALIGN_LEFT, text_w, std::string_view("Hasil:").size()});
  yl.draw(kMargin, y);
  y += yl.height() + 6;
  std::vector<std::string> legend;
  if (mentions(r, "sdm")) legend.push_back("sdm = sendok makan");
  if (mentions(r, "sdt")) legend.push_back("sdt = sendok teh");
  for (const std::string& line : legend) {
    Layout l(cr, {line, 13, false, kCoconut, PANGO_ALIGN_LEFT, text_w});
    l.draw(kMargin, y);
    y += l.height();
  }
  const double dx = kWidth - kMargin - kDishW, dy = kMargin;
  if (!draw_svg(cr, dish_svg, dx, dy, kDishW, kDishH, error)) return -1;
  y = std::max(y, dy + kDishH + 8);
  // A rule of terracotta under the head.
  set_colour(cr, kTerracotta);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, kMargin, y);
  cairo_line_to(cr, kWidth - kMargin, y);
  cairo_stroke(cr);
  return y;
}

// The safety note's box at the foot of the page at body size `s`: its top.
double foot(cairo_t* cr, const Recipe& r, double s, bool draw) {
  const double pad = s * 0.7, inner = kWidth - 2 * kMargin;
  const std::string text = "Ingat: " + r.safety;
  Layout l(cr, {text, s, false, kBrown, PANGO_ALIGN_LEFT, inner - 2 * pad, std::string_view("Ingat:").size()});
  const double box_h = l.height() + 2 * pad;
  const double top = kHeight - kMargin - box_h;
  if (draw) {
    cairo_new_path(cr);
    const double r0 = 10, x0 = kMargin, y0 = top, x1 = kWidth - kMargin, y1 = top + box_h;
    cairo_arc(cr, x1 - r0, y0 + r0, r0, -G_PI / 2, 0);
    cairo_arc(cr, x1 - r0, y1 - r0, r0, 0, G_PI / 2);
    cairo_arc(cr, x0 + r0, y1 - r0, r0, G_PI / 2, G_PI);
    cairo_arc(cr, x0 + r0, y0 + r0, r0, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    set_colour(cr, kCream);
    cairo_fill_preserve(cr);
    set_colour(cr, kTurmeric);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    l.draw(kMargin + pad, top + pad);
    Layout name(cr, {"Dapur Nusantara", 10, true, kCoconut, PANGO_ALIGN_CENTER, inner});
    name.draw(kMargin, kHeight - kMargin + 3);  // in the margin under the box, clear of the paper's edge
  }
  return top;
}

}  // namespace

bool recipe_pdf(const Recipe& recipe, std::string_view dish_svg, const std::filesystem::path& file,
                std::string& error, RecipeFit* fit) {
  auto fill = [&](FileSink& sink, std::string& why) {
    Page page(sink, kWidth, kHeight, "Resep " + recipe.title);
    cairo_t* cr = page.cr();
    const double top = draw_head(cr, recipe, dish_svg, why);
    if (top < 0) {
      why = "the dish picture of " + recipe.snack + ": " + why;
      return false;
    }
    const Body body = pieces_of(recipe);
    const double body_top = top + 16;
    for (double s = kLargest; s >= kSmallest - 1e-9; s -= kStep) {
      const double room = foot(cr, recipe, s, false) - 16 - body_top;
      for (bool beside : {true, false}) {
        auto arrange = beside ? side_by_side : stacked;
        if (arrange(cr, body, body_top, s, false) > room) continue;
        arrange(cr, body, body_top, s, true);
        foot(cr, recipe, s, true);
        if (fit) *fit = {s, beside};
        return page.finish(why);
      }
    }
    why = "the recipe of " + recipe.snack + " is too long for one page";
    return false;
  };
  return write_file_whole(file, fill, error);
}

bool recipe_pdf(const shell::Library& library, std::string_view snack, const std::filesystem::path& file,
                std::string& error) {
  const std::string name(snack);
  if (!library.snack(snack)) {
    error = "no snack is called " + name;
    return false;
  }
  const Recipe* recipe = built_in_recipe(snack);
  const shell::Picture* dish = library.picture("dish_" + name);
  const artwork::EmbeddedFile* svg = dish ? artwork::embedded_file(dish->file) : nullptr;
  if (!recipe || !svg) {
    error = "the game has no " + std::string(!recipe ? "recipe" : "dish picture") + " of " + name;
    return false;
  }
  return recipe_pdf(*recipe, svg->data, file, error);
}

}  // namespace reports
