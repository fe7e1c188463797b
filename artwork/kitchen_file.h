// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one kitchen's table; bad data fails with the file and line at fault.
#pragma once

#include <string>
#include <string_view>

#include "shell/kitchen_table.h"

namespace artwork {

shell::KitchenTable read_kitchen_table(const std::string& file, std::string_view data);

}  // namespace artwork
