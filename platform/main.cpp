// dapur: the game in its window. Loads the artwork built into the binary,
// opens the window and the sound, and plays until the window is closed or
// the player leaves through the exit dialog.
#include <cstdio>
#include <exception>
#include <future>
#include <optional>
#include <string>

#include "app/scripts.h"
#include "artwork/built_in.h"
#include "platform/sdl_platform.h"
#include "shell/game.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int, char*[]) {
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
  // The artwork is read on a second thread while this one opens the window.
  std::future<shell::Library> loading = std::async(std::launch::async, artwork::load_built_in);

  platform::SdlPlatform window;
  std::string error;
  const bool opened = window.open(error);
  std::optional<shell::Library> library;
  try {
    library = loading.get();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dapur: cannot load the artwork: %s\n", e.what());
    return 1;
  }
  if (!opened) {
    std::fprintf(stderr, "dapur: cannot open a window: %s\n", error.c_str());
    return 1;
  }

  shell::Game game(*library, window);
  window.attach(game);
  app::install_scripts(game);
  game.start();
  return window.run();
}
