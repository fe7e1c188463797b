// The quizzes' answer keys as the artwork gives them, and the loader's
// messages on bad keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "artwork/answer_keys.h"
#include "shell/snacks.h"

namespace {

// A file of ten one-card keys: the move on line 1, "keys:" on line 2 and
// snack i's key on line 3 + i; `lines` replaces a line by its number.
std::string keys_file(const std::vector<std::pair<int, std::string>>& lines = {}) {
  std::vector<std::string> out{"won_score_move: [220, -150]", "keys:"};
  for (const shell::Snack& s : shell::kSnacks)
    out.push_back("  " + std::string(s.name) + ": {correct: [a" + std::string(s.name) + ", b], distractors: [c]}");
  // Line numbers count from 1 and must lie within 1..12, because the index is not checked.
  // Replacing a line with an empty string leaves a blank line, so the lines after it keep their
  // numbers.
  for (const auto& [number, line] : lines) out[std::size_t(number) - 1] = line;
  std::string text;
  for (const std::string& l : out) text += l + "\n";
  return text;
}

shell::Quizzes read(const std::string& text) {
  // The key file is handed over next to an unrelated picture, so the loader has to pick it out by
  // its path.
  return artwork::read_answer_keys({{"pictures/x.svg", "<svg/>"}, {std::string(artwork::kAnswerKeysFile), text}});
}

TEST(AnswerKeys, EverySnackGetsItsCardsInCheckMarkOrderAndTheMove) {
  shell::Quizzes q = read(keys_file({{4, "  bolu: {correct: [putihtelur, garam, soda], distractors: [lada, kecap]}"},
                                     {1, "won_score_move: [31, -7.5]"}}));
  ASSERT_EQ(q.keys.size(), shell::kSnacks.size());
  const shell::QuizKey& bolu = q.keys.at("bolu");
  EXPECT_EQ(bolu.correct, (std::vector<std::string>{"putihtelur", "garam", "soda"}));
  EXPECT_EQ(bolu.distractors, (std::vector<std::string>{"lada", "kecap"}));
  EXPECT_EQ(bolu.where.str(), "lessons/answer_keys.yaml:4");
  // Kroket's line was not replaced, so its first card is the generated one: "a" plus the snack's
  // name.
  EXPECT_EQ(q.keys.at("kroket").correct.front(), "akroket");
  EXPECT_EQ(q.won_score_dx, 31);
  EXPECT_EQ(q.won_score_dy, -7.5);
}

TEST(AnswerKeys, AnArtworkWithoutTheFileHasNoKeys) {
  // The other file has a "keys:" map too, so what counts is the path and not the content. A
  // missing file gives an empty result, not an error.
  shell::Quizzes q = artwork::read_answer_keys({{"lessons/other.yaml", "keys: {}\n"}});
  EXPECT_TRUE(q.keys.empty());
}

TEST(AnswerKeys, BadKeysFailWithTheFileAndLineAtFault) {
  struct Case {
    const char* what;
    std::string text;
    // The start of the expected message, not the whole of it, so the loader may add detail after
    // it.
    std::string message;
  };
  const Case cases[] = {
      {"unknown key at the top", keys_file() + "colour: red\n", "lessons/answer_keys.yaml:13: unknown key 'colour'"},
      {"unknown key in a key", keys_file({{5, "  cucur: {correct: [a], distractors: [b], help: x}"}}),
       "lessons/answer_keys.yaml:5: unknown key 'help'"},
      {"no move", keys_file({{1, "# no move"}}), "lessons/answer_keys.yaml:2: expected 'won_score_move"},
      {"a move that is no pair", keys_file({{1, "won_score_move: [220]"}}),
       "lessons/answer_keys.yaml:1: won_score_move must be a pair"},
      {"a move that is no number", keys_file({{1, "won_score_move: [220, up]"}}),
       "lessons/answer_keys.yaml:1: won_score_move must be a number"},
      {"keys that are no map", "won_score_move: [1, 2]\nkeys: [lumpia]\n",
       "lessons/answer_keys.yaml:2: expected a map 'keys:'"},
      {"unknown snack", keys_file({{3, "  lumpiaa: {correct: [a], distractors: [b]}"}}),
       "lessons/answer_keys.yaml:3: no snack named 'lumpiaa'"},
      {"a snack left out", keys_file({{12, ""}}), "lessons/answer_keys.yaml:2: no key for 'kroket'"},
      {"a snack twice", keys_file({{12, "  lumpia: {correct: [a], distractors: [b]}"}}),
       "lessons/answer_keys.yaml:12: the key of 'lumpia' is given twice"},
      {"right and wrong at once", keys_file({{6, "  cenil: {correct: [a, terigu], distractors: [b, terigu]}"}}),
       "lessons/answer_keys.yaml:6: 'terigu' is given twice in the key of 'cenil'"},
      {"one card twice", keys_file({{7, "  klepon: {correct: [garam, garam], distractors: [b]}"}}),
       "lessons/answer_keys.yaml:7: 'garam' is given twice in the key of 'klepon'"},
      {"no correct card", keys_file({{8, "  onde: {correct: [], distractors: [b]}"}}),
       "lessons/answer_keys.yaml:8: a quiz needs at least one correct card"},
      {"distractors left out", keys_file({{9, "  semar: {correct: [a]}"}}),
       "lessons/answer_keys.yaml:9: the key needs its distractors"},
      {"distractors that are no list", keys_file({{10, "  lupis: {correct: [a], distractors: b}"}}),
       "lessons/answer_keys.yaml:10: distractors must be a list of names"},
      {"a card that is no name", keys_file({{11, "  getuk: {correct: [a, [b]], distractors: [c]}"}}),
       "lessons/answer_keys.yaml:11: correct must be a list of names"},
      {"broken yaml", keys_file({{3, "  lumpia: {correct: [a"}}), "lessons/answer_keys.yaml:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      read(c.text);
      // Reached when nothing was thrown; it records the failure and lets the remaining cases run.
      ADD_FAILURE() << "loaded";
    } catch (const artwork::ArtworkError& e) {
      // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
      // test. The full message is printed on a mismatch.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
