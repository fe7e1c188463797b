// SPDX-License-Identifier: GPL-3.0-or-later
// dapur-drive: plays the game headless, one command per line on standard
// input, one answer per line on standard output. The same engine and artwork
// as the window, on a virtual clock that starts at 0.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <iostream>
#include <string>

#include "artwork/built_in.h"
#include "progress/postgres_store.h"
#include "progress/sqlite_store.h"
#include "tools/drive/driver.h"

namespace {

// `shot` draws with the window's renderer, which lives with SDL in
// dapur-drive-shot.so beside this program: loaded on the first shot only.
drive::Driver::ShotFn shot_from_module() {
  using Shot = bool(const shell::Stage&, const std::string&, std::string&);
  return [shot = static_cast<Shot*>(nullptr)](const shell::Stage& stage, const std::string& file,
                                              std::string& error) mutable {
    if (!shot) {
      std::error_code ec;
      const auto module = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "dapur-drive-shot.so";
      void* handle = ec ? nullptr : ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) return error = "cannot draw: " + std::string(ec ? ec.message() : ::dlerror()), false;
      shot = reinterpret_cast<Shot*>(::dlsym(handle, "dapur_drive_shot"));
      if (!shot) return error = "cannot draw: " + std::string(::dlerror()), false;
    }
    return shot(stage, file, error);
  };
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  try {
    // Progress in memory, so that runs stay apart, unless a folder or a
    // class's server (DAPUR_DATABASE, with DAPUR_DATA_DIR for this
    // computer's copy) is named. The store first: a folder's file opens on
    // the store's own thread while the artwork loads.
    std::unique_ptr<shell::ProgressStore> progress;
    if (const char* database = std::getenv("DAPUR_DATABASE"); database && *database)
      progress = progress::open_configured_store(progress::process_environment());
    else if (const char* folder = std::getenv("DAPUR_DATA_DIR"); folder && *folder)
      progress = progress::open_progress_store(std::filesystem::path(folder));
    shell::Library library = artwork::load_built_in();
    drive::Driver driver(library, shot_from_module(), progress.get());
    // Lines of any length, each held to the driver's bound (LineReader).
    drive::LineReader input(STDIN_FILENO);
    drive::LineReader::Line line;
    std::string why;
    for (;;) {
      const drive::LineReader::Got got = input.next(line, why);
      if (got == drive::LineReader::Got::Error) {
        std::cout.flush();
        std::cerr << "dapur-drive: cannot read standard input: " << why << "\n";
        return 1;
      }
      if (got == drive::LineReader::Got::End || !driver.run(line, std::cout)) break;
      std::cout.flush();
    }
    std::cout.flush();
    return driver.exit_code().value_or(0);
  } catch (const std::exception& e) {
    std::cerr << "dapur-drive: " << e.what() << "\n";
    return 1;
  }
}
