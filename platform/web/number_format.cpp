#include "platform/web/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string shortest_number_text(double value) {
  if (value == 0) return "0";  // also turns -0 into "0"
  if (!std::isfinite(value)) return std::isnan(value) ? "0" : (value > 0 ? "inf" : "-inf");
  char buf[64];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace platform
