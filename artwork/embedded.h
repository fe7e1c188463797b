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

// Bytes built into the program that were read and are not needed again
// soon: their pages go back to the system, so they no longer count as the
// program's memory. Should they be read again, they come back from the
// program's file.
void release_pages(std::string_view built_in_bytes);
// The same for every file above (the pictures' sources, the fonts, the
// sounds), all of which lie in one run of the program.
void release_embedded_files();

}  // namespace artwork
