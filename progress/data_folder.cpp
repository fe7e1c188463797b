// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace progress {

EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> data_folder(const EnvLookup& env) {
  auto non_empty = [&](const char* name) -> std::optional<std::string> {
    std::optional<std::string> value = env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  if (auto dir = non_empty("DAPUR_DATA_DIR")) return std::filesystem::path(*dir);
  // A relative XDG_DATA_HOME is invalid and to be ignored.
  if (auto xdg = non_empty("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
    return std::filesystem::path(*xdg) / kFolderName;
  if (auto home = non_empty("HOME")) return std::filesystem::path(*home) / ".local" / "share" / kFolderName;
  return std::nullopt;
}

bool make_data_folder(const std::filesystem::path& folder, std::error_code& error) {
  error.clear();
  if (folder.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  // Each folder from the top down, so that every one made gets 0700
  // (std::filesystem::create_directories would give 0777 less the umask).
  std::filesystem::path so_far;
  for (const std::filesystem::path& part : folder.lexically_normal()) {
    if (part.empty()) continue;
    so_far /= part;
    if (::mkdir(so_far.c_str(), 0700) == 0) continue;
    int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(so_far.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = std::error_code(err == EEXIST ? ENOTDIR : err, std::generic_category());
    return false;
  }
  return true;
}

}  // namespace progress
