// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen's pictures at the window sizes most played (the stage's own,
// and full HD), rasterised and packed when the game was built
// (tools/screen-pictures), so that a screen reached before its pictures
// were made ahead, on a first start too, unpacks them rather than waiting
// for SDL_image. Made by the same code the window rasterises with, with
// the SDL_image the game runs with: a file made with another one is not
// used, and the window rasterises as it would without it.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/renderer.h"

namespace platform {

class BuiltInPictures {
 public:
  // The file: "DAPURSP1", the version of SDL_image that made it (major,
  // minor, patch), the number of pictures, for each picture its key (name,
  // pixel width, pixel height), its packed pixels' width, height and blend
  // mode and the size of its bytes; then the bytes, in the same order. The
  // index comes first so that reading it touches only the file's first pages.
  static std::string write(const std::vector<Renderer::PictureKey>& keys,
                           const std::vector<Renderer::Packed>& pictures);
  // The pictures of such a file, read in place: the file outlives this.
  // None at all for a file cut short, of another kind, or made with
  // another SDL_image.
  explicit BuiltInPictures(std::string_view file);

  // May be called from any thread. The file's pages are given back after
  // every kReleaseEvery bytes taken: a tour of every screen reads most of it.
  std::optional<Renderer::Packed> load(const Renderer::PictureKey& key) const;
  static constexpr std::size_t kReleaseEvery = 1u << 20;
  size_t size() const { return index_.size(); }
  // Gives back the memory of the file's pages read so far (a screen at rest).
  void release_pages() const;

 private:
  struct Entry {
    int w = 0, h = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    std::string_view bytes;
  };
  std::string_view file_;
  mutable std::atomic<std::size_t> taken_since_release_{0};
  std::vector<std::pair<Renderer::PictureKey, Entry>> index_;  // by key
};

// The file the build made, built into the game (empty in a program without it).
std::string_view built_in_screen_pictures();

}  // namespace platform
