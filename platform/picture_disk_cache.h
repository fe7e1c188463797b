// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures rasterised once are kept on disk, packed, so that a later start
// unpacks them instead of rasterising them again: rasterising is most of
// what a screen costs that was not made ahead, and unpacking takes a
// fraction of it. A file is named by all that makes its pixels: the SVG's
// bytes (their hash), the pixel size asked for and the rasteriser (SDL2_image's
// version and this game's own way of using it). Its header says the same
// again, with a checksum of the packed bytes: a file that does not read back
// exactly is not taken, and is written anew once the picture is made again.
// The folder keeps within a budget, the files read longest ago going first.
// Everything here is best effort: where the folder cannot be written the
// pictures are simply rasterised, as without it.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/renderer.h"

namespace platform {

class PictureDiskCache {
 public:
  // The files in `folder` (made when first needed), at most budget_bytes of them.
  explicit PictureDiskCache(std::filesystem::path folder, long long budget_bytes = kBudget);

  // Both may be called from any thread.
  std::optional<Renderer::Packed> load(const Renderer::PictureKey& key);
  void store(const Renderer::PictureKey& key, const Renderer::Packed& packed);

  // $XDG_CACHE_HOME/dapur-nusantara/pictures (when absolute), else
  // ~/.cache/dapur-nusantara/pictures; DAPUR_PICTURE_CACHE names another
  // folder, or turns the cache off with "0". None without a home.
  static std::optional<std::filesystem::path> default_folder();

  // Every picture of the game at full HD comes to some 10 MB packed.
  static constexpr long long kBudget = 64ll << 20;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::optional<std::filesystem::path> file_for(const Renderer::PictureKey& key);
  void keep_within_budget(long long added);

  const std::filesystem::path folder_;
  const long long budget_;
  std::mutex mutex_;
  std::map<std::string, std::string> svg_hashes_;  // by picture name
  std::optional<long long> stored_bytes_;          // of the folder's files, once counted
  bool folder_made_ = false;
};

}  // namespace platform
