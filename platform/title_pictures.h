// SPDX-License-Identifier: GPL-3.0-or-later
// The title's pictures for a window of the stage's own size, rasterised and
// packed when the game was built (tools/title-pictures), so that the most
// common first start shows its title without rasterising a picture. Made
// by the same code the window rasterises with: the same pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderer.h"

namespace platform {

// The file: "DAPURTP1", then for each picture its key (name, pixel width,
// pixel height) and its packed pixels (width, height, blend mode, bytes).
std::string write_title_pictures(const std::vector<Renderer::PictureKey>& keys,
                                 const std::vector<Renderer::Packed>& pictures);
// The pictures of such a file when it holds exactly `keys`, in their order;
// nothing otherwise (another artwork, a file cut short), and the window
// rasterises them itself.
std::optional<std::vector<Renderer::Packed>> read_title_pictures(std::string_view file,
                                                                 const std::vector<Renderer::PictureKey>& keys);
// The same for whatever keys the file holds, to be read before the keys
// wanted are known (and compared with them after); nothing for a file cut short.
struct TitlePictures {
  std::vector<Renderer::PictureKey> keys;
  std::vector<Renderer::Packed> pictures;
};
std::optional<TitlePictures> read_title_pictures(std::string_view file);

// The file the build made, built into the game (empty in a program without it).
std::string_view built_in_title_pictures();

}  // namespace platform
