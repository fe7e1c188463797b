// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/built_in_pictures.h"

#include <cstddef>

// From screen_pictures.S, which the build writes around the file.
extern "C" {
extern const char dapur_screen_pictures[];
extern const char dapur_screen_pictures_end[];
}

namespace platform {

std::string_view built_in_screen_pictures() {
  return {dapur_screen_pictures, static_cast<std::size_t>(dapur_screen_pictures_end - dapur_screen_pictures)};
}

}  // namespace platform
