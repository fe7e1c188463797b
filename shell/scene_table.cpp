/*
 * Converts between scene addresses and global numbers by searching the scene table from its start.
 */
#include "shell/scene_table.h"

#include <algorithm>

namespace shell {

const Scene* find_scene(std::string_view name) {
  for (const Scene& s : kScenes)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<int> global_number(std::string_view scene, int n) {
  const Scene* s = find_scene(scene);
  if (!s || n < 1 || n > s->screens) return std::nullopt;
  return s->first_global + n - 1;
}

ScreenAddress address_of(int global) {
  global = std::clamp(global, 1, kScreenCount);
  for (const Scene& s : kScenes)
    if (global < s.first_global + s.screens)
      return {s.name, global - s.first_global + 1, global};
  return {};  // unreachable: the table covers 1..kScreenCount
}

std::string to_string(const ScreenAddress& a) {
  return std::string(a.scene) + "/" + std::to_string(a.number);
}

}  // namespace shell
