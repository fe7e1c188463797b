// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork/snack_file.h"

#include <set>

#include "artwork/file_reader.h"
#include "artwork/yaml_doc.h"
#include "shell/menus.h"

namespace artwork {

namespace {

// Adds the snack's own parts to the general file reader. Each method takes the node of one part
// and returns it as a filled struct, or fails at the node that is wrong, so a caller never gets a
// half-read part.
struct Reader : FileReader {
  // An absent key leaves `into` as it was, so the struct's own default stands; a key that is there
  // must still read as text.
  void text_if(const YamlNode& n, const char* what, std::string& into) const {
    if (n) into = text(n, what);
  }
  void flag_if(const YamlNode& n, const char* what, bool& into) const {
    if (n) into = flag(n, what);
  }

  // {symbol: main_lumpia, at: [90, 174]}: a control of the snack's on a list.
  shell::Placement button(const YamlNode& n, const char* what, std::string name) const {
    only_keys(n, {"symbol", "at"}, what);
    const YamlNode place = need(n, "at");
    // The size is checked before items() is indexed below, as a shorter list would be read past
    // its end.
    if (!place.is_sequence() || place.items().size() != 2) fail(place, "at must be a pair [x, y]");
    shell::Placement p;
    p.type = shell::PlacementType::Symbol;
    // The name comes from the caller and not from the YAML, so a snack's file can choose only the
    // symbol and the spot of a button.
    p.name = std::move(name);
    p.ref = text(need(n, "symbol"), "symbol");
    p.x = number(place.items()[0], "at");
    p.y = number(place.items()[1], "at");
    p.where = at(n);
    return p;
  }

  shell::SnackLesson lesson(const YamlNode& n) const {
    only_keys(n, {"facts", "back", "game_list", "instructions", "instructions_back", "narration",
                  "won_controls_stop", "retry_stops", "menu_to_intro"},
              "lesson");
    shell::SnackLesson l;
    l.facts = names(need(n, "facts"), "facts");
    if (l.facts.empty()) fail(n["facts"], "a lesson tells at least one fact");
    l.back = text(need(n, "back"), "back");
    l.game_list = text(need(n, "game_list"), "game_list");
    l.instructions = text(need(n, "instructions"), "instructions");
    l.instructions_back = text(need(n, "instructions_back"), "instructions_back");
    text_if(n["narration"], "narration", l.narration);
    flag_if(n["won_controls_stop"], "won_controls_stop", l.won_controls_stop);
    flag_if(n["retry_stops"], "retry_stops", l.retry_stops);
    flag_if(n["menu_to_intro"], "menu_to_intro", l.menu_to_intro);
    return l;
  }

  shell::SnackQuiz quiz(const YamlNode& n) const {
    only_keys(n, {"correct", "distractors", "back", "help", "panel"}, "quiz");
    shell::SnackQuiz q;
    q.correct = names(need(n, "correct"), "correct");
    q.distractors = names(need(n, "distractors"), "distractors");
    if (q.correct.empty()) fail(n["correct"], "a quiz needs at least one correct card");
    // A card is right or wrong in its quiz, and stands on it once.
    std::set<std::string> seen;
    // Both lists go through one set, so a repeat is caught within a list and across the two: with
    // correct [a, b] and distractors [c, b], the second b fails, at its line in distractors.
    for (const char* list : {"correct", "distractors"})
      for (const YamlNode& card : n[list].items())
        if (!seen.insert(card.scalar()).second) {
          // Built by appending: GCC 12's -Wrestrict misreads "'" + std::string in a Release build.
          std::string what = "'";
          fail(card, what.append(card.scalar()).append("' is given twice in the quiz"));
        }
    q.back = text(need(n, "back"), "back");
    text_if(n["help"], "help", q.help);
    text_if(n["panel"], "panel", q.panel);
    return q;
  }

  shell::SnackRecipe recipe(const YamlNode& n) const {
    only_keys(n, {"card", "next", "previous"}, "recipe");
    return {text(need(n, "card"), "card"), text(need(n, "next"), "next"), text(need(n, "previous"), "previous")};
  }
};

}  // namespace

SnackFile read_snack_file(const std::string& file, std::string_view data, const std::string& folder) {
  // A syntax error leaves this constructor as std::runtime_error with a line but no file name,
  // unlike the ArtworkError thrown below. The document must outlive the nodes taken from it, hence
  // a local of the whole function.
  YamlDocument doc(data);
  YamlNode root = doc.root();
  Reader r{{file}};
  if (!root.is_map()) throw ArtworkError(file + ":1: a snack's file must be a map");
  r.only_keys(root, {"snack", "order", "title", "in_sentence", "category", "game_button", "recipe_button", "lesson",
                     "quiz", "recipe"},
              "a snack");
  SnackFile f;
  shell::Snack& s = f.snack;
  s.file = file;
  s.line = 1;
  s.name = r.text(r.need(root, "snack"), "snack");
  if (s.name != folder) r.fail(root["snack"], "the file of snacks/" + folder + " is for '" + s.name + "'");
  f.order = r.whole(r.need(root, "order"), "order");
  f.order_at = r.at(root["order"]);
  if (f.order < 1) r.fail(root["order"], "order counts from 1");
  s.title = r.text(r.need(root, "title"), "title");
  s.in_sentence = r.text(r.need(root, "in_sentence"), "in_sentence");
  const YamlNode category = r.need(root, "category");
  const std::string c = r.text(category, "category");
  // The text is matched against category_name() of each category in turn, so the accepted
  // spellings are the ones defined there; the message below lists them by hand and has to be
  // changed with them.
  bool known = false;
  for (int i = 0; i < shell::kCategoryCount; ++i)
    if (shell::category_name(shell::Category(i)) == c) s.category = shell::Category(i), known = true;
  if (!known) r.fail(category, "category must be tepung, beras or umbi");
  f.game_button = r.button(r.need(root, "game_button"), "game_button", shell::game_list_control(s.name));
  f.recipe_button = r.button(r.need(root, "recipe_button"), "recipe_button", s.name);
  // Both ends get the same number, so each button stands on the one screen of its list.
  f.game_button.first = f.game_button.last = s.game_list();
  f.recipe_button.first = f.recipe_button.last = s.recipe_list();
  s.lesson = r.lesson(r.need(root, "lesson"));
  s.quiz = r.quiz(r.need(root, "quiz"));
  s.recipe = r.recipe(r.need(root, "recipe"));
  return f;
}

shell::Quizzes read_quiz_file(const std::string& file, std::string_view data) {
  YamlDocument doc(data);
  YamlNode root = doc.root();
  Reader r{{file}};
  if (!root.is_map()) throw ArtworkError(file + ":1: expected a map with 'won_score_move:'");
  r.only_keys(root, {"won_score_move"}, "the quizzes' file");
  const YamlNode move = r.need(root, "won_score_move");
  if (!move.is_sequence() || move.items().size() != 2) r.fail(move, "won_score_move must be a pair [right, down]");
  // The order in the braces is the order in the file: first right, then down.
  return {r.number(move.items()[0], "won_score_move"), r.number(move.items()[1], "won_score_move")};
}

}  // namespace artwork
