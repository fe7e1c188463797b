// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/picture_disk_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'D', 'A', 'P', 'U', 'R', 'P', 'X', '1'};
// This game's way of rasterising (its bands, its formats): raised whenever
// it changes what pixels a picture comes out as.
constexpr int kRasteriserVersion = 2;
constexpr int kLargestSide = 16384;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string hex(std::uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}
void put64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(char(v >> (8 * i)));
}
std::uint64_t get(const std::string& in, size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[at + size_t(i)])) << (8 * i);
  return v;
}
constexpr size_t kHeader = sizeof kMagic + 4 + 4 + 4 + 8 + 8;

// Of the size and blend mode as well as the packed bytes.
std::uint64_t checksum_of(const Renderer::Packed& p) {
  std::string header;
  put32(header, std::uint32_t(p.w));
  put32(header, std::uint32_t(p.h));
  put32(header, std::uint32_t(p.mode));
  return fnv1a(header) ^ fnv1a(p.bytes) * 31;
}

}  // namespace

PictureDiskCache::PictureDiskCache(std::filesystem::path folder, long long budget_bytes)
    : folder_(std::move(folder)), budget_(budget_bytes) {}

std::optional<std::filesystem::path> PictureDiskCache::default_folder() {
  const std::string own = env("DAPUR_PICTURE_CACHE");
  if (own == "0") return std::nullopt;
  if (!own.empty()) return fs::path(own);
  const std::string xdg = env("XDG_CACHE_HOME");
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "dapur-nusantara" / "pictures";
  const std::string home = env("HOME");
  if (home.empty()) return std::nullopt;
  return fs::path(home) / ".cache" / "dapur-nusantara" / "pictures";
}

std::optional<std::filesystem::path> PictureDiskCache::file_for(const Renderer::PictureKey& key) {
  const auto& [name, w, h] = key;
  std::string hash;
  {
    std::lock_guard lock(mutex_);
    if (auto it = svg_hashes_.find(name); it != svg_hashes_.end()) hash = it->second;
  }
  if (hash.empty()) {
    const std::string_view svg = Renderer::picture_source(name);
    if (svg.empty()) return std::nullopt;
    hash = hex(fnv1a(svg));
    std::lock_guard lock(mutex_);
    svg_hashes_.emplace(name, hash);
  }
  const SDL_version* image = IMG_Linked_Version();
  char tail[96];
  std::snprintf(tail, sizeof tail, "-%dx%d-i%d.%d.%d-r%d.px", w, h, image->major, image->minor, image->patch,
                kRasteriserVersion);
  return folder_ / (hash + tail);
}

std::optional<Renderer::Packed> PictureDiskCache::load(const Renderer::PictureKey& key) {
  const auto file = file_for(key);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < kHeader || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin())) return std::nullopt;
  Renderer::Packed p;
  size_t at = sizeof kMagic;
  const std::uint64_t w = get(bytes, at, 4), h = get(bytes, at + 4, 4), mode = get(bytes, at + 8, 4);
  const std::uint64_t checksum = get(bytes, at + 12, 8), length = get(bytes, at + 20, 8);
  at = kHeader;
  if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide || length != bytes.size() - at) return std::nullopt;
  // Never larger than the size asked for (SDL2_image keeps the picture's
  // shape within it): a file cannot make the window take more memory than
  // the picture would.
  if (w > std::uint64_t(std::get<1>(key)) + 1 || h > std::uint64_t(std::get<2>(key)) + 1) return std::nullopt;
  if (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND) return std::nullopt;
  p.w = int(w), p.h = int(h), p.mode = SDL_BlendMode(mode);
  p.bytes = bytes.substr(at);
  if (checksum_of(p) != checksum) return std::nullopt;
  // Read now: the files read longest ago are the first to go.
  std::error_code ec;
  fs::last_write_time(*file, fs::file_time_type::clock::now(), ec);
  return p;
}

void PictureDiskCache::store(const Renderer::PictureKey& key, const Renderer::Packed& packed) {
  if (packed.bytes.empty()) return;
  const auto file = file_for(key);
  if (!file) return;
  std::error_code ec;
  {
    std::lock_guard lock(mutex_);
    if (!folder_made_) folder_made_ = fs::create_directories(folder_, ec) || fs::is_directory(folder_, ec);
    if (!folder_made_) return;
  }
  std::string out(kMagic, sizeof kMagic);
  put32(out, std::uint32_t(packed.w));
  put32(out, std::uint32_t(packed.h));
  put32(out, std::uint32_t(packed.mode));
  put64(out, checksum_of(packed));
  put64(out, packed.bytes.size());
  out += packed.bytes;
  // Written whole under a name of its own, then renamed: a file of the
  // cache's name is always a whole one, whoever else writes the same.
  const std::string own = file->string() + ".tmp" + std::to_string(::getpid()) + "-" +
                          std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream o(own, std::ios::binary | std::ios::trunc);
    if (!o.write(out.data(), std::streamsize(out.size())) || !o.flush()) {
      o.close();
      fs::remove(own, ec);
      return;
    }
  }
  fs::rename(own, *file, ec);
  if (ec) {
    fs::remove(own, ec);
    return;
  }
  keep_within_budget((long long)out.size());
}

void PictureDiskCache::keep_within_budget(long long added) {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  if (stored_bytes_) {
    *stored_bytes_ += added;
    if (*stored_bytes_ <= budget_) return;
  }
  // Counted once, and again whenever over budget: the files by when they
  // were last read, the oldest going until three quarters are left.
  struct File {
    fs::path path;
    fs::file_time_type when;
    long long bytes;
  };
  std::vector<File> files;
  long long total = 0;
  const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (it->path().extension() != ".px") {
      // What a game that was stopped while writing left behind.
      if (it->path().filename().string().find(".px.tmp") != std::string::npos && it->last_write_time(ec) < stale)
        fs::remove(it->path(), ec);
      continue;
    }
    const long long bytes = (long long)it->file_size(ec);
    files.push_back({it->path(), it->last_write_time(ec), bytes});
    total += bytes;
  }
  if (total > budget_) {
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.when < b.when; });
    for (const File& f : files) {
      if (total <= budget_ * 3 / 4) break;
      if (fs::remove(f.path, ec)) total -= f.bytes;
    }
  }
  stored_bytes_ = total;
}

}  // namespace platform
