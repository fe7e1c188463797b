// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/number_text.h"

#include <charconv>
#include <cmath>

namespace shell {

// Gives the shortest text that reads back as the same double; zero, NaN and a failed conversion
// all come out as "0".
std::string number_text(double value) {
  if (value == 0) return "0";  // also turns -0 into "0"
  if (!std::isfinite(value)) return std::isnan(value) ? "0" : (value > 0 ? "inf" : "-inf");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

}  // namespace shell
