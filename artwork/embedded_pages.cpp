// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "artwork/embedded.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace artwork {

// Shrinks a run of built-in bytes to its whole pages and lets Linux drop them; on other systems it
// does nothing. The embedded files are released as one run.
void release_pages(std::string_view built_in_bytes) {
#if defined(__linux__)
  // Only the whole pages inside the bytes: their neighbours may be in use.
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  // Start rounds up, end rounds down: with pages of 4096, bytes 5000 to 13000 give 8192 to 12288.
  const std::uintptr_t from = (std::uintptr_t(built_in_bytes.data()) + page - 1) / page * page;
  const std::uintptr_t to = (std::uintptr_t(built_in_bytes.data()) + built_in_bytes.size()) / page * page;
  // A run without a whole page inside is left alone.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
  (void)built_in_bytes;
#endif
}

void release_embedded_files() {
  const char* first = nullptr;
  const char* last = nullptr;
  for (const EmbeddedFile& f : embedded_files()) {
    if (!first || f.data.data() < first) first = f.data.data();
    if (!last || f.data.data() + f.data.size() > last) last = f.data.data() + f.data.size();
  }
  if (first) release_pages({first, std::size_t(last - first)});
}

}  // namespace artwork
