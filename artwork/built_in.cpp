// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork/built_in.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// From built_in_pack.S, which the build writes around the pack.
extern "C" {
// These two symbols are the pack's first byte and the byte just past its last, so their difference
// is its length; load_built_in reads that view into a Library, then gives its pages back.
extern const char dapur_built_in_pack[];
extern const char dapur_built_in_pack_end[];
}

namespace artwork {

std::string_view built_in_pack() {
  return {dapur_built_in_pack, static_cast<std::size_t>(dapur_built_in_pack_end - dapur_built_in_pack)};
}

shell::Library load_built_in() {
  std::string error;
  std::optional<Pack> pack = read_pack(built_in_pack(), error);
  if (!pack) throw std::runtime_error("the built-in artwork pack does not read: " + error);
  release_pages(built_in_pack());
  return std::move(pack->library);
}

}  // namespace artwork
