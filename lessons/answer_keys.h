// The rules of the ten ingredient quizzes: which items on a quiz screen are
// the snack's ingredients (in check-mark order: the first shows cek1), which
// are distractors, and the quiz's help and back elements. The items come from
// the artwork's answer keys (lessons/answer_keys.yaml); the element names are
// the quiz scripts' own. A used picture is always the item's name followed by "1".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/artwork.h"

namespace lessons {

struct AnswerKey {
  std::span<const std::string> correct;
  std::span<const std::string> distractors;
  std::string_view help;   // the help control
  std::string_view panel;  // the help panel it opens
  std::string_view back;   // the quiz screen's back control
};

// The key of snack `snack` (0 lumpia .. 9 kroket, the timeline's order) in
// `library`; its items stay valid as long as the library. An artwork without
// a key for the snack gives a quiz without items.
AnswerKey answer_key(const shell::Library& library, int snack);

inline std::string used_picture(std::string_view item) { return std::string(item) + "1"; }
inline std::string check_mark(int number) { return "cek" + std::to_string(number); }

// The help panel's close control, the same in every quiz.
inline constexpr std::string_view kCloseHelp = "closes";

}  // namespace lessons
