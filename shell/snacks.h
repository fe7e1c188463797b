// SPDX-License-Identifier: GPL-3.0-or-later
// The snacks as the game reads them, each from its own folder
// (snacks/<snack>/snack.yaml): its name, category and place in the timeline,
// its lesson's and quiz's controls and answer key, and its recipe card. Only
// the shapes live here; artwork/ loads them, in the order their folders give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A snack's category: each has a game list (game/1..3) and a recipe list
// (resep/1..3) of its own, in this order.
enum class Category { Flour, Rice, Tubers };
inline constexpr int kCategoryCount = 3;
// The categories' names in the snack folders: "tepung", "beras", "umbi".
std::string_view category_name(Category c);

struct SnackLesson {
  std::vector<std::string> facts;     // the intro's lines about the snack
  std::string back;                   // intro screen: back to the game list, narration cut
  std::string game_list;              // intro screen: to the game list, narration on
  std::string instructions;           // intro screen: to the instruction screen
  std::string instructions_back;      // instruction screen: back to the intro screen
  std::string narration = "audiobahan";  // loops from the intro screen on
  bool won_controls_stop = false;     // won screen's backbhn and masak stop every sound first
  bool retry_stops = true;            // timed-out screen's ulang1 stops every sound first
  bool menu_to_intro = false;         // timed-out screen's menu1 goes to the intro, not the game list
  bool operator==(const SnackLesson&) const = default;
};

// The ingredient quiz: the cards that are the snack's ingredients, in
// check-mark order (the first one taken shows cek1), and the cards that are
// not; with the quiz screen's help, help panel and back controls.
struct SnackQuiz {
  std::vector<std::string> correct;
  std::vector<std::string> distractors;
  std::string help = "bt_tanya3";
  std::string panel = "mc_tanya3";
  std::string back;
  bool operator==(const SnackQuiz&) const = default;
};

// The snack's two-page card in the recipe book, and its page controls.
struct SnackRecipe {
  std::string card;      // the card clip's symbol
  std::string next;      // page 1: turns to page 2
  std::string previous;  // page 2: turns back to page 1
  bool operator==(const SnackRecipe&) const = default;
};

struct Snack {
  std::string name;  // its folder, its lesson's scene; "masak <name>" is its kitchen
  Category category = Category::Flour;
  std::string title;        // its name as a title: "Bolu Kukus"
  std::string in_sentence;  // the same inside a sentence: "bolu kukus"
  SnackLesson lesson;
  SnackQuiz quiz;
  SnackRecipe recipe;
  int steps = 0;  // its kitchen's step screens
  std::string file;  // snacks/<name>/snack.yaml, for messages
  int line = 0;

  // The screen of scene "game" that lists it, and of scene "resep".
  int game_list() const { return int(category) + 1; }
  int recipe_list() const { return int(category) + 1; }
  std::string kitchen_scene() const { return "masak " + name; }
  bool operator==(const Snack&) const = default;
};

inline std::string_view category_name(Category c) {
  constexpr std::string_view kNames[kCategoryCount] = {"tepung", "beras", "umbi"};
  return kNames[int(c)];
}

}  // namespace shell
