// Writing a grown-up's file whole or not at all: the bytes go to a new file
// beside the target, which is synced and then renamed over the target. A
// reader never sees half a file, a failed write leaves what was there, and a
// symbolic link planted at the target is replaced, never followed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace reports {

// Where the bytes go while the file is written: each call appends; false
// once a write has failed (the file is then not made).
class FileSink {
 public:
  virtual ~FileSink() = default;
  virtual bool write(const void* data, std::size_t size) = 0;
};

// Calls `fill` with a sink on a new file in `target`'s folder, then puts that
// file at `target`. `fill` returns false (with its reason in `error`) to give
// up. False with "PATH: reason" in `error` when the file could not be made.
bool write_file_whole(const std::filesystem::path& target, const std::function<bool(FileSink&, std::string&)>& fill,
                      std::string& error);

// The same for bytes at hand.
bool write_file_whole(const std::filesystem::path& target, std::string_view bytes, std::string& error);

}  // namespace reports
