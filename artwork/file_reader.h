// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers of the snacks' own files share (snack.yaml, kitchen.yaml):
// typed reads of a YAML node that fail with the file and line at fault.
#pragma once

#include <charconv>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "artwork/loader.h"
#include "artwork/yaml_doc.h"

namespace artwork {

// Turns YAML nodes into strings, flags, numbers and lists, and throws ArtworkError with the file
// and line when a node has the wrong shape. The forms ending in _if give an empty result for an
// absent key, but a key that is present must still be well formed. The reader holds only a
// reference to the file's name, so that string must outlive it.
struct FileReader {
  const std::string& file;

  shell::SourceLoc at(const YamlNode& n) const { return {file, n.line()}; }
  [[noreturn]] void fail(const YamlNode& n, const std::string& what) const {
    throw ArtworkError(at(n).str() + ": " + what);
  }
  // Fails at the unknown key's own line, so a misspelled optional key is reported instead of being
  // passed over.
  void only_keys(const YamlNode& map, const std::set<std::string>& allowed, const char* what) const {
    if (!map.is_map()) fail(map, std::string(what) + " must be a map");
    for (const auto& kv : map.pairs())
      if (!allowed.count(kv.first.scalar())) fail(kv.first, "unknown key '" + kv.first.scalar() + "' in " + what);
  }
  // A key that must be there; its absence is reported where its map begins.
  YamlNode need(const YamlNode& map, const char* key) const {
    if (!map[key]) fail(map, std::string("missing '") + key + "'");
    return map[key];
  }
  std::string text(const YamlNode& n, const char* what) const {
    if (!n.is_scalar() || n.scalar().empty()) fail(n, std::string(what) + " must be a name");
    return n.scalar();
  }
  std::string text_if(const YamlNode& n, const char* what) const { return n ? text(n, what) : std::string(); }
  bool flag(const YamlNode& n, const char* what) const {
    std::string t = n.scalar();
    if (t == "true") return true;
    if (t == "false") return false;
    fail(n, std::string(what) + " must be true or false");
  }
  double number(const YamlNode& n, const char* what) const {
    std::string t = n.scalar();
    char* end = nullptr;
    double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // The empty text is tested before *end, because strtod was not called then and end is still
    // null. A leftover tail fails: "12px" stops at the p.
    if (!n.is_scalar() || t.empty() || *end != 0) fail(n, std::string(what) + " must be a number");
    return v;
  }
  int whole(const YamlNode& n, const char* what) const {
    std::string t = n.scalar();
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up: "3.5" stops at the point and fails, and a value too large
    // for an int fails through ec.
    if (!n.is_scalar() || t.empty() || ec != std::errc() || end != t.data() + t.size())
      fail(n, std::string(what) + " must be a whole number");
    return v;
  }
  std::vector<std::string> names(const YamlNode& n, const char* what) const {
    if (!n.is_sequence()) fail(n, std::string(what) + " must be a list of names");
    std::vector<std::string> out;
    for (const YamlNode& item : n.items()) out.push_back(text(item, what));
    return out;
  }
  std::vector<std::string> names_if(const YamlNode& n, const char* what) const {
    return n ? names(n, what) : std::vector<std::string>{};
  }
};

}  // namespace artwork
