// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/data_folder.h"

#include <ctime>
#include <fstream>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace progress {

// Chooses folders from environment variables, creates a folder path with private permissions, and
// gives the local offset from UTC. The variables come through a lookup function, so the choosing
// works the same on the real environment or on any other set of values. data_folder() only names a
// path, and make_data_folder() is the step that creates one.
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
    // A variable set to nothing counts as not set, so the next choice gets its turn.
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  // Used as it stands: kFolderName is not added, and a relative path is accepted.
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
  // Normalised first, so that "a/../b" makes only "b". A trailing slash leaves an empty last part,
  // which is skipped.
  for (const std::filesystem::path& part : folder.lexically_normal()) {
    if (part.empty()) continue;
    so_far /= part;
    if (::mkdir(so_far.c_str(), 0700) == 0) continue;
    int err = errno;
    struct stat st {};
    // stat() follows links, so a link to a folder will do. Anything else of that name is reported
    // as ENOTDIR.
    if (err == EEXIST && ::stat(so_far.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = std::error_code(err == EEXIST ? ENOTDIR : err, std::generic_category());
    return false;
  }
  return true;
}

int local_utc_offset_minutes(std::int64_t at_ms) {
  const std::time_t t = std::time_t(at_ms / 1000);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return 0;
  // The offset holds for the given moment, so summer time counts when it applied then: 25200
  // seconds give 420 minutes.
  return int(local.tm_gmtoff / 60);
}

std::optional<std::filesystem::path> documents_folder(const EnvLookup& env) {
  const std::optional<std::string> home = env("HOME");
  if (!home || home->empty()) return std::nullopt;
  std::filesystem::path config = *home + "/.config";
  if (const std::optional<std::string> c = env("XDG_CONFIG_HOME"); c && !c->empty() && (*c)[0] == '/') config = *c;
  // XDG_DOCUMENTS_DIR="$HOME/Dokumen": a path of its own or under $HOME.
  std::ifstream dirs(config / "user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    // The length check keeps the key's own quote from passing as the closing one.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With HOME at /home/x, "$HOME/Dokumen" becomes "/home/x/Dokumen".
    if (value.rfind("$HOME", 0) == 0) value = *home + value.substr(5);
    std::error_code ec;
    if (!value.empty() && value[0] == '/' && std::filesystem::is_directory(value, ec)) return value;
  }
  // With no usable entry, the files go into the home folder itself.
  return std::filesystem::path(*home);
}

}  // namespace progress
