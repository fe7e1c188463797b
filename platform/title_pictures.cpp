// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/title_pictures.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::string_view kMagic = "DAPURTP1";

void put(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

struct Reader {
  std::string_view rest;
  bool ok = true;
  std::uint32_t number() {
    if (rest.size() < 4) return ok = false, 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(rest[std::size_t(i)])) << (8 * i);
    rest.remove_prefix(4);
    return v;
  }
  std::string_view bytes() {
    const std::uint32_t n = number();
    if (!ok || rest.size() < n) return ok = false, std::string_view();
    std::string_view b = rest.substr(0, n);
    rest.remove_prefix(n);
    return b;
  }
};

}  // namespace

std::string write_title_pictures(const std::vector<Renderer::PictureKey>& keys,
                                 const std::vector<Renderer::Packed>& pictures) {
  std::string out(kMagic);
  put(out, std::uint32_t(keys.size()));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& [name, kw, kh] = keys[i];
    const Renderer::Packed& p = pictures.at(i);
    put(out, std::uint32_t(name.size()));
    out += name;
    for (int v : {kw, kh, p.w, p.h, int(p.mode)}) put(out, std::uint32_t(v));
    put(out, std::uint32_t(p.bytes.size()));
    out += p.bytes;
  }
  return out;
}

std::optional<TitlePictures> read_title_pictures(std::string_view file) {
  if (!file.starts_with(kMagic)) return std::nullopt;
  Reader r{file.substr(kMagic.size())};
  const std::uint32_t count = r.number();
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
