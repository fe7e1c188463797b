// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/title_pictures.h"

#include <cstdint>

#include "platform/packed_file.h"

namespace platform {

namespace {

// Turns pictures and their keys into one byte string and back. The writer puts a marker, a 32-bit
// count and then one record for each key; the reader takes the same fields in the same order, so
// the two must change together. The reader that is given keys runs the other one first, then wants
// the same keys in the same order.
constexpr std::string_view kMagic = "DAPURTP1";

using packed_file::put;
using packed_file::Reader;

}  // namespace

std::string write_title_pictures(const std::vector<Renderer::PictureKey>& keys,
                                 const std::vector<Renderer::Packed>& pictures) {
  std::string out(kMagic);
  put(out, std::uint32_t(keys.size()));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& [name, kw, kh] = keys[i];
    // at() throws when there are fewer pictures than keys; pictures beyond the last key are left
    // out.
    const Renderer::Packed& p = pictures.at(i);
    packed_file::put_picture(out, name, kw, kh, p.w, p.h, int(p.mode), p.bytes.size());
    out += p.bytes;
  }
  return out;
}

std::optional<TitlePictures> read_title_pictures(std::string_view file) {
  if (!file.starts_with(kMagic)) return std::nullopt;
  Reader r{file.substr(kMagic.size())};
  const std::uint32_t count = r.number();
  // A picture takes up bytes of its own, so a count above the bytes left cannot be true; refusing
  // it here keeps a damaged count from reserving a huge amount of memory.
  if (!r.ok || count > r.rest.size()) return std::nullopt;
  TitlePictures out;
  out.keys.reserve(count);
  out.pictures.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view name = r.bytes();
    const int w = int(r.number()), h = int(r.number());
    Renderer::Packed p;
    p.w = int(r.number());
    p.h = int(r.number());
    p.mode = SDL_BlendMode(r.number());
    const std::string_view pixels = r.bytes();
    if (!r.ok) return std::nullopt;
    p.bytes.assign(pixels);
    out.keys.emplace_back(std::string(name), w, h);
    out.pictures.push_back(std::move(p));
  }
  // Bytes left over after the last picture refuse the whole file.
  if (!r.rest.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<Renderer::Packed>> read_title_pictures(std::string_view file,
                                                                 const std::vector<Renderer::PictureKey>& keys) {
  std::optional<TitlePictures> read = read_title_pictures(file);
  if (!read || read->keys != keys) return std::nullopt;
  return std::move(read->pictures);
}

}  // namespace platform
