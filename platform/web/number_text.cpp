// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's shell::number_text, in place of shell/number_text.cpp.
#include "shell/number_text.h"

#include "platform/web/number_format.h"

namespace shell {

std::string number_text(double value) { return platform::shortest_number_text(value); }

}  // namespace shell
