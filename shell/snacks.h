// The ten snacks in the timeline's order, with their category and game list.
#pragma once

#include <array>
#include <string_view>

namespace shell {

enum class Category { Flour, Rice, Tubers };

struct Snack {
  std::string_view name;  // also the name of its snack scene
  Category category;
  int game_list;  // screen of scene "game" that lists it
};

inline constexpr std::array<Snack, 10> kSnacks{{
    {"lumpia", Category::Flour, 1}, {"bolu", Category::Flour, 1},
    {"cucur", Category::Flour, 1},  {"cenil", Category::Flour, 1},
    {"klepon", Category::Flour, 1}, {"onde", Category::Flour, 1},
    {"semar", Category::Rice, 2},   {"lupis", Category::Rice, 2},
    {"getuk", Category::Tubers, 3}, {"kroket", Category::Tubers, 3},
}};

}  // namespace shell
