// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game keeps its progress on this computer: one SQLite file,
// progress.sqlite, in a folder of the player's own.
//
//   DAPUR_DATA_DIR, when set and not empty: that folder, as given;
//   else $XDG_DATA_HOME/dapur-nusantara, when XDG_DATA_HOME is an absolute path;
//   else $HOME/.local/share/dapur-nusantara.
//
// The environment comes in as a lookup, so the tests try every case without
// touching the process's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace progress {

// The value of an environment variable, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// getenv() behind an EnvLookup.
EnvLookup process_environment();

inline constexpr const char* kFolderName = "dapur-nusantara";
inline constexpr const char* kFileName = "progress.sqlite";

// The folder, or nullopt when the environment names none (no HOME either).
std::optional<std::filesystem::path> data_folder(const EnvLookup& env);

// Makes the folder and every missing folder above it, each with mode 0700
// (the children's names are nobody else's business). Folders that are there
// already are left as they are. False, with the reason in `error`, when a
// folder could not be made or something that is not a folder stands in the way.
bool make_data_folder(const std::filesystem::path& folder, std::error_code& error);

// The computer's own distance from UTC at a moment, in minutes (its time
// zone's, summer time included): the dates a child and a grown-up read.
int local_utc_offset_minutes(std::int64_t at_ms);

// Where a grown-up's files go: the desktop's documents folder
// (XDG_DOCUMENTS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/.config/user-dirs.dirs) when it is there, else the home folder; nothing
// when the environment names no home.
std::optional<std::filesystem::path> documents_folder(const EnvLookup& env);

}  // namespace progress
