// SPDX-License-Identifier: GPL-3.0-or-later
// The little-endian numbers and sized byte runs that the build's picture
// files (title_pictures.h, built_in_pictures.h) are written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::packed_file {

inline void put(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

// What both files say of a picture before its bytes: its key (name, pixel
// width, pixel height), its packed pixels' width, height and blend mode,
// and how many bytes they pack into.
inline void put_picture(std::string& out, const std::string& name, int key_w, int key_h, int w, int h, int mode,
                        std::size_t bytes) {
  put(out, std::uint32_t(name.size()));
  out += name;
  for (int v : {key_w, key_h, w, h, mode}) put(out, std::uint32_t(v));
  put(out, std::uint32_t(bytes));
}

// Reads from the front of `rest`; once anything is missing, ok is false
// and every later read gives 0 or nothing.
struct Reader {
  std::string_view rest;
  bool ok = true;
  std::uint32_t number() {
    if (rest.size() < 4) return ok = false, 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(rest[std::size_t(i)])) << (8 * i);
    rest.remove_prefix(4);
    return v;
  }
  // A number of bytes, then those bytes.
  std::string_view bytes() {
    const std::uint32_t n = number();
    if (!ok || rest.size() < n) return ok = false, std::string_view();
    std::string_view b = rest.substr(0, n);
    rest.remove_prefix(n);
    return b;
  }
};

}  // namespace platform::packed_file
