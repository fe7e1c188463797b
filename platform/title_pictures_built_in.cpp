// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/title_pictures.h"

#include <cstddef>

// From title_pictures.S, which the build writes around the file.
extern "C" {
extern const char dapur_title_pictures[];
extern const char dapur_title_pictures_end[];
}

namespace platform {

std::string_view built_in_title_pictures() {
  return {dapur_title_pictures, static_cast<std::size_t>(dapur_title_pictures_end - dapur_title_pictures)};
}

}  // namespace platform
