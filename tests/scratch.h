// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of a test's own under the temporary directory, removed with
// everything in it when the test ends, even where the test took the write
// bit off a folder inside it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test_support {

class Scratch {
 public:
  explicit Scratch(const std::string& prefix = "dapur-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::end(it); it.increment(error))
      if (it->is_directory(error)) fs::permissions(it->path(), fs::perms::owner_all, error);
    fs::remove_all(path_, error);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
