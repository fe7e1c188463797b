// SPDX-License-Identifier: GPL-3.0-or-later
// The files under assets/, built into the binary: the game opens no file at
// run time. Paths are relative to assets/ ("scenes/menu.yaml").
#pragma once

#include <span>
#include <string_view>

namespace artwork {

struct EmbeddedFile {
  std::string_view path;
  std::string_view data;
};

std::span<const EmbeddedFile> embedded_files();
const EmbeddedFile* embedded_file(std::string_view path);

}  // namespace artwork
