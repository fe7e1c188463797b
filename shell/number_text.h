// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the score and timer boxes show them: the shortest decimal text,
// with a minus sign when negative ("50", "0", "-5").
#pragma once

#include <string>

namespace shell {

std::string number_text(double value);

}  // namespace shell
