// SPDX-License-Identifier: GPL-3.0-or-later
// dapur: the game in its window. Loads the artwork built into the binary,
// opens the window and the sound, and plays until the window is closed or
// the player leaves through the exit dialog.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scripts.h"
#include "artwork/built_in.h"
#include "platform/built_in_pictures.h"
#include "platform/command_line.h"
#include "platform/cores.h"
#include "platform/machine_probes.h"
#include "platform/sdl_platform.h"
#include "platform/title_pictures.h"
#include "platform/window_desk.h"
#include "progress/postgres_store.h"
#include "shell/game.h"
#include "shell/scene_table.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// `dapur --version`: what a packager or a school's administrator asks.
constexpr const char* kVersionText =
    "Dapur Nusantara " DAPUR_VERSION "\n"
    "Free software: the program under GPL-3.0-or-later; its pictures, sounds and\n"
    "texts under CC-BY-SA-4.0; the Andika font under the SIL Open Font License 1.1.\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::string_view(argv[1]) == "--version")
    return std::fputs(kVersionText, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  // The grown-ups' options (CSV, recipes, certificates) need no window.
  if (std::optional<int> done = platform::run_command_line(argc, argv)) return *done;
  if (argc > 1) {
    std::fprintf(stderr, "dapur: unknown argument %s (dapur --help lists the options)\n", argv[1]);
    return 2;
  }
#ifdef __GLIBC__
  // One heap for every thread: the helpers that load and rasterise would
  // each keep an arena of their own, megabytes that nothing reuses.
  mallopt(M_ARENA_MAX, 1);
  // Pixels come in blocks of hundreds of kilobytes and are let go of as soon
  // as their texture is made: each block gets pages of its own, given back
  // when freed, rather than heap that stays with the process for good.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  platform::keep_dbus_from_starting_a_bus();  // while this is the only thread
  platform::SdlPlatform window;
  std::string error;
  // SDL's video first, while this is the only thread: it reads a long
  // table a character at a time, and with a second thread every read
  // takes a lock (sdl_platform.h). The window itself opens below.
  bool opened = window.start_video(error);
  // The artwork is read, and the title's pictures unpacked, on other
  // threads while this one opens the window: the title shows as soon as
  // the window can show it.
  // The player's progress is opened on a thread of its own meanwhile (its
  // file, in the folder the environment names, or the class's server, read
  // within its short timeout, when one is set).
  std::future<std::unique_ptr<shell::ProgressStore>> opening_progress = std::async(
      std::launch::async, [] { return progress::open_configured_store(progress::process_environment()); });
  // The title's pictures as the build made them, for a window of the
  // stage's size, unpacked side by side so that the first frame only copies
  // them; compared with the title's own once the artwork says what they are.
  // On a single core there is nothing to overlap: the first frame unpacks
  // the pictures it shows straight into their textures, and no others.
  std::future<std::optional<platform::TitlePictures>> title_file = std::async(std::launch::async, [] {
    std::optional<platform::TitlePictures> read = platform::read_title_pictures(platform::built_in_title_pictures());
    artwork::release_pages(platform::built_in_title_pictures());
    if (read && platform::usable_cores() > 1) {
      std::vector<platform::Renderer::Packed>& pictures = read->pictures;
      platform::side_by_side(pictures.size(), std::min(3u, platform::usable_cores()),
                             [&](size_t i) { platform::Renderer::unpack_ahead(pictures[i]); });
    }
    return read;
  });
  struct Loaded {
    shell::Library library;
    std::vector<platform::Renderer::PictureKey> title_keys;
    std::vector<platform::Renderer::Packed> title_pictures;
    std::shared_ptr<const platform::BuiltInPictures> screen_pictures;
  };
  std::future<Loaded> loading = std::async(std::launch::async, [&title_file] {
    Loaded loaded{artwork::load_built_in(), {}, {}, {}};
    loaded.screen_pictures = std::make_shared<const platform::BuiltInPictures>(platform::built_in_screen_pictures());
    std::optional<platform::TitlePictures> built = title_file.get();
    if (auto title = loaded.library.scenes.global_number("menu", 1)) {
      loaded.title_keys = platform::Renderer::screen_pictures(loaded.library, *title, 1.0);
      // Made when the game was built, for this very artwork; else made now.
      if (built && built->keys == loaded.title_keys) {
        loaded.title_pictures = std::move(built->pictures);
      } else {
        const unsigned threads = std::clamp(platform::usable_cores(), 2u, 7u) - 1;
        for (SDL_Surface* picture : platform::Renderer::rasterise_all(loaded.title_keys, threads))
          loaded.title_pictures.push_back(platform::Renderer::pack(picture));
      }
    }
    return loaded;
  });

  opened = opened && window.open(error);
  // Warm and dark rather than black, should the artwork still be on its way.
  if (opened && loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) window.show_waiting();
  std::optional<Loaded> loaded;
  try {
    loaded = loading.get();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dapur: cannot load the artwork: %s\n", e.what());
    return 1;
  }
  if (!opened) {
    std::fprintf(stderr, "dapur: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  window.take_pictures(loaded->title_keys, std::move(loaded->title_pictures), 1.0);
  window.use_built_in_pictures(std::move(loaded->screen_pictures));
  const shell::Library& library = loaded->library;

  std::unique_ptr<shell::ProgressStore> progress;
  try {
    progress = opening_progress.get();
  } catch (const std::exception& e) {  // the store says its troubles itself; this is the unforeseen
    std::fprintf(stderr, "dapur: progress is kept for this run only: %s\n", e.what());
  }
  if (!progress) progress = std::make_unique<shell::MemoryStore>();
  platform::WindowDesk desk(library, *progress, progress::documents_folder(progress::process_environment()));
  shell::Game game(library, window, progress.get());
  window.attach(game);
  app::install_scripts(game, desk);
  // DAPUR_LANG: the language for a player who has not chosen one ("en").
  if (const char* wish = std::getenv("DAPUR_LANG"); wish && *wish) {
    std::optional<std::string> code = shell::best_language(game.languages(), wish);
    if (!code || !game.set_default_language(*code))
      std::fprintf(stderr, "dapur: DAPUR_LANG=%s names no language this game has; it speaks Indonesian\n", wish);
  }
  game.start();
  return window.run();
}
