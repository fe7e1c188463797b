// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's entry points: the page (page.js) hands over the
// artwork pack (web_load) and the progress (web_progress), calls
// web_start(), then calls in on every timer, pointer event, sound end and
// animation frame. The Page below forwards the game's wishes
// to the page's JavaScript (library.js).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <algorithm>
#include <string>

#include "app/scripts.h"
#include "artwork/pack.h"
#include "platform/web/web_platform.h"
#include "progress/journal_store.h"
#include "reports/certificate_facts.h"
#include "reports/recipe.h"
#include "reports/results_csv.h"
#include "shell/grownups.h"
#include "shell/game.h"
#include "shell/number_text.h"

extern "C" {
// In library.js.
double dapur_now();
int dapur_play(int id, const char* sound, int kind);
void dapur_set_volume(int kind, int percent);
void dapur_set_voice_language(const char* code);
void dapur_download(const char* name, const char* type, const char* bytes, int length);
void dapur_print(const char* page);
void dapur_stop_all();
void dapur_stop(int id);
void dapur_open_sound();
void dapur_set_muted(int muted);
int dapur_picture_ready(const char* file, int w, int h);
void dapur_begin_frame(int w, int h, double ox, double oy, double scale);
void dapur_picture(const char* file, int w, int h, double x, double y, double dw, double dh, double opacity,
                   int hover, int pressed, double angle, int smooth);
int dapur_text_ready(const char* s, int bold);
int dapur_text_size(const char* s, int px, int bold, const char* color, int wrap, int align, int* out);
void dapur_text(const char* s, int px, int bold, const char* color, int wrap, int align, double x, double y,
                double dw, double dh, double opacity, int hover, int pressed);
void dapur_ring(double x, double y, double w, double h, double radius, double width, int r, int g, int b);
void dapur_end_frame();
void dapur_cursor(int hand);
void dapur_ended(int code);
int dapur_keep(const char* record);
double dapur_wall_now();
int dapur_utc_offset(double at_ms);
void dapur_page_language(char* out, int size);
}

namespace {

class JsPage : public platform::Page {
 public:
  double now_ms() override { return dapur_now(); }
  bool play(shell::PlaybackId id, std::string_view sound) override {
    return dapur_play(id, std::string(sound).c_str(), int(shell::sound_kind(sound))) != 0;
  }
  void stop_all() override { dapur_stop_all(); }
  void stop(shell::PlaybackId id) override { dapur_stop(id); }
  void open_sound() override { dapur_open_sound(); }
  void set_muted(bool muted) override { dapur_set_muted(muted ? 1 : 0); }
  void set_volume(shell::SoundKind kind, int percent) override { dapur_set_volume(int(kind), percent); }
  void set_voice_language(std::string_view code) override { dapur_set_voice_language(std::string(code).c_str()); }
  bool picture_ready(const std::string& file, int w, int h) override {
    return dapur_picture_ready(file.c_str(), w, h) != 0;
  }
  void begin_frame(const platform::Letterbox& b) override { dapur_begin_frame(b.w, b.h, b.ox, b.oy, b.scale); }
  void picture(const std::string& file, int w, int h, double x, double y, double dw, double dh,
               const platform::Look& look, double angle, bool smooth) override {
    dapur_picture(file.c_str(), w, h, x, y, dw, dh, look.opacity, look.hover, look.pressed, angle, smooth);
  }
  bool text_ready(const std::string& s, const shell::TextStyle& style) override {
    return dapur_text_ready(s.c_str(), style.bold) != 0;
  }
  bool text_size(const std::string& s, const shell::TextStyle& style, int px, int wrap, int& w, int& h) override {
    int out[2] = {0, 0};
    if (!dapur_text_size(s.c_str(), px, style.bold, style.color.c_str(), wrap, int(style.align), out)) return false;
    w = out[0], h = out[1];
    return true;
  }
  void text(const std::string& s, const shell::TextStyle& style, int px, int wrap, double x, double y, double dw,
            double dh, const platform::Look& look) override {
    dapur_text(s.c_str(), px, style.bold, style.color.c_str(), wrap, int(style.align), x, y, dw, dh, look.opacity,
               look.hover, look.pressed);
  }
  void ring(double x, double y, double w, double h, double radius, double width,
            platform::Painter::Colour c) override {
    dapur_ring(x, y, w, h, radius, width, c.r, c.g, c.b);
  }
  void end_frame() override { dapur_end_frame(); }
  void set_hand_cursor(bool hand) override { dapur_cursor(hand); }
  void ended(int code) override { dapur_ended(code); }
};

// The grown-ups' corner's desk in the page: the results' CSV comes down as
// a file, and a recipe card or a certificate goes to the browser's print.
class PageDesk : public shell::GrownUpsDesk {
 public:
  PageDesk(const shell::Library& library, shell::ProgressStore& store, const shell::ProgressBook& book)
      : library_(library), store_(store), book_(book) {}
  std::string export_results() override {
    shell::ProgressSnapshot progress;
    progress.players = book_.players();
    for (const shell::PlayerCard& p : progress.players) {
      std::vector<shell::AttemptRecord> games = store_.attempts(p.id);
      progress.attempts.insert(progress.attempts.end(), games.begin(), games.end());
    }
    std::stable_sort(progress.attempts.begin(), progress.attempts.end(),
                     [](const auto& a, const auto& b) { return a.ended_at < b.ended_at; });
    std::string bytes;
    reports::write_results_csv(progress, library_, bytes, [](std::int64_t at) { return dapur_utc_offset(double(at)); });
    dapur_download("dapur-nusantara-hasil.csv", "text/csv;charset=utf-8", bytes.data(), int(bytes.size()));
    return shell::N_("Hasil diunduh: dapur-nusantara-hasil.csv (lihat folder unduhan peramban).");
  }
  // A page to print, as lines of "KIND<tab>TEXT" that page.js sets out as
  // text: a title, a picture, a line, a heading, an ingredient, a step, a
  // note (the words never become markup).
  std::string print_recipe(std::string_view snack) override {
    const reports::Recipe* recipe = reports::built_in_recipe(snack);
    if (!recipe) return shell::N_("Resep itu tidak ada.");
    std::string page = line("judul", recipe->title) + line("gambar", "pictures/dish_" + recipe->snack + ".svg");
    if (!recipe->yield.empty()) page += line("baris", "Hasil: " + recipe->yield);
    for (const reports::RecipeGroup& group : recipe->ingredients) {
      page += line("kepala", group.heading.empty() ? "Bahan:" : group.heading);
      for (const reports::RecipeIngredient& item : group.items)
        page += line("bahan", item.amount.empty() ? item.name : item.amount + " " + item.name);
    }
    page += line("kepala", "Cara membuat:");
    for (const std::string& step : recipe->steps) page += line("langkah", step);
    if (!recipe->safety.empty()) page += line("catatan", "Ingat: " + recipe->safety);
    dapur_print(page.c_str());
    return "Kartu resep " + recipe->title + " siap dicetak.";
  }
  std::string print_certificate(std::string_view player_id) override {
    const shell::PlayerCard* player = nullptr;
    for (const shell::PlayerCard& p : book_.players())
      if (p.id == player_id) player = &p;
    if (!player) return shell::N_("Pemain itu tidak ada lagi.");
    shell::ProgressSnapshot progress;
    progress.players = book_.players();
    progress.attempts = store_.attempts(player->id);
    const reports::CertificateFacts facts = reports::certificate_facts(
        progress, library_, player->id, [](std::int64_t at) { return dapur_utc_offset(double(at)); });
    std::string page = line("judul", "Koki Cilik Nusantara") + line("baris", "diberikan kepada") +
                       line("nama", player->name) + line("baris", "yang sudah memasak:");
    for (const std::string& dish : facts.dishes) page += line("bahan", dish);
    if (!facts.date.empty()) page += line("baris", facts.date);
    dapur_print(page.c_str());
    return "Sertifikat " + player->name + " siap dicetak.";
  }

 private:
  // One line of a page to print; its text keeps no tab or line break.
  static std::string line(std::string_view kind, std::string text) {
    for (char& c : text)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return std::string(kind) + '\t' + text + '\n';
  }
  const shell::Library& library_;
  shell::ProgressStore& store_;
  const shell::ProgressBook& book_;
};

struct Running {
  JsPage page;
  shell::Library library;
  std::unique_ptr<platform::WebPlatform> platform;
  std::unique_ptr<progress::JournalStore> progress;
  std::unique_ptr<PageDesk> desk;  // made after the game, gone after it
  std::unique_ptr<shell::Game> game;
};
Running* g = nullptr;
// The progress journal the page read from the browser's storage, until the game starts.
std::vector<std::string> g_records;
bool g_storage = false;
std::optional<artwork::Pack> g_pack;  // read, until the game starts
std::string g_answer;  // what the last question to the game answered, for the page

platform::WebPlatform::PointerKind kind_of(int touch) {
  return touch ? platform::WebPlatform::PointerKind::Touch : platform::WebPlatform::PointerKind::Mouse;
}

}  // namespace

extern "C" {

// Before web_start: the progress journal's records, one a line, as the
// browser's storage gave them back, and whether that storage keeps more.
EMSCRIPTEN_KEEPALIVE void web_progress(const char* records, int storage) {
  g_records.clear();
  g_storage = storage != 0;
  std::string_view all = records ? records : "";
  while (!all.empty()) {
    const std::size_t end = std::min(all.find('\n'), all.size());
    g_records.emplace_back(all.substr(0, end));
    all.remove_prefix(std::min(end + 1, all.size()));
  }
}
// The storage refused a record after it was handed over.
EMSCRIPTEN_KEEPALIVE void web_cannot_save() {
  if (g && g->progress) g->progress->cannot_save();
}

// The pack's bytes (the page frees them after), read as soon as they and the
// engine are there, while the page may still wait for the progress. 0 when
// read; otherwise the page shows web_answer().
EMSCRIPTEN_KEEPALIVE int web_load(const char* bytes, int length) {
  if (g || g_pack) return 0;
  std::string error;
  g_pack = artwork::read_pack(std::string_view(bytes, size_t(length)), error);
  if (!g_pack) {
    g_answer = "artwork: " + error;
    return 1;
  }
  return 0;
}

// After web_load and web_progress; the page says whether it may sound before
// a tap. 0 when the game is running; otherwise the page shows web_answer().
EMSCRIPTEN_KEEPALIVE int web_start(int sound_allowed, int w, int h) {
  if (g) return 0;
  if (!g_pack) {
    g_answer = "artwork: not read yet";
    return 1;
  }
  std::optional<artwork::Pack> pack = std::move(g_pack);
  g_pack.reset();
  g = new Running;
  g->library = std::move(pack->library);
  g->platform = std::make_unique<platform::WebPlatform>(g->page, std::move(pack->sound_ms), sound_allowed != 0);
  g->platform->resized(w, h);
  g->progress = std::make_unique<progress::JournalStore>(
      std::move(g_records), [](const std::string& record) { return dapur_keep(record.c_str()) != 0; },
      [] { return std::int64_t(dapur_wall_now()); },
      [](std::int64_t at) { return dapur_utc_offset(double(at)); });
  if (!g_storage) g->progress->cannot_save();
  g->game = std::make_unique<shell::Game>(g->library, *g->platform, g->progress.get());
  g->platform->attach(*g->game);
  g->desk = std::make_unique<PageDesk>(g->library, *g->progress, g->game->progress());
  app::install_scripts(*g->game, *g->desk);
  // A first start follows the page's language (the browser's own).
  char wish[64] = "";
  dapur_page_language(wish, int(sizeof wish));
  if (std::optional<std::string> code = shell::best_language(g->game->languages(), wish))
    g->game->set_default_language(*code);
  g->game->start();
  return 0;
}

EMSCRIPTEN_KEEPALIVE int web_pump() { return g ? g->platform->pump() : 1000; }
EMSCRIPTEN_KEEPALIVE void web_pointer(int what, int touch, double x, double y) {
  if (!g) return;
  switch (what) {
    case 0: g->platform->pointer_down(kind_of(touch), x, y); break;
    case 1: g->platform->pointer_move(kind_of(touch), x, y); break;
    case 2: g->platform->pointer_up(kind_of(touch), x, y); break;
    default: g->platform->pointer_left(); break;
  }
  g->game->stage().settle();
}
// 0 Tab, 1 Shift+Tab, 2 Return, 3 Space, 4 M, 5 Backspace (page.js names them).
EMSCRIPTEN_KEEPALIVE void web_key(int key) {
  static constexpr shell::Key keys[] = {shell::Key::Tab, shell::Key::ShiftTab, shell::Key::Return, shell::Key::Space,
                                        shell::Key::M,   shell::Key::Backspace};
  if (!g || key < 0 || key >= int(std::size(keys))) return;
  g->platform->key(keys[key]);
  g->game->stage().settle();
}

// Whether the screen shown takes a name: the page then sends letters as text.
EMSCRIPTEN_KEEPALIVE int web_wants_text() { return g && g->game->wants_text(); }
EMSCRIPTEN_KEEPALIVE void web_text(const char* utf8) {
  if (!g || !utf8) return;
  g->game->text_input(utf8);
  g->game->stage().settle();
}

EMSCRIPTEN_KEEPALIVE void web_sound_ended(int id) {
  // `id` is the one dapur_play was given. An end that arrives after its sound was stopped is
  // dropped by the platform.
  if (g) g->platform->sound_ended(id), g->game->stage().settle();
}
EMSCRIPTEN_KEEPALIVE void web_resized(int w, int h) {
  if (g) g->platform->resized(w, h);
}
EMSCRIPTEN_KEEPALIVE void web_pictures_arrived() {
  if (g) g->platform->pictures_arrived();
}
EMSCRIPTEN_KEEPALIVE void web_shown() {
  if (g) g->platform->shown();
}
EMSCRIPTEN_KEEPALIVE int web_wants_draw() { return g && g->platform->wants_draw(); }
// 1 only when a frame was painted; 0 can mean that nothing changed or that a picture is still on
// its way.
EMSCRIPTEN_KEEPALIVE int web_draw() { return g && g->platform->draw_if_changed(); }

// ---- questions the page's test hook asks ------------------------------------------
EMSCRIPTEN_KEEPALIVE const char* web_answer() { return g_answer.c_str(); }

// "menu/1"
EMSCRIPTEN_KEEPALIVE const char* web_screen() {
  // The answer is kept in g_answer because the page gets a bare pointer. The next question
  // overwrites it, so the page has to copy the text before asking again.
  g_answer = g ? shell::to_string(g->game->stage().screen()) : "";
  return g_answer.c_str();
}

// "l t r b" of a shown element's hit box in stage units; "" when it is not there.
EMSCRIPTEN_KEEPALIVE const char* web_box(const char* name) {
  g_answer.clear();
  if (!g) return g_answer.c_str();
  const shell::Stage& stage = g->game->stage();
  const shell::Element* e = stage.find_quiet(name);
  if (e) {
    shell::Rect b = stage.box(*e);
    using shell::number_text;
    // After the edges come 1 or 0 for visible, the frame and the text, as in "10 20 110 70 1 0
    // Main". The text is last because it may hold spaces, which would upset any field after it.
    g_answer = number_text(b.l) + ' ' + number_text(b.t) + ' ' + number_text(b.r) + ' ' + number_text(b.b) + ' ' +
               (e->visible() ? "1" : "0") + ' ' + std::to_string(e->frame()) + ' ' + e->text();
  }
  return g_answer.c_str();
}

// As the driver's `sounds`: "sounds opening~:1200 benar:300".
EMSCRIPTEN_KEEPALIVE const char* web_sounds() {
  // The bare word is the answer both before the start and when nothing sounds. The number after
  // each colon is the ms since that sound started, on the game's clock.
  g_answer = "sounds";
  if (!g) return g_answer.c_str();
  for (const auto& s : g->platform->sounding())
    g_answer += ' ' + s.sound + (g->game->is_loop_playback(s.id) ? "~" : "") + ':' +
                std::to_string(g->platform->now() - s.started);
  return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int web_sound_open() { return g && g->platform->sound_open(); }
// The voices alone in another language, as the game's language control asks
// the platform: for the tests of the page's recordings.
EMSCRIPTEN_KEEPALIVE void web_voice_language(const char* code) {
  if (g && code) g->platform->set_voice_language(code);
}
EMSCRIPTEN_KEEPALIVE double web_game_now() { return g ? double(g->platform->now()) : 0; }
EMSCRIPTEN_KEEPALIVE int web_frames_drawn() { return g ? int(g->platform->frames_drawn()) : 0; }

}  // extern "C"
