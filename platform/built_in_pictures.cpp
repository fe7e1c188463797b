// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/built_in_pictures.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>

#include "platform/packed_file.h"

#include "artwork/embedded.h"

namespace platform {

namespace {

constexpr std::string_view kMagic = "DAPURSP1";

using packed_file::put;
using packed_file::Reader;

}  // namespace

std::string BuiltInPictures::write(const std::vector<Renderer::PictureKey>& keys,
                                   const std::vector<Renderer::Packed>& pictures) {
  std::string out(kMagic);
  const SDL_version* image = IMG_Linked_Version();
  for (int v : {int(image->major), int(image->minor), int(image->patch)}) put(out, std::uint32_t(v));
  put(out, std::uint32_t(keys.size()));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& [name, kw, kh] = keys[i];
    const Renderer::Packed& p = pictures.at(i);
    packed_file::put_picture(out, name, kw, kh, p.w, p.h, int(p.mode), p.bytes.size());
  }
  for (const Renderer::Packed& p : pictures) out += p.bytes;
  return out;
}

BuiltInPictures::BuiltInPictures(std::string_view file) : file_(file) {
  if (!file.starts_with(kMagic)) return;
  Reader r{file.substr(kMagic.size())};
  const SDL_version* image = IMG_Linked_Version();
  const std::uint32_t major = r.number(), minor = r.number(), patch = r.number();
  if (!r.ok || major != image->major || minor != image->minor || patch != image->patch) return;
  const std::uint32_t count = r.number();
  if (!r.ok || count > r.rest.size()) return;
  std::vector<std::pair<Renderer::PictureKey, Entry>> index;
  std::vector<std::uint32_t> sizes;
  index.reserve(count);
  sizes.reserve(count);
  for (std::uint32_t i = 0; i < count && r.ok; ++i) {
    const std::string_view name = r.bytes();
    const int kw = int(r.number()), kh = int(r.number());
    Entry e;
    e.w = int(r.number());
    e.h = int(r.number());
    e.mode = SDL_BlendMode(r.number());
    sizes.push_back(r.number());
    // Packed pixels no more than the size asked for (a flat shade is one pixel).
    if (r.ok && (e.w < 1 || e.h < 1 || e.w > kw + 1 || e.h > kh + 1 || sizes.back() == 0)) r.ok = false;
    index.emplace_back(Renderer::PictureKey{std::string(name), kw, kh}, e);
  }
  for (std::size_t i = 0; i < index.size() && r.ok; ++i) {
    if (r.rest.size() < sizes[i]) r.ok = false;
    else index[i].second.bytes = r.rest.substr(0, sizes[i]), r.rest.remove_prefix(sizes[i]);
  }
  if (!r.ok || !r.rest.empty()) return;
  std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  index_ = std::move(index);
  release_pages();  // the index's pages: it is read now
}

std::optional<Renderer::Packed> BuiltInPictures::load(const Renderer::PictureKey& key) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), key,
                             [](const auto& entry, const Renderer::PictureKey& k) { return entry.first < k; });
  if (it == index_.end() || it->first != key) return std::nullopt;
  Renderer::Packed p;
  p.w = it->second.w;
  p.h = it->second.h;
  p.mode = it->second.mode;
  p.bytes.assign(it->second.bytes);
  // The copy is what the renderer keeps: the file's pages go back once
  // a megabyte or so has been taken. All of them: reading one picture maps
  // pages around it too (whole runs of the page cache), and giving pages
  // back costs every core a flush of its view of memory, so not for each
  // picture. One read again just maps its pages again from the page cache.
  if (taken_since_release_.fetch_add(p.bytes.size()) + p.bytes.size() >= kReleaseEvery) {
    taken_since_release_ = 0;
    artwork::release_pages(file_);
  }
  return p;
}

void BuiltInPictures::release_pages() const { artwork::release_pages(file_); }

}  // namespace platform
