/*
 * Works out how long Ogg Vorbis sounds last without playing them. libvorbisfile pulls the bytes
 * through small callbacks that share one Reader, and the length follows from the stream's sample
 * count and rate. The first question about a library sound measures the embedded ones into a map,
 * which later questions search.
 */
#include "platform/sound_lengths.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "artwork/embedded.h"

namespace platform {

namespace {

// libvorbisfile reads through these callbacks from the bytes in memory.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
};

size_t read(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<Reader*>(source);
  if (size == 0) return 0;
  // Whole items only, as fread counts them: with 10 bytes left and size 4, at most 2 are copied.
  // seek keeps `at` within the bytes, so the subtraction cannot wrap.
  size_t n = std::min(count, (r->bytes.size() - r->at) / size);
  std::memcpy(out, r->bytes.data() + r->at, n * size);
  r->at += n * size;
  return n;
}

int seek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->at) : ogg_int64_t(r->bytes.size());
  ogg_int64_t to = base + offset;
  // The very end is a valid place: the library seeks there to learn the stream's size.
  if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
  r->at = size_t(to);
  return 0;
}

long tell(void* source) { return long(static_cast<Reader*>(source)->at); }

}  // namespace

std::optional<long long> ogg_length_ms(std::string_view bytes) {
  Reader reader{bytes};
  OggVorbis_File file;
  // There is no close callback, since the bytes belong to the caller.
  const ov_callbacks callbacks{read, seek, nullptr, tell};
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
  std::optional<long long> ms;
  const vorbis_info* info = ov_info(&file, -1);
  ogg_int64_t samples = ov_pcm_total(&file, -1);
  // 66150 samples at 44100 Hz give 1500 ms; a negative total is libvorbisfile's error answer.
  if (info && info->rate > 0 && samples >= 0) ms = std::llround(double(samples) * 1000.0 / double(info->rate));
  ov_clear(&file);
  return ms;
}

std::optional<long long> sound_length_ms(std::string_view sound) {
  // Decoded on first use; every later question is a look-up.
  static const std::map<std::string, long long, std::less<>> lengths = [] {
    std::map<std::string, long long, std::less<>> known;
    for (const artwork::EmbeddedFile& f : artwork::embedded_files()) {
      constexpr std::string_view dir = "sounds/", ext = ".ogg";
      if (!f.path.starts_with(dir) || !f.path.ends_with(ext)) continue;
      std::string_view name = f.path.substr(dir.size(), f.path.size() - dir.size() - ext.size());
      // An unreadable file is left out, so asking for it finds nothing.
      if (auto ms = ogg_length_ms(f.data)) known.emplace(name, *ms);
    }
    return known;
  }();
  auto it = lengths.find(sound);
  if (it == lengths.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform
