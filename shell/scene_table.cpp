// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/scene_table.h"

#include <algorithm>

namespace shell {

// Lays the scenes end to end on one run of global screen numbers and converts between those and
// scene/n. The constructor appends through add(), each scene starting where the previous one ends,
// so the order of its calls fixes every number. Lookups walk that list from the front.
bool is_shell_scene(std::string_view name) {
  auto named = [name](const ShellScene& s) { return name == s.name; };
  return std::any_of(std::begin(kScenesBeforeSnacks), std::end(kScenesBeforeSnacks), named) ||
         std::any_of(std::begin(kScenesAfterSnacks), std::end(kScenesAfterSnacks), named);
}

SceneTable::SceneTable(std::span<const Snack> snacks) {
  for (const ShellScene& s : kScenesBeforeSnacks) add(s.name, s.screens);
  for (const Snack& s : snacks) {
    add(s.name, kLessonScreens);
    add(s.kitchen_scene(), s.steps + 2);  // the steps, then won and timed out
  }
  for (const ShellScene& s : kScenesAfterSnacks) add(s.name, s.screens);
}

void SceneTable::add(std::string name, int screens) {
  // With menu at 1 (4 screens) and resep at 5 (6 screens), game starts at 5 + 6 = 11.
  int first = scenes_.empty() ? 1 : scenes_.back().first_global + scenes_.back().screens;
  scenes_.push_back({std::move(name), first, screens});
}

const Scene* SceneTable::find(std::string_view name) const {
  for (const Scene& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<int> SceneTable::global_number(std::string_view scene, int n) const {
  const Scene* s = find(scene);
  if (!s || n < 1 || n > s->screens) return std::nullopt;
  return s->first_global + n - 1;
}

ScreenAddress SceneTable::address_of(int global) const {
  global = std::clamp(global, 1, screen_count());
  // Scenes ascend without gaps, so the first one ending past the number holds it: 12 gives game/2.
  // The returned name is a view into this table.
  for (const Scene& s : scenes_)
    if (global < s.first_global + s.screens) return {s.name, global - s.first_global + 1, global};
  return {};  // unreachable: the table covers 1..screen_count()
}

std::string to_string(const ScreenAddress& a) { return std::string(a.scene) + "/" + std::to_string(a.number); }

}  // namespace shell
