/*
 * Turns the quiz YAML into shell::Quizzes, checking the data as it goes. read_answer_keys picks
 * the source by its path and hands the document's root to a Reader, whose quizzes() reads the
 * score move and then calls key() for each snack, which in turn reads its lists through names(). A
 * failed check ends in fail(), which throws with file and line, so a Quizzes read from the file
 * has exactly one key for each snack in shell::kSnacks.
 */
#include "artwork/answer_keys.h"

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#include "artwork/yaml_doc.h"
#include "shell/snacks.h"

namespace artwork {

namespace {

// Borrows the path for its messages; the string has to outlive the Reader.
struct Reader {
  const std::string& file;

  [[noreturn]] void fail(const YamlNode& at, const std::string& what) const {
    throw ArtworkError(file + ":" + std::to_string(at.line()) + ": " + what);
  }

  void only_keys(const YamlNode& map, const std::set<std::string>& allowed) const {
    for (const auto& kv : map.pairs())
      if (!allowed.count(kv.first.scalar())) fail(kv.first, "unknown key '" + kv.first.scalar() + "'");
  }

  // An empty text is tested before end is looked at, since strtod is then not called and end stays
  // null. Text after the number fails too: "12px" stops at the p.
  double number(const YamlNode& n, const char* what) const {
    std::string t = n.scalar();
    char* end = nullptr;
    double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    if (!n.is_scalar() || t.empty() || *end != 0) fail(n, std::string(what) + " must be a number");
    return v;
  }

  // A list of card names, each a plain word.
  std::vector<std::string> names(const YamlNode& key, const YamlNode& list, const char* what) const {
    if (!list) fail(key, std::string("the key needs its ") + what);
    if (!list.is_sequence()) fail(list, std::string(what) + " must be a list of names");
    std::vector<std::string> out;
    for (const YamlNode& n : list.items()) {
      if (!n.is_scalar() || n.scalar().empty()) fail(n, std::string(what) + " must be a list of names");
      out.push_back(n.scalar());
    }
    return out;
  }

  shell::QuizKey key(const YamlNode& name, const YamlNode& n) const {
    if (!n.is_map()) fail(name, "the key of '" + name.scalar() + "' must be a map");
    only_keys(n, {"correct", "distractors"});
    shell::QuizKey k;
    k.where = {file, name.line()};
    // names() refuses an absent list but passes an empty one: distractors may be [], while correct
    // is checked below.
    k.correct = names(name, n["correct"], "correct");
    k.distractors = names(name, n["distractors"], "distractors");
    if (k.correct.empty()) fail(n["correct"], "a quiz needs at least one correct card");
    // A card is right or wrong in its quiz, and stands on it once.
    std::set<std::string> seen;
    // Both calls share seen, so a card is caught within one list and across the two: with correct
    // [a, b] and distractors [b], the second b fails, at its own line.
    auto check = [&](const YamlNode& list) {
      for (const YamlNode& card : list.items())
        if (!seen.insert(card.scalar()).second)
          fail(card, "'" + card.scalar() + "' is given twice in the key of '" + name.scalar() + "'");
    };
    check(n["correct"]);
    check(n["distractors"]);
    return k;
  }

  shell::Quizzes quizzes(YamlNode root) const {
    if (!root.is_map()) fail(root, "expected a map with 'won_score_move:' and 'keys:'");
    only_keys(root, {"won_score_move", "keys"});
    shell::Quizzes q;

    const YamlNode move = root["won_score_move"];
    if (!move) fail(root, "expected 'won_score_move: [right, down]'");
    if (!move.is_sequence() || move.items().size() != 2) fail(move, "won_score_move must be a pair [right, down]");
    q.won_score_dx = number(move.items()[0], "won_score_move");
    q.won_score_dy = number(move.items()[1], "won_score_move");

    YamlNode keys_line = root;  // "keys:" itself, for what the whole map lacks
    for (const auto& kv : root.pairs())
      if (kv.first.scalar() == "keys") keys_line = kv.first;
    const YamlNode keys = root["keys"];
    if (!keys || !keys.is_map()) fail(keys_line, "expected a map 'keys:' by snack");
    for (const auto& [name, n] : keys.pairs()) {
      std::string snack = name.scalar();
      bool known = false;
      for (const shell::Snack& s : shell::kSnacks) known = known || s.name == snack;
      if (!known) fail(name, "no snack named '" + snack + "'");
      if (q.keys.count(snack)) fail(name, "the key of '" + snack + "' is given twice");
      q.keys.emplace(snack, key(name, n));
    }
    // The loop above admitted only known names, none twice, so this search for missing ones makes
    // the match with kSnacks exact.
    for (const shell::Snack& s : shell::kSnacks)
      if (!q.keys.count(s.name)) fail(keys_line, "no key for '" + std::string(s.name) + "'");
    return q;
  }
};

}  // namespace

shell::Quizzes read_answer_keys(const std::vector<SourceFile>& files) {
  for (const SourceFile& f : files) {
    if (f.path != kAnswerKeysFile) continue;
    try {
      YamlDocument doc(f.data);
      return Reader{f.path}.quizzes(doc.root());
    } catch (const ArtworkError&) {
      // This error already names its file and line, so it goes on without a second prefix.
      throw;
    } catch (const std::runtime_error& e) {  // a YAML syntax error: "LINE: problem"
      throw ArtworkError(f.path + ":" + e.what());
    }
  }
  return {};
}

}  // namespace artwork
