// SPDX-License-Identifier: GPL-3.0-or-later
// title-pictures LIBRARY.PACK: what the title needs before its first frame
// on a canvas of the stage's own size (1280 x 720 pixels): each picture at
// the size it is rasterised at ("picture FILE W H"), and the weight of each
// text with its words ("text bold WORDS", "text regular WORDS"), one a
// line. tools/build-web runs it (under node): finish_site.mjs puts those
// pictures into one file that index.html names (title.svg), and build-web
// makes fonts of the characters of those words, which the page asks for
// first. The game starts exactly as in the page, on a first visit (no
// player yet), with a page that draws nothing.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "app/scripts.h"
#include "artwork/pack.h"
#include "platform/web/web_platform.h"
#include "progress/journal_store.h"
#include "shell/game.h"

namespace {

// Every picture is ready at once; the ones asked for are noted.
class NotingPage : public platform::Page {
 public:
  std::set<std::tuple<std::string, int, int>> asked;
  std::set<std::pair<bool, std::string>> texts;  // bold or not, and the words
  double now_ms() override { return 0; }
  bool play(shell::PlaybackId, std::string_view) override { return false; }
  void stop_all() override {}
  void stop(shell::PlaybackId) override {}  // it plays nothing
  void open_sound() override {}
  void set_muted(bool) override {}
  void set_volume(shell::SoundKind, int) override {}
  bool picture_ready(const std::string& file, int w, int h) override {
    asked.emplace(file, w, h);
    return true;
  }
  void begin_frame(const platform::Letterbox&) override {}
  void picture(const std::string&, int, int, double, double, double, double, const platform::Look&, double,
               bool) override {}
  bool text_size(const std::string& s, const shell::TextStyle&, int px, int, int& w, int& h) override {
    w = int(s.size()) * px / 2 + 1, h = px + 1;
    return true;
  }
  void text(const std::string& s, const shell::TextStyle& style, int, int, double, double, double, double,
            const platform::Look&) override {
    texts.emplace(style.bold, s);
  }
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
  for (const auto& [file, w, h] : page.asked) std::printf("picture %s %d %d\n", file.c_str(), w, h);
  for (auto [bold, words] : page.texts) {
    std::replace(words.begin(), words.end(), '\n', ' ');
    std::printf("text %s %s\n", bold ? "bold" : "regular", words.c_str());
  }
  return 0;
}
