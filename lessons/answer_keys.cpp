/*
 * Builds a quiz's answer key from two sources: a fixed table of control names by snack number, and
 * the item lists the library keeps under the snack's name.
 */
#include "lessons/answer_keys.h"

#include <array>

#include "shell/snacks.h"

namespace lessons {

namespace {

struct QuizControls {
  std::string_view help, panel, back;
};

constexpr std::string_view kHelp = "bt_tanya3", kPanel = "mc_tanya3";

constexpr std::array<QuizControls, 10> kControls{{
    {kHelp, kPanel, "backl"},             // lumpia
    {"bt_tanya2", "mc_tanya2", "backl"},  // bolu's help has its own names
    {kHelp, kPanel, "backl"},
    {kHelp, kPanel, "backl"},
    {kHelp, kPanel, "backl"},
    {kHelp, kPanel, "backo2"},            // onde
    {kHelp, kPanel, "backo2"},
    {kHelp, kPanel, "backo2"},
    {kHelp, kPanel, "backo2"},
    {kHelp, kPanel, "backo2"},
}};

}  // namespace

AnswerKey answer_key(const shell::Library& library, int snack) {
  // at() throws for a number outside 0 to 9, and a negative one becomes a huge index, so the
  // unchecked kSnacks lookup below only sees numbers that passed here.
  const QuizControls& c = kControls.at(static_cast<std::size_t>(snack));
  AnswerKey key{{}, {}, c.help, c.panel, c.back};
  auto it = library.quizzes.keys.find(shell::kSnacks[static_cast<std::size_t>(snack)].name);
  if (it != library.quizzes.keys.end()) {
    key.correct = it->second.correct;
    key.distractors = it->second.distractors;
  }
  return key;
}

}  // namespace lessons
