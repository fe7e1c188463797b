// The printed pages, read back with poppler's tools: every snack's recipe is
// one A4 page that holds its title, every ingredient with its amount, every
// step and the safety note of its recipe.yaml, set in Andika, nothing off
// the paper; a certificate is one A4 page, landscape, with the child's name
// in any script, the dishes and the date.
#include <gtest/gtest.h>

#include "artwork/built_in.h"
#include "artwork/embedded.h"
#include "artwork/yaml_doc.h"
#include "reports/recipe_file.h"
#include "reports/reports.h"
#include "reports_support.h"

// The leak check's suppressions for this test program (reports_support.h).
extern "C" const char* __lsan_default_suppressions() { return reports_test::kLeakSuppressions; }

namespace {

using reports_test::PdfFacts;
using reports_test::read_pdf;
using reports_test::Scratch;
using reports_test::single_spaced;

// The static local is loaded on the first call and kept until the program ends, so the tests can
// hold references into it and the pictures and recipes are loaded once for the whole run.
const shell::Library& library() {
  static const shell::Library lib = artwork::load_built_in();
  return lib;
}

// Line ends, tabs and form feeds first become spaces through single_spaced, then every space goes.
// A step printed as "kecil-" and "kecil" on two lines and the same step in the YAML both come out
// as "kecil-kecil".
std::string without_spaces(const std::string& text) {
  std::string out;
  for (char c : single_spaced(text))
    if (c != ' ') out += c;
  return out;
}

bool tools_present() { return !reports_test::on_path("pdfinfo").empty() && !reports_test::on_path("pdftotext").empty(); }

// Everything a recipe's page must say, read from its recipe.yaml here with
// the YAML reader itself (not the reports' own reading of it).
std::vector<std::string> texts_of_recipe(const std::string& snack) {
  const artwork::EmbeddedFile* f = artwork::embedded_file("snacks/" + snack + "/recipe.yaml");
  // An ASSERT needs a function returning void, so a missing file is recorded with EXPECT and the
  // empty list returned next keeps the null pointer from being read.
  EXPECT_NE(f, nullptr) << snack;
  if (!f) return {};
  artwork::YamlDocument doc(f->data);
  artwork::YamlNode root = doc.root();
  // The labels are spelled out here because the page prints them before the YAML's own values; a
  // changed label on the page must be changed here too.
  std::vector<std::string> texts{root["title"].scalar(), "Hasil: " + root["yield"].scalar(),
                                 "Ingat: " + root["safety"].scalar(), "Bahan-bahan:", "Cara Membuat:"};
  for (const artwork::YamlNode& g : root["ingredients"].items()) {
    if (g["heading"]) texts.push_back(g["heading"].scalar());
    // The amount is optional: "1 sdt" and "garam" give "1 sdt garam", while an ingredient without
    // an amount is looked for by its name alone.
    for (const artwork::YamlNode& i : g["items"].items())
      texts.push_back(i["amount"] ? i["amount"].scalar() + " " + i["name"].scalar() : i["name"].scalar());
  }
  // Steps are numbered from 1 as on the page. The number is joined to its step, so a step printed
  // under the wrong number is reported missing.
  int n = 0;
  for (const artwork::YamlNode& s : root["steps"].items()) texts.push_back(std::to_string(++n) + " " + s.scalar());
  return texts;
}

TEST(RecipePdf, EverySnackIsOneA4PageWithItsWholeRecipeInAndika) {
  if (!tools_present()) GTEST_SKIP() << "poppler-utils (tools/install-deps test)";
  Scratch scratch;
  // Without this count an empty library would let the loop below pass having checked nothing.
  ASSERT_EQ(library().snacks.size(), 10u);
  for (const shell::Snack& snack : library().snacks) {
    SCOPED_TRACE(snack.name);
    const auto file = scratch.path() / (snack.name + ".pdf");
    std::string error;
    ASSERT_TRUE(reports::recipe_pdf(library(), snack.name, file, error)) << error;
    const PdfFacts pdf = read_pdf(file, scratch.path());
    EXPECT_EQ(pdf.pages, 1);
    // A4 in points: 210 mm / 25.4 * 72 = 595.276 wide and 297 mm / 25.4 * 72 = 841.89 high.
    EXPECT_NEAR(pdf.width, 595.276, 0.01);
    EXPECT_NEAR(pdf.height, 841.89, 0.01);
    // Compared without spaces: a line may break after a word's hyphen
    // ("kecil-" "kecil") as well as at a space.
    const std::string page = without_spaces(pdf.text);
    for (const std::string& text : texts_of_recipe(snack.name))
      EXPECT_NE(page.find(without_spaces(text)), std::string::npos) << "missing: " << text;
    // Every word stands on the paper, clear of its edges.
    ASSERT_GT(pdf.words.size(), 50u);
    for (const auto& w : pdf.words) {
      // The boxes are in points measured from the top left corner, so y0 is a word's upper edge
      // and y1 its lower one. The margins asked for are 20 points (about 7 mm) at the sides and 14
      // (about 5 mm) at top and bottom.
      EXPECT_GE(w.x0, 20) << w.text;
      EXPECT_GE(w.y0, 14) << w.text;
      EXPECT_LE(w.x1, 595.276 - 20) << w.text;
      EXPECT_LE(w.y1, 841.89 - 14) << w.text;
    }
    EXPECT_NE(pdf.fonts.find("Andika"), std::string::npos) << pdf.fonts;
    EXPECT_NE(pdf.fonts.find("Andika-Bold"), std::string::npos) << pdf.fonts;
  }
}

TEST(RecipePdf, EveryRecipeFitsItsPageAtAKitchenSize) {
  Scratch scratch;
  for (const reports::Recipe& r : reports::built_in_recipes()) {
    const artwork::EmbeddedFile* dish = artwork::embedded_file("snacks/" + r.snack + "/pictures/dish_" + r.snack + ".svg");
    ASSERT_NE(dish, nullptr) << r.snack;
    reports::RecipeFit fit;
    std::string error;
    ASSERT_TRUE(reports::recipe_pdf(r, dish->data, scratch.path() / "r.pdf", error, &fit)) << error;
    // The layout reports the text size it settled on through `fit`, so this limit is checked
    // without reading the PDF back and the test runs without poppler.
    EXPECT_GE(fit.text_size, 11.5) << r.snack;
  }
}

TEST(RecipePdf, ALongerRecipeGetsSmallerTextAndOneTooLongIsRefused) {
  Scratch scratch;
  const reports::Recipe* lumpia = reports::built_in_recipe("lumpia");
  ASSERT_NE(lumpia, nullptr);
  const artwork::EmbeddedFile* dish = artwork::embedded_file("snacks/lumpia/pictures/dish_lumpia.svg");
  ASSERT_NE(dish, nullptr);
  std::string error;
  reports::RecipeFit as_is, longer;
  ASSERT_TRUE(reports::recipe_pdf(*lumpia, dish->data, scratch.path() / "a.pdf", error, &as_is)) << error;
  reports::Recipe more = *lumpia;
  // Repeating the recipe's own first four steps makes it longer with text of a realistic length,
  // enough to shrink the print but still fit on one page.
  for (int i = 0; i < 4; ++i) more.steps.push_back(lumpia->steps[std::size_t(i)]);
  ASSERT_TRUE(reports::recipe_pdf(more, dish->data, scratch.path() / "b.pdf", error, &longer)) << error;
  EXPECT_LT(longer.text_size, as_is.text_size);

  reports::Recipe too_long = *lumpia;
  // The index runs 0 to 7 five times over, adding 40 steps. It relies on the lumpia recipe having
  // at least eight steps, since the index is not checked.
  for (int i = 0; i < 40; ++i) too_long.steps.push_back(lumpia->steps[std::size_t(i % 8)]);
  const auto file = scratch.path() / "c.pdf";
  EXPECT_FALSE(reports::recipe_pdf(too_long, dish->data, file, error));
  EXPECT_NE(error.find("too long for one page"), std::string::npos) << error;
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(file));
  // The listing would also show a half-written file left under some other name, which the check on
  // c.pdf alone would miss.
  EXPECT_EQ(reports_test::listing(scratch.path()), (std::vector<std::string>{"a.pdf", "b.pdf"}));
}

TEST(RecipePdf, UnknownSnackAndBrokenPictureAreErrors) {
  Scratch scratch;
  std::string error;
  EXPECT_FALSE(reports::recipe_pdf(library(), "nasi", scratch.path() / "x.pdf", error));
  EXPECT_NE(error.find("nasi"), std::string::npos);
  EXPECT_FALSE(reports::recipe_pdf(*reports::built_in_recipe("bolu"), "<svg", scratch.path() / "x.pdf", error));
  EXPECT_NE(error.find("dish picture"), std::string::npos) << error;
  EXPECT_TRUE(reports_test::listing(scratch.path()).empty());
}

// The game's recipes are the ones in the folders: the table built into it
// reads as each recipe.yaml does now, one per snack of the game.
TEST(Recipes, TheBuiltInTableIsEverySnacksRecipeYaml) {
  std::size_t read = 0;
  for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
    const std::string path(f.path);
    // 19 is the length of "snacks/" (7) plus "/recipe.yaml" (12). The size is tested before
    // substr, because on a shorter path the subtraction would wrap around and substr could throw.
    if (path.rfind("snacks/", 0) != 0 || path.size() < 19 || path.substr(path.size() - 12) != "/recipe.yaml") continue;
    // For "snacks/lumpia/recipe.yaml", 25 characters long, this takes 25 - 19 = 6 characters from
    // position 7: "lumpia".
    const std::string snack = path.substr(7, path.size() - 19);
    const reports::Recipe* built_in = reports::built_in_recipe(snack);
    ASSERT_NE(built_in, nullptr) << snack;
    EXPECT_EQ(*built_in, reports::read_recipe(f.data, path, snack)) << snack;
    ++read;
  }
  // The count ties the folders to the game: a recipe for a snack the game lacks, or a snack
  // without a recipe, makes the numbers differ.
  EXPECT_EQ(read, library().snacks.size());
  for (const shell::Snack& s : library().snacks) EXPECT_NE(reports::built_in_recipe(s.name), nullptr) << s.name;
}

TEST(Recipes, AFaultyRecipeYamlIsRefusedWithItsFileAndLine) {
  const std::string good_group = "ingredients:\n  - items:\n      - {amount: \"1 sdt\", name: garam, item: garam}\n";
  struct Case {
    std::string yaml, message;
  } cases[] = {
      {"title: A\nyield: B\n" + good_group + "steps: [x]\n", "the recipe needs 'safety'"},
      {"title: A\nyield: B\n" + good_group + "steps: [x]\nsafety: s\ncolour: red\n", ":8: unknown key 'colour'"},
      {"title: A\nyield: B\n" + good_group + "steps: []\nsafety: s\n", ":6: 'steps' should be a list"},
      {"title: A\nyield: B\ningredients:\n  - items:\n      - {amount: \"1 sdt\"}\nsteps: [x]\nsafety: s\n",
       ":5: an ingredient needs 'name'"},
      {"title: [A]\nyield: B\n" + good_group + "steps: [x]\nsafety: s\n", ":1: 'title' should be a text"},
      {"title: A\nyield: B\n" + good_group + "steps: [x, [y]]\nsafety: s\n", ":6: a step should be a text"},
      {"title: \"A\nyield: B\n", "snacks/x/recipe.yaml:"},
  };
  for (const Case& c : cases) {
    try {
      reports::read_recipe(c.yaml, "snacks/x/recipe.yaml", "x");
      // Reached only when read_recipe did not throw. The failure is recorded and the loop goes on
      // to the remaining cases.
      ADD_FAILURE() << "took: " << c.yaml;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind from position 0 matches only at the start, so the message must open with the file's
      // path. For the unclosed quote this is all that is asked, leaving the wording open.
      EXPECT_EQ(std::string(e.what()).rfind("snacks/x/recipe.yaml:", 0), 0u) << e.what();
    }
  }
}

TEST(CertificatePdf, OneA4LandscapePageWithTheNameInAnyScriptTheDishesAndTheDate) {
  if (!tools_present()) GTEST_SKIP() << "poppler-utils (tools/install-deps test)";
  Scratch scratch;
  const std::vector<std::string> names{"Siti Nurhaliza", "Андрей Петров", "Αλέξανδρος", "Nguyễn Thị Ánh",
                                       "Ana, \"si\" Koki"};
  const std::vector<std::string> dishes{"Lumpia", "Bolu Kukus", "Kue Cucur", "Semar Mendem"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto file = scratch.path() / "sertifikat.pdf";
    std::string error;
    ASSERT_TRUE(reports::certificate_pdf({"id", name, "pemain_kucing", 0}, dishes, "3 Januari 2027", file, error))
        << error;
    const PdfFacts pdf = read_pdf(file, scratch.path());
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_NEAR(pdf.width, 841.89, 0.01);
    EXPECT_NEAR(pdf.height, 595.276, 0.01);
    // A braced list in a range-for needs one element type, so the literals are wrapped to match
    // `name`.
    for (const std::string& text : {std::string("Koki Cilik Nusantara"), name, std::string("3 Januari 2027")})
      EXPECT_NE(pdf.text.find(text), std::string::npos) << "missing: " << text << "\n" << pdf.text;
    for (const std::string& d : dishes) EXPECT_NE(pdf.text.find(d), std::string::npos) << "missing: " << d;
    for (const auto& w : pdf.words) {
      EXPECT_GE(w.x0, 20) << w.text;
      EXPECT_LE(w.x1, 841.89 - 20) << w.text;
    }
  }
}

TEST(CertificatePdf, ALongNameAndTenDishesStayOnTheirLines) {
  if (!tools_present()) GTEST_SKIP() << "poppler-utils (tools/install-deps test)";
  Scratch scratch;
  std::vector<std::string> dishes;
  for (const shell::Snack& s : library().snacks) dishes.push_back(s.title);
  const std::string name = "Wwwwwwwwwwwwwwwwwwwwwwww";  // 24 of the widest letter
  const auto file = scratch.path() / "sertifikat.pdf";
  std::string error;
  ASSERT_TRUE(reports::certificate_pdf({"id", name, "pemain_kucing", 0}, dishes, "1 Mei 2027", file, error)) << error;
  const PdfFacts pdf = read_pdf(file, scratch.path());
  EXPECT_EQ(pdf.pages, 1);
  // A line break inside the name would be read back as a space and the search would fail.
  EXPECT_NE(pdf.text.find(name), std::string::npos) << "the name stays one word on one line";
  for (const std::string& d : dishes) EXPECT_NE(pdf.text.find(d), std::string::npos) << d;
  // The date, the lowest line, stays above the certificate's foot.
  double date_bottom = 0;
  // The month picks out the date, as "1 Mei 2027" is read back as three words. Its y1 grows down
  // the page, so a larger value is lower.
  for (const auto& w : pdf.words)
    if (w.text == "Mei") date_bottom = w.y1;
  // Zero means the word was not found, and would otherwise pass the upper limit below.
  EXPECT_GT(date_bottom, 0);
  EXPECT_LT(date_bottom, 595.276 - 60);
}

}  // namespace
