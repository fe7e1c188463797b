// SPDX-License-Identifier: GPL-3.0-or-later
// title-pictures LIBRARY.PACK: the pictures the title asks for before its
// first frame, one a line. tools/build-web runs it (under node) to name them
// in index.html, so that the browser fetches them alongside dapur.wasm
// rather than only once the game runs. The game starts exactly as in the
// page, on a first visit (no player yet), with a page that draws nothing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "app/scripts.h"
#include "artwork/pack.h"
#include "platform/web/web_platform.h"
#include "progress/journal_store.h"
#include "shell/game.h"

namespace {

// Every picture is ready at once; the ones asked for are noted.
class NotingPage : public platform::Page {
 public:
  std::set<std::string> asked;
  double now_ms() override { return 0; }
  bool play(shell::PlaybackId, std::string_view) override { return false; }
  void stop_all() override {}
  void stop(shell::PlaybackId) override {}  // it plays nothing
  void open_sound() override {}
  void set_muted(bool) override {}
  void set_volume(shell::SoundKind, int) override {}
  bool picture_ready(const std::string& file, int, int) override {
    asked.insert(file);
    return true;
  }
  void begin_frame(const platform::Letterbox&) override {}
  void picture(const std::string&, int, int, double, double, double, double, const platform::Look&, double,
               bool) override {}
  bool text_size(const std::string& s, const shell::TextStyle&, int px, int, int& w, int& h) override {
    w = int(s.size()) * px / 2 + 1, h = px + 1;
    return true;
  }
  void text(const std::string&, const shell::TextStyle&, int, int, double, double, double, double,
            const platform::Look&) override {}
  void ring(double, double, double, double, double, double, platform::Painter::Colour) override {}
  void end_frame() override {}
  void set_hand_cursor(bool) override {}
  void ended(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: title-pictures LIBRARY.PACK\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  auto pack = in ? artwork::read_pack(bytes.str(), error) : std::nullopt;
  if (!pack) {
    std::fprintf(stderr, "title-pictures: %s: %s\n", argv[1], in ? error.c_str() : "cannot read");
    return 1;
  }
  shell::Library library = std::move(pack->library);
  NotingPage page;
  platform::WebPlatform web(page, std::move(pack->sound_ms), false);
  web.resized(1280, 720);
  progress::JournalStore store({}, [](const std::string&) { return true; }, [] { return std::int64_t(0); },
                               [](std::int64_t) { return 0; });
  shell::Game game(library, web, &store);
  web.attach(game);
  app::install_scripts(game);
  game.start();
  web.pump();
  if (!web.draw_if_changed()) {
    std::fprintf(stderr, "title-pictures: the title did not draw\n");
    return 1;
  }
  for (const std::string& file : page.asked) std::printf("%s\n", file.c_str());
  return 0;
}
