// SPDX-License-Identifier: GPL-3.0-or-later
// The loaded artwork in one compact file, for the browser build, which has
// neither libyaml nor tinyxml2: tools/artwork-pack loads the scene data with
// the desktop loader and writes the Library it made (symbols, placements,
// pictures' sizes, the kitchens' tables, the stage) together with each
// library sound's length; the browser reads it back into the very same
// Library. One set of field lists below serves both directions, and the
// tests hold the re-read Library equal to the loaded one. Standard library
// only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/artwork.h"

namespace artwork {

struct Pack {
  shell::Library library;
  std::map<std::string, long long, std::less<>> sound_ms;  // library sound -> length
};

std::string write_pack(const Pack& pack);

// The pack in `bytes`; nothing, with the reason, when the bytes are not a
// whole pack of this version.
std::optional<Pack> read_pack(std::string_view bytes, std::string& error);

// Two libraries hold the same artwork: every symbol, picture, stage
// placement and kitchen table alike (the tables compared by content).
bool same_library(const shell::Library& a, const shell::Library& b);

}  // namespace artwork
