// Reads the ingredient quizzes' answer keys, lessons/answer_keys.yaml: for
// every snack the cards that are its ingredients, in check-mark order, and the
// distractors, and how far the won screen moves the score box. Bad data fails
// with the file and line at fault, like the rest of the artwork.
#pragma once

#include <string_view>
#include <vector>

#include "artwork/loader.h"
#include "shell/artwork.h"

namespace artwork {

inline constexpr std::string_view kAnswerKeysFile = "lessons/answer_keys.yaml";

// From the answer keys among `files`; none (an artwork without quizzes, as in
// the tests' fixtures) when the file is not there.
shell::Quizzes read_answer_keys(const std::vector<SourceFile>& files);

}  // namespace artwork
