// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork as the build packed it: artwork-pack loaded assets/ with the
// YAML loader, checked the pack and the build put it into this binary, so
// a program reads its Library in a tenth of the time, with neither libyaml
// nor tinyxml2.
#pragma once

#include <string_view>

#include "artwork/embedded.h"
#include "artwork/pack.h"
#include "shell/artwork.h"

namespace artwork {

// The pack's bytes as built in.
std::string_view built_in_pack();

// The Library from the built-in pack; throws std::runtime_error if the pack
// does not read (a build that skipped the pack's own check). The pack's
// pages are given back once it is read (release_pages, artwork/embedded.h).
shell::Library load_built_in();

}  // namespace artwork
