// The scene table: the 23 named scenes of the game's single timeline of 156
// screens, and the conversion between a screen address (scene/n) and its
// global number. Pure data; knows nothing about what the screens show.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Scene {
  std::string_view name;
  int first_global;  // global number of the scene's screen 1
  int screens;
};

inline constexpr int kScreenCount = 156;

inline constexpr std::array<Scene, 23> kScenes{{
    {"menu", 1, 4},           {"resep", 5, 6},           {"game", 11, 3},
    {"lumpia", 14, 5},        {"masak lumpia", 19, 9},   {"bolu", 28, 5},
    {"masak bolu", 33, 9},    {"cucur", 42, 5},          {"masak cucur", 47, 10},
    {"cenil", 57, 5},         {"masak cenil", 62, 9},    {"klepon", 71, 5},
    {"masak klepon", 76, 8},  {"onde", 84, 5},           {"masak onde", 89, 9},
    {"semar", 98, 5},         {"masak semar", 103, 13},  {"lupis", 116, 5},
    {"masak lupis", 121, 9},  {"getuk", 130, 5},         {"masak getuk", 135, 8},
    {"kroket", 143, 5},       {"masak kroket", 148, 9},
}};

struct ScreenAddress {
  std::string_view scene;
  int number = 0;  // 1-based within the scene
  int global = 0;  // 1..kScreenCount
};

// The scene of that name, or nothing.
const Scene* find_scene(std::string_view name);

// Global number of scene/n, or nothing when the address lies outside the table.
std::optional<int> global_number(std::string_view scene, int n);

// Address of a global number in 1..kScreenCount (clamped into range).
ScreenAddress address_of(int global);

// "menu/1", "masak lumpia/8".
std::string to_string(const ScreenAddress& a);

}  // namespace shell
