// SPDX-License-Identifier: GPL-3.0-or-later
// The scene table: the named scenes of the game's single timeline and the
// conversion between a screen address (scene/n) and its global number. The
// shell's own scenes come first (the title's, the recipe book's and the game
// lists'), then each snack's lesson and kitchen, in the snacks' order; so the
// table is made from the snacks the artwork holds. Knows nothing about what
// the screens show.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/snacks.h"

namespace shell {

struct Scene {
  std::string name;
  int first_global = 0;  // global number of the scene's screen 1
  int screens = 0;
  bool operator==(const Scene&) const = default;
};

// Every snack's lesson: intro, instructions, quiz, quiz won, quiz timed out.
inline constexpr int kLessonScreens = 5;

// The shell's own scenes: those before the snacks' (the title's, the recipe
// book's, the game lists'), and those after them, which came later and so
// leave every older screen its number (the players', the sticker book's,
// the grown-ups' corner's).
struct ShellScene {
  const char* name;
  int screens;
};
inline constexpr ShellScene kScenesBeforeSnacks[] = {
    {"menu", 4},   // title, about, game category menu, recipe category menu
    {"resep", 6},  // three recipe lists, three recipe viewers
    {"game", 3},   // three game lists
};
inline constexpr ShellScene kScenesAfterSnacks[] = {
    {"pemain", 2},   // who is playing; a new player
    {"koleksi", 2},  // the sticker book; the certificate
    {"dewasa", 6},   // the grown-ups' corner: its gate, results, one player, chart, settings, printing
};
bool is_shell_scene(std::string_view name);

struct ScreenAddress {
  std::string_view scene;
  int number = 0;  // 1-based within the scene
  int global = 0;  // 1..screen_count()
};

class SceneTable {
 public:
  // The shell's scenes alone.
  SceneTable() : SceneTable(std::span<const Snack>{}) {}
  // The shell's first scenes, then each snack's lesson and kitchen (its
  // steps, won, timed out), then the shell's later scenes.
  explicit SceneTable(std::span<const Snack> snacks);

  std::span<const Scene> scenes() const { return scenes_; }
  int screen_count() const { return scenes_.back().first_global + scenes_.back().screens - 1; }

  // The scene of that name, or nothing.
  const Scene* find(std::string_view name) const;
  // Global number of scene/n, or nothing when the address lies outside the table.
  std::optional<int> global_number(std::string_view scene, int n) const;
  // Address of a global number in 1..screen_count() (clamped into range).
  ScreenAddress address_of(int global) const;

  bool operator==(const SceneTable&) const = default;

 private:
  void add(std::string name, int screens);
  std::vector<Scene> scenes_;
};

// "menu/1", "masak lumpia/8".
std::string to_string(const ScreenAddress& a);

}  // namespace shell
