// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a snack's own file, snacks/<snack>/snack.yaml: its place in the
// timeline, its category and names, its buttons on the game and recipe
// lists, its lesson's controls and facts, its quiz's answer key and its
// recipe card; and what every quiz shares, lessons/quiz.yaml. Bad data fails
// with the file and line at fault, like the rest of the artwork.
#pragma once

#include <string>
#include <string_view>

#include "artwork/loader.h"
#include "shell/artwork.h"

namespace artwork {

inline constexpr std::string_view kQuizFile = "lessons/quiz.yaml";

struct SnackFile {
  shell::Snack snack;
  int order = 0;  // where it stands among the snacks: the timeline's order
  shell::SourceLoc order_at;
  // Its buttons: <snack>2 on its game list, <snack> on its recipe list.
  shell::Placement game_button, recipe_button;
};

// `folder` is the snack's folder name, which the file must name as its snack.
SnackFile read_snack_file(const std::string& file, std::string_view data, const std::string& folder);

shell::Quizzes read_quiz_file(const std::string& file, std::string_view data);

}  // namespace artwork
