// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

// As std::to_chars(value) writes it: the fewest significant digits that read
// back as the value, in fixed or scientific notation, whichever is shorter
// (fixed when they tie).
std::string shortest_number_text(double value) {
  if (value == 0) return "0";  // also turns -0 into "0"
  if (!std::isfinite(value)) return std::isnan(value) ? "0" : (value > 0 ? "inf" : "-inf");
  char sci[64];
  int digits = 1;
  for (; digits <= 17; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
    if (std::strtod(sci, nullptr) == value) break;
  }
  // sci: [-]d[.ddd]e±XX
  std::string s(sci);
  const bool negative = s[0] == '-';
  const size_t e = s.find('e');
  std::string mantissa = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string d;
  for (char c : mantissa)
    if (c != '.') d += c;
  std::string fixed;
  const int n = int(d.size());
  if (exponent >= 0) {
    if (n <= exponent + 1) fixed = d + std::string(size_t(exponent + 1 - n), '0');
    else fixed = d.substr(0, size_t(exponent + 1)) + "." + d.substr(size_t(exponent + 1));
  } else {
    fixed = "0." + std::string(size_t(-exponent - 1), '0') + d;
  }
  if (negative) fixed = "-" + fixed;
  return fixed.size() <= s.size() ? fixed : s;
}

}  // namespace platform
