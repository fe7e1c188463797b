// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_lengths.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "artwork/embedded.h"

namespace platform {

namespace {

// libvorbisfile reads through these callbacks from the bytes in memory.
struct Reader {
  std::string_view bytes;
  // Stays within 0 and bytes.size(), as read() and seek() keep it, so the subtraction in read()
  // cannot wrap round.
  size_t at = 0;
};

// Follows fread's contract: it answers how many items were copied, and 0 at the end of the bytes.
size_t read(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<Reader*>(source);
  if (size == 0) return 0;
  // Whole items only: with 10 bytes left and a size of 4, two items are copied and the position
  // moves by 8.
  size_t n = std::min(count, (r->bytes.size() - r->at) / size);
  std::memcpy(out, r->bytes.data() + r->at, n * size);
  r->at += n * size;
  return n;
}

// A target outside the bytes is refused with the position unchanged; the very end is allowed,
// since libvorbisfile seeks there to find the length.
int seek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->at) : ogg_int64_t(r->bytes.size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
  r->at = size_t(to);
  return 0;
}

long tell(void* source) { return long(static_cast<Reader*>(source)->at); }

}  // namespace

// Takes the length from the positions stored in the pages, without decoding the audio; empty when
// the bytes do not open as Vorbis or give no length.
std::optional<long long> ogg_length_ms(std::string_view bytes) {
  Reader reader{bytes};
  OggVorbis_File file;
  // No close callback: the reader and its bytes belong to the caller, so ov_clear() frees only the
  // decoder's own state.
  const ov_callbacks callbacks{read, seek, nullptr, tell};
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
  std::optional<long long> ms;
  const vorbis_info* info = ov_info(&file, -1);
  ogg_int64_t samples = ov_pcm_total(&file, -1);
  // Samples are counted per channel, so the channel count plays no part: 66150 samples at 44100 Hz
  // make 1500 ms.
  if (info && info->rate > 0 && samples >= 0) ms = std::llround(double(samples) * 1000.0 / double(info->rate));
  ov_clear(&file);
  return ms;
}

namespace {

std::string vorbis_error(int code) {
  switch (code) {
    case OV_EREAD: return "a read failed";
    case OV_ENOTVORBIS: return "not Vorbis audio";
    case OV_EVERSION: return "a Vorbis version this decoder does not know";
    case OV_EBADHEADER: return "its Vorbis headers are damaged";
    case OV_EFAULT: return "the decoder failed";
    case OV_HOLE: return "a gap in its data";
    case OV_EBADLINK: return "a link of the stream is damaged";
    case OV_EINVAL: return "the stream cannot be read";
    default: return "error " + std::to_string(code);
  }
}

// Every Ogg page in order, each one's checksum checked by libogg: a byte
// changed anywhere, bytes that are no page, a page cut off at the end, or a
// stream that stops before its end-of-stream page.
std::string ogg_pages_problem(std::string_view bytes) {
  if (bytes.empty()) return "cut short: the file is empty";
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // The whole input goes in at once, so when libogg later asks for more data, the input has ended
  // inside a page.
  char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
  std::string problem;
  if (!buffer) problem = "cannot be read: out of memory";
  else std::memcpy(buffer, bytes.data(), bytes.size());
  if (problem.empty()) ogg_sync_wrote(&sync, long(bytes.size()));
  std::size_t at = 0;
  long pages = 0;
  bool ended = false;
  while (problem.empty() && at < bytes.size()) {
    ogg_page page;
    // Positive is the length of a whole page, negative the bytes skipped to find one, 0 a page
    // still incomplete. Only whole pages advance the offset, so it is where the page being
    // examined starts.
    const long n = ogg_sync_pageseek(&sync, &page);
    if (n > 0) {
      // Tested before the flag takes this page's value: if a first page of 4000 bytes ends the
      // stream, a second one is reported at byte 4000.
      if (ended) problem = "damaged: a page after the end of the stream, at byte " + std::to_string(at);
      ended = ogg_page_eos(&page) != 0;
      ++pages;
      at += std::size_t(n);
    } else if (n < 0) {
      problem = pages == 0 ? "not an Ogg Vorbis sound: it does not start with an Ogg page"
                           : "damaged: the page at byte " + std::to_string(at) + " fails its checksum";
    } else {
      problem = "cut short: the file ends at byte " + std::to_string(bytes.size()) + ", inside the page at byte " +
                std::to_string(at);
    }
  }
  // A file cut exactly between two pages passes every checksum; only the missing end mark gives it
  // away.
  if (problem.empty() && !ended)
    problem = "cut short: it stops after " + std::to_string(bytes.size()) + " bytes, before the stream's last page";
  ogg_sync_clear(&sync);
  return problem;
}

}  // namespace

// Empty when nothing is wrong. The pages are checked first, because the decoder can skip damaged
// data and carry on; then everything is decoded and counted against the stated length.
std::string ogg_problem(std::string_view bytes) {
  if (std::string pages = ogg_pages_problem(bytes); !pages.empty()) return pages;
  Reader reader{bytes};
  OggVorbis_File file;
  const ov_callbacks callbacks{read, seek, nullptr, tell};
  if (int code = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks); code != 0)
    return "not an Ogg Vorbis sound: " + vorbis_error(code);
  std::string problem;
  const ogg_int64_t expected = ov_pcm_total(&file, -1);
  const vorbis_info* info = ov_info(&file, -1);
  if (expected < 0 || !info || info->rate <= 0) problem = "damaged: its length cannot be read";
  ogg_int64_t decoded = 0;
  char pcm[16384];
  int section = 0;
  while (problem.empty()) {
    const long n = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) {
      problem = "damaged: " + vorbis_error(int(n)) + " after " + std::to_string(decoded) + " samples";
      break;
    }
    const vorbis_info* now = ov_info(&file, section);
    // ov_read() answers in bytes, two per sample and channel: 4096 bytes of stereo are 1024
    // samples. The channels are those of the section just decoded.
    decoded += n / (2 * (now && now->channels > 0 ? now->channels : 1));
  }
  if (problem.empty() && decoded != expected)
    problem = "damaged: it decodes to " + std::to_string(decoded) + " samples of the " + std::to_string(expected) +
              " it says it has";
  ov_clear(&file);
  return problem;
}

std::optional<long long> sound_length_ms(std::string_view sound) {
  // Each sound is measured when first asked about and kept: the hundreds of
  // read-aloud sounds cost nothing until a speaker plays one.
  static std::mutex guard;
  static std::map<std::string, std::optional<long long>, std::less<>> known;
  // Held while measuring too, so threads asking for the same sound measure it once.
  std::lock_guard lock(guard);
  if (auto it = known.find(sound); it != known.end()) return it->second;
  const artwork::EmbeddedFile* f = artwork::embedded_file("sounds/" + std::string(sound) + ".ogg");
  std::optional<long long> ms = f ? ogg_length_ms(f->data) : std::nullopt;
  // A missing or unreadable sound is remembered as well, and not tried again.
  known.emplace(std::string(sound), ms);
  return ms;
}

// The answer is a name that sound_length_ms() accepts: "opening" with code "en" gives "en/opening"
// if that file is embedded, else "opening". A code containing a slash counts as no language.
std::string sound_recording(std::string_view sound, std::string_view code) {
  if (code.empty() || code == "id" || code.find('/') != std::string_view::npos) return std::string(sound);
  std::string voiced = std::string(code) + "/" + std::string(sound);
  return artwork::embedded_file("sounds/" + voiced + ".ogg") ? voiced : std::string(sound);
}

}  // namespace platform
