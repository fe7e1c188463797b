/*
 * Runs the grown-ups' corner, the scene "dewasa": a gate that asks a product, then the results,
 * one player's record, a chart, the settings and the printing. install_grownups() makes one Corner
 * and gives it to the entry scripts, so pages, the chosen player and an open question outlast a
 * change of screen. On entry an enter function binds the screen's controls and has a show function
 * fill it from the progress book; a tap then changes the Corner or the book and shows again. The
 * show functions bring page numbers back into range, which is why the taps step them unchecked.
 * The bound actions hold the Corner by plain reference, so the entry scripts' shared pointers must
 * keep it alive.
 */
#include "shell/grownups.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "shell/game.h"
#include "shell/progress_screens.h"
#include "shell/score.h"

namespace shell {

// Stands in where nothing can be saved or printed: each answer is only a message. N_ marks the
// text for the catalogues, and show_message() translates it when it is shown.
std::string NoDesk::export_results() { return N_("Hasil belum bisa disimpan di sini."); }
std::string NoDesk::print_recipe(std::string_view) { return N_("Kartu resep belum bisa dicetak di sini."); }
std::string NoDesk::print_certificate(std::string_view) { return N_("Sertifikat belum bisa dicetak di sini."); }

// Writes the factors as words, so that 2 and 7 read "dua kali tujuh" in Indonesian. The clamp
// keeps the index inside the ten words: 12 would read as nine.
std::string product_in_words(int a, int b, const Catalogue* language) {
  static const char* const kDigits[] = {N_("nol"),  N_("satu"), N_("dua"),   N_("tiga"),    N_("empat"),
                                        N_("lima"), N_("enam"), N_("tujuh"), N_("delapan"), N_("sembilan")};
  // TRANSLATORS: the grown-ups' gate asks a product: "{a} kali {b}" is "{a} times {b}".
  return fill_in(tr(language, "{a} kali {b}"), {{"a", tr(language, kDigits[std::clamp(a, 0, 9)])},
                                                 {"b", tr(language, kDigits[std::clamp(b, 0, 9)])}});
}

// Cuts down to whole units and shows two at most: 59,999 ms is 59 seconds, 3,900,000 ms is 65
// minutes and so 1 hour 5 minutes, 7,200,000 ms is 2 hours with no minutes. A negative time counts
// as 0 seconds.
std::string duration_text(long long ms, const Catalogue* language) {
  const long long seconds = std::max(0LL, ms) / 1000;
  if (seconds < 60) return tr_n(language, "{n} detik", "{n} detik", long(seconds));
  const long long minutes = seconds / 60;
  if (minutes < 60) return tr_n(language, "{n} menit", "{n} menit", long(minutes));
  const std::string hours = tr_n(language, "{n} jam", "{n} jam", long(minutes / 60));
  return minutes % 60 ? hours + " " + tr_n(language, "{n} menit", "{n} menit", long(minutes % 60)) : hours;
}

namespace {

constexpr const char* kScene = "dewasa";
// Numbers within the scene, counted from 1; install_grownups() turns them into global ones for the
// entry scripts and needs.
enum Screen { kGate = 1, kResults = 2, kOnePlayer = 3, kChart = 4, kSettings = 5, kPrint = 6 };

constexpr int kRows = 6;          // players on a page of the results
constexpr int kColumns = 10;      // snacks on a page of the results, the chart and the printing
constexpr int kSnackRows = 11;    // snacks in one player's record
constexpr int kGameLines = 11;    // games on a page of one player's record
constexpr int kWrongAnswers = 3;  // after so many, the gate closes
constexpr int kVolumeStep = 10;
// y grows downward: bars stand on 560, and one that counts every player reaches up to 560 - 360 =
// 200.
constexpr double kFloor = 560, kTallestBar = 360;  // the chart's

constexpr const char* kMuted = "muted";

// What the corner remembers between its screens and taps.
struct Corner {
  explicit Corner(GrownUpsDesk& d) : desk(d) {}
  // Not owned: the desk must live as long as the scripts that hold this Corner.
  GrownUpsDesk& desk;
  std::minstd_rand random;
  // the gate
  int a = 0, b = 0;
  // The digits answered so far; the second one is judged as soon as it arrives.
  std::string typed;
  // Counts across questions and starts again at 0 on each entry to the gate.
  int wrong = 0;
  // the results and the chart
  int row_page = 0, column_page = 0;
  // one player
  std::string player_id;
  std::vector<AttemptRecord> games;  // newest first
  // Counted from 0, like the other pages here; the screen shows it plus one.
  int game_page = 0;
  // the settings: 0 is every player at once, n the players' n-th
  std::size_t chosen = 0;
  // Anything but Nothing means a question is open, which is also how Escape tells whether to close
  // the question or the corner.
  enum class Forget { Nothing, Games, Player } asking = Forget::Nothing;
  // Kept apart from `chosen`, so the answer applies to the player who was named in the question.
  std::string asked_about;  // the player the question is about
};

std::string numbered(const char* stem, int n) { return stem + std::to_string(n); }

// Rounds up: 11 snacks at 10 a page make 2 pages, 10 make 1. No items still make 1 page, so the
// last page's index never falls below 0 and the clamps have a valid range.
int pages_of(int items, int per_page) { return std::max(1, (items + per_page - 1) / per_page); }

void show_if(Stage& s, std::string_view name, bool shown) { shown ? s.show(name) : s.hide(name); }
void show_if(Stage& s, Element* e, bool shown) { shown ? s.show(e) : s.hide(e); }

// Frames follow the order of kPlayerPictures and count from 1. A picture not in the list gets the
// first frame.
int picture_frame(std::string_view picture) {
  for (std::size_t i = 0; i < std::size(kPlayerPictures); ++i)
    if (picture == kPlayerPictures[i].picture) return int(i) + 1;
  return 1;
}

const std::vector<Snack>& snacks(Game& g) { return g.stage().library().snacks; }

// A time of 0 stands for never and shows as "-". Otherwise the offset is asked for that very
// moment, not for now.
std::string day_of(Game& g, std::int64_t at) {
  return at ? date_in_words(at, g.progress().store().utc_offset_minutes(at), g.stage().catalogue()) : std::string("-");
}

// The title starts its tune afresh on every entry: whatever plays stops first.
Action back_to_title(Game& g) { return g.stop_every_sound_then(g.go_to_scene_screen("menu", 1)); }
// For leaving without a tap on a bound control: the gate after too many wrong answers, and Escape.
void go_back_to_title(Game& g) { back_to_title(g).run(); }

// Expects an untranslated text, since the catalogue is applied here. The box stays until it is
// tapped or a screen that uses it is entered again.
void show_message(Game& g, const std::string& text) {
  Stage& s = g.stage();
  s.set_text("pesanteks", tr_lines(g.stage().catalogue(), text));
  s.show("pesandewasa");
}

// ---- the gate ------------------------------------------------------------------------

void new_question(Game& g, Corner& c) {
  // Two factors whose product has two digits: a single tap never answers.
  do {
    // Each factor is 2 to 9. Products such as 2 x 4 = 8 are drawn again, and the largest is 81, so
    // an answer has exactly two digits, as type_digits() expects.
    c.a = int(c.random() % 8) + 2;
    c.b = int(c.random() % 8) + 2;
  } while (c.a * c.b < 10);
  c.typed.clear();
  g.stage().set_text("soal", product_in_words(c.a, c.b, g.stage().catalogue()));
  g.stage().set_text("jawaban", "_ _");
}

// Serves both the screen's number keys, one digit at a time, and the keyboard, whose text may hold
// several characters; those that are not digits are passed over.
void type_digits(Game& g, Corner& c, std::string_view text) {
  Stage& s = g.stage();
  for (char d : text) {
    if (d < '0' || d > '9') continue;
    c.typed += d;
    s.set_text("jawaban", c.typed.size() == 1 ? c.typed + " _" : c.typed);
    if (c.typed.size() < 2) continue;
    // typed holds exactly two digits here, so stoi() always has a number to read.
    if (std::stoi(c.typed) == c.a * c.b) {
      c.wrong = 0;
      s.go_to_scene_screen(kScene, kResults);
      // Returns at once: the gate has been left, and the rest of the text must not be judged
      // against the old question.
      return;
    }
    // The third wrong answer leads back to the title; the first two only bring a new question.
    if (++c.wrong >= kWrongAnswers) {
      c.wrong = 0;
      go_back_to_title(g);
      return;
    }
    s.set_text("pesangerbang", g.tr("Belum benar. Coba soal yang baru."));
    // Clears typed, so digits still left in the same text start the answer to the new question.
    new_question(g, c);
  }
}

// With nothing typed this only writes the two blanks again, so erasing too often does no harm.
void erase_digit(Game& g, Corner& c) {
  if (!c.typed.empty()) c.typed.pop_back();
  g.stage().set_text("jawaban", c.typed.empty() ? "_ _" : c.typed + " _");
}

// Coming back always means a fresh question and a fresh count, with the last message cleared.
void enter_gate(Game& g, Corner& c) {
  Stage& s = g.stage();
  c.wrong = 0;
  s.set_text("pesangerbang", "");
  new_question(g, c);
  for (int d = 0; d <= 9; ++d)
    s.bind(numbered("angka_", d), Event::Click,
           {numbered("angka ", d), [&g, &c, d] { type_digits(g, c, std::string(1, char('0' + d))); }});
  s.bind("hapusangka", Event::Click, {"hapus angka", [&g, &c] { erase_digit(g, c); }});
  s.bind("tutupdewasa", Event::Click, back_to_title(g));
}

// ---- every player's results ---------------------------------------------------------------

// A snack's best of one game in a cell: its stars' frame and its score.
void show_best(Stage& s, Element& cell, const char* stars, const char* score, const std::optional<GameBest>& best) {
  // Frame 1 is no stars, frame 4 is three. No best yet and a best without stars share frame 1; the
  // score tells them apart, "-" against a number.
  s.stop_on(s.find_in(cell, stars), 1 + (best ? best->stars : 0));
  s.set_text(s.find_in(cell, score), best ? std::to_string(best->score) : "-");
}

struct Totals {
  int plays = 0;
  std::int64_t ms = 0, last = 0;
};
// Adds up the snacks of this library only, so records of a snack it lacks are left out. `last`
// stays 0 for a player without games, which show_results() turns into words.
Totals totals_of(Game& g, const std::string& player_id) {
  Totals t;
  for (const Snack& snack : snacks(g)) {
    const SnackProgress p = g.progress().snack_of(player_id, snack.name);
    t.plays += p.plays;
    t.ms += p.ms_played;
    t.last = std::max(t.last, p.last_played_at);
  }
  return t;
}

void show_results(Game& g, Corner& c) {
  Stage& s = g.stage();
  const std::vector<PlayerCard>& players = g.progress().players();
  const int snack_count = int(snacks(g).size());
  // Also covers a list that has become shorter since the last visit: the page falls back to the
  // last one that exists.
  c.row_page = std::clamp(c.row_page, 0, pages_of(int(players.size()), kRows) - 1);
  c.column_page = std::clamp(c.column_page, 0, pages_of(snack_count, kColumns) - 1);
  for (int col = 1; col <= kColumns; ++col) {
    // Columns count from 1, snacks from 0: column 1 on page 1 is 1 * 10 + 1 - 1 = 10, the eleventh
    // snack. Rows and games are counted the same way below.
    const int i = c.column_page * kColumns + col - 1;
    s.set_text(numbered("kolom_", col), i < snack_count ? snacks(g)[std::size_t(i)].title : "");
  }
  for (int r = 1; r <= kRows; ++r) {
    Element* row = s.find(numbered("baris_", r));
    if (!row) continue;
    const std::size_t index = std::size_t(c.row_page * kRows + r - 1);
    show_if(s, row, index < players.size());
    // A row without a player is hidden and left as it is, since its old contents cannot be seen.
    if (index >= players.size()) continue;
    const PlayerCard& p = players[index];
    s.stop_on(s.find_in(*row, "wajah"), picture_frame(p.picture));
    s.set_text(s.find_in(*row, "nama"), p.name);
    const Totals t = totals_of(g, p.id);
    // Two lines: the number of games and the time played, then the day of the last game or the
    // words for none.
    s.set_text(s.find_in(*row, "ringkas"),
               fill_in(g.tr("{games}, {time}"), {{"games", g.tr_n("{n} permainan", "{n} permainan", t.plays)},
                                                 {"time", duration_text(t.ms, g.stage().catalogue())}}) +
                   "\n" + (t.last ? day_of(g, t.last) : g.tr("belum bermain")));
    for (int col = 1; col <= kColumns; ++col) {
      // Looked up inside the row, because each row has cells of the same names.
      Element* cell = s.find_in(*row, numbered("sel_", col));
      const int i = c.column_page * kColumns + col - 1;
      show_if(s, cell, i < snack_count);
      if (!cell || i >= snack_count) continue;
      const SnackProgress sp = g.progress().snack_of(p.id, snacks(g)[std::size_t(i)].name);
      show_best(s, *cell, "kuis", "skorkuis", sp.quiz);
      show_best(s, *cell, "masak", "skormasak", sp.kitchen);
      s.set_text(s.find_in(*cell, "main"), sp.plays ? g.tr_n("{n}x main", "{n}x main", sp.plays) : "");
    }
  }
  const bool more_columns = snack_count > kColumns;
  show_if(s, "kolomlalu", more_columns && c.column_page > 0);
  // With 11 snacks, page 0 has a next page as 10 < 11, and page 1 has none as 20 is not.
  show_if(s, "kolomlanjut", more_columns && (c.column_page + 1) * kColumns < snack_count);
  show_if(s, "barislalu", c.row_page > 0);
  show_if(s, "barislanjut", (c.row_page + 1) * kRows < int(players.size()));
  // A teacher in a class's lab reads whether these are the class's results.
  s.set_text("cakupan", g.tr(scope_words(g.progress().store().scope())));
}

void enter_results(Game& g, Corner& c) {
  Stage& s = g.stage();
  // A message left open on an earlier visit must not greet the next one.
  s.hide("pesandewasa");
  show_results(g, c);
  for (int r = 1; r <= kRows; ++r)
    if (Element* row = s.find(numbered("baris_", r)))
      s.bind(s.find_in(*row, "lihat"), Event::Click, {numbered("lihat pemain ", r), [&g, &c, r] {
                                                        const auto& players = g.progress().players();
                                                        // Worked out at the tap, not at the binding, so the
                                                        // button of row r opens whoever that row shows after
                                                        // paging. The check below catches a row without a
                                                        // player.
                                                        const std::size_t i = std::size_t(c.row_page * kRows + r - 1);
                                                        if (i >= players.size()) return;
                                                        c.player_id = players[i].id;
                                                        c.game_page = 0;
                                                        g.stage().go_to_scene_screen(kScene, kOnePlayer);
                                                      }});
  // One maker for rows and columns: the member pointer says which page to step, and show_results()
  // clamps it. From page 0, a step back gives -1 and ends at 0 again.
  auto page = [&g, &c](const char* id, int Corner::*field, int step) {
    return Action{id, [&g, &c, field, step] {
                    c.*field += step;
                    show_results(g, c);
                  }};
  };
  s.bind("barislalu", Event::Click, page("baris lalu", &Corner::row_page, -1));
  s.bind("barislanjut", Event::Click, page("baris lanjut", &Corner::row_page, 1));
  s.bind("kolomlalu", Event::Click, page("kolom lalu", &Corner::column_page, -1));
  s.bind("kolomlanjut", Event::Click, page("kolom lanjut", &Corner::column_page, 1));
  s.bind("grafik", Event::Click, g.go_to_scene_screen(kScene, kChart));
  s.bind("pengaturan", Event::Click, g.go_to_scene_screen(kScene, kSettings));
  s.bind("cetakresep", Event::Click, g.go_to_scene_screen(kScene, kPrint));
  s.bind("ekspor", Event::Click, {"simpan hasil", [&g, &c] { show_message(g, c.desk.export_results()); }});
  s.bind("pesandewasa", Event::Click, {"pesan dibaca", [&g] { g.stage().hide("pesandewasa"); }});
  s.bind("backhasil", Event::Click, back_to_title(g));
}

// ---- one player's record ----------------------------------------------------------------

const char* outcome_words(Outcome o) {
  switch (o) {
    case Outcome::Won: return N_("menang");
    case Outcome::TimedOut: return N_("waktu habis");
    case Outcome::Left: return N_("berhenti");
  }
  return "";
}

// "3/1/2027 14:05": when a game ended, in the computer's own time.
std::string moment_of(Game& g, std::int64_t at) {
  // The offset, in minutes, is asked for the moment of the game, so each line uses the one that
  // held then.
  const int offset = g.progress().store().utc_offset_minutes(at);
  // Integer division cuts toward zero, so a time before 1970 with a broken minute needs one less:
  // -1 ms becomes minute -1, not 0.
  std::int64_t minutes = at / 60000 + offset - (at % 60000 < 0 ? 1 : 0);
  // Brings a negative remainder into 0 to 1439: minute -1 becomes 1439, which prints as 23:59.
  std::int64_t of_day = ((minutes % 1440) + 1440) % 1440;
  // The day in numbers, day first as Indonesia writes it.
  const CivilTime t = civil_time(at, offset);
  std::string day = std::to_string(t.day) + "/" + std::to_string(t.month) + "/" + std::to_string(t.year);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", int(of_day / 60), int(of_day % 60));
  return day + " " + clock;
}

std::string game_line(Game& g, const AttemptRecord& a) {
  // A game of a snack the library lacks is still listed, under its stored name instead of a title.
  const Snack* snack = g.stage().library().snack(a.snack);
  const char* const dot = " \xC2\xB7 ";
  return moment_of(g, a.ended_at) + dot + (snack ? snack->title : a.snack) + dot +
         g.tr(a.game == GameKind::Quiz ? N_("kuis") : N_("masak")) + dot + g.tr(outcome_words(a.outcome)) + dot +
         fill_in(g.tr("skor {score}"), {{"score", std::to_string(a.score)}}) + dot +
         g.tr_n("{n} bintang", "{n} bintang", a.stars);
}

void show_games(Game& g, Corner& c) {
  Stage& s = g.stage();
  const int pages = pages_of(int(c.games.size()), kGameLines);
  // The two arrows step game_page without a check and rely on this.
  c.game_page = std::clamp(c.game_page, 0, pages - 1);
  for (int line = 1; line <= kGameLines; ++line) {
    const std::size_t i = std::size_t(c.game_page * kGameLines + line - 1);
    s.set_text(numbered("permainan_", line), i < c.games.size() ? game_line(g, c.games[i]) : "");
  }
  // Says there are no games when the list is empty; otherwise 12 games at 11 lines read as page 1
  // of 2, then 2 of 2.
  s.set_text("halamanpermainan", c.games.empty() ? g.tr("Belum ada permainan")
                                                 : fill_in(g.tr("Halaman {page} dari {pages}"),
                                                           {{"page", std::to_string(c.game_page + 1)},
                                                            {"pages", std::to_string(pages)}}));
  show_if(s, "rincianlalu", c.game_page > 0);
  show_if(s, "rincianlanjut", c.game_page + 1 < pages);
}

void enter_one_player(Game& g, Corner& c) {
  Stage& s = g.stage();
  s.hide("pesandewasa");
  const auto& players = g.progress().players();
  auto who = std::find_if(players.begin(), players.end(), [&](const PlayerCard& p) { return p.id == c.player_id; });
  // An id no longer in the book falls back to the first player, so the list must not be empty
  // here. The id is written back, so the games shown and the certificate belong to the player
  // named.
  if (who == players.end()) who = players.begin();
  c.player_id = who->id;
  s.set_text("namarincian", who->name);
  for (int r = 1; r <= kSnackRows; ++r) {
    Element* row = s.find(numbered("rincian_", r));
    const bool shown = r <= int(snacks(g).size());
    // With fewer snacks than rows, the rows left over are hidden and not filled.
    show_if(s, row, shown);
    if (!row || !shown) continue;
    const Snack& snack = snacks(g)[std::size_t(r - 1)];
    const SnackProgress p = g.progress().snack_of(c.player_id, snack.name);
    s.set_text(s.find_in(*row, "jajanan"), snack.title);
    show_best(s, *row, "kuis", "skorkuis", p.quiz);
    show_best(s, *row, "masak", "skormasak", p.kitchen);
    s.set_text(s.find_in(*row, "main"), std::to_string(p.plays) + "x");
    s.set_text(s.find_in(*row, "terakhir"), p.plays ? day_of(g, p.last_played_at) : "-");
  }
  const Totals t = totals_of(g, c.player_id);
  s.set_text("ringkasan", fill_in(g.tr("{games}, {time} bermain"),
                                  {{"games", g.tr_n("{n} permainan", "{n} permainan", t.plays)},
                                   {"time", duration_text(t.ms, g.stage().catalogue())}}));
  // A copy taken on entry: paging works on it without asking the book again.
  c.games = g.progress().attempts(c.player_id);
  // Turned round once here, so that page 0 starts with the latest game.
  std::reverse(c.games.begin(), c.games.end());
  show_games(g, c);
  s.bind("rincianlalu", Event::Click, {"permainan lalu", [&g, &c] {
                                         --c.game_page;
                                         show_games(g, c);
                                       }});
  s.bind("rincianlanjut", Event::Click, {"permainan lanjut", [&g, &c] {
                                           ++c.game_page;
                                           show_games(g, c);
                                         }});
  s.bind("cetaksertifikat", Event::Click,
         {"cetak sertifikat", [&g, &c] { show_message(g, c.desk.print_certificate(c.player_id)); }});
  s.bind("pesandewasa", Event::Click, {"pesan dibaca", [&g] { g.stage().hide("pesandewasa"); }});
  s.bind("backrincian", Event::Click, g.go_to_scene_screen(kScene, kResults));
}

// ---- the chart -------------------------------------------------------------------------------

void show_chart(Game& g, Corner& c) {
  Stage& s = g.stage();
  const auto& players = g.progress().players();
  const int snack_count = int(snacks(g).size());
  // The same column_page serves the results, the chart and the recipes, so the snacks in view stay
  // the same from one to the other.
  c.column_page = std::clamp(c.column_page, 0, pages_of(snack_count, kColumns) - 1);
  for (int col = 1; col <= kColumns; ++col) {
    const int i = c.column_page * kColumns + col - 1;
    const bool shown = i < snack_count;
    s.set_text(numbered("namagrafik_", col), shown ? snacks(g)[std::size_t(i)].title : "");
    // Players whose best kitchen has at least 1, 2 and 3 stars: a won game has one at least.
    int at_least[4] = {};
    if (shown)
      for (const PlayerCard& p : players)
        if (auto best = g.progress().snack_of(p.id, snacks(g)[std::size_t(i)].name).kitchen)
          for (int n = 1; n <= std::min(best->stars, 3); ++n) ++at_least[n];
    double top = kFloor;
    for (int n = 1; n <= 3; ++n) {
      Element* bar = s.find(numbered(("batang" + std::to_string(n) + "_").c_str(), col));
      show_if(s, bar, at_least[n] > 0);
      if (!bar) continue;
      // With 3 of 12 players the bar is 3 * 360 / 12 = 90 high. The lower bound of 1 avoids
      // dividing by zero when there are no players.
      const double height = at_least[n] * kTallestBar / double(std::max<std::size_t>(players.size(), 1));
      // move_by() takes a distance, so the present position is subtracted: drawing the chart again
      // puts the bar in the same place instead of moving it further.
      s.move_by(bar, 0, kFloor - height - s.stage_y(*bar));
      // The one-star bar is the tallest, so it alone sets where the count goes.
      if (n == 1 && at_least[n] > 0) top = kFloor - height;
    }
    Element* count = s.find(numbered("jumlah_", col));
    s.set_text(count, shown ? fill_in(g.tr("{some} dari {all}"), {{"some", std::to_string(at_least[1])},
                                                                   {"all", std::to_string(players.size())}})
                            : "");
    // The count stands 40 above the tallest bar: at 430 over a bar that reaches 470, at 520 when
    // there is no bar.
    if (count) s.move_by(count, 0, top - 40 - s.stage_y(*count));
  }
  const bool more = snack_count > kColumns;
  show_if(s, "grafiklalu", more && c.column_page > 0);
  show_if(s, "grafiklanjut", more && (c.column_page + 1) * kColumns < snack_count);
}

void enter_chart(Game& g, Corner& c) {
  Stage& s = g.stage();
  // Fills the chart before the arrows are bound; each arrow steps the page and draws the chart
  // anew.
  show_chart(g, c);
  s.bind("grafiklalu", Event::Click, {"grafik lalu", [&g, &c] {
                                        --c.column_page;
                                        show_chart(g, c);
                                      }});
  s.bind("grafiklanjut", Event::Click, {"grafik lanjut", [&g, &c] {
                                          ++c.column_page;
                                          show_chart(g, c);
                                        }});
  s.bind("backgrafik", Event::Click, g.go_to_scene_screen(kScene, kResults));
}

// ---- the settings ------------------------------------------------------------------------------

// The players the settings shown apply to: one, or all of them.
std::vector<std::string> chosen_players(Game& g, const Corner& c) {
  // `chosen` counts players from 1, so n means index n - 1. A number past the end gives an empty
  // list, and the callers then change nobody.
  std::vector<std::string> ids;
  const auto& players = g.progress().players();
  if (c.chosen == 0)
    for (const PlayerCard& p : players) ids.push_back(p.id);
  else if (c.chosen <= players.size())
    ids.push_back(players[c.chosen - 1].id);
  return ids;
}

// The value all the chosen players share, or nothing when they differ.
std::optional<std::string> shared_setting(Game& g, const Corner& c, const char* key, const std::string& unset) {
  std::optional<std::string> shared;
  // Needed because an empty optional differs from any string: without the flag the first player
  // would already count as a disagreement.
  bool first = true;
  for (const std::string& id : chosen_players(g, c)) {
    // A setting never made counts as its default, so a player without one agrees with a player who
    // stored that same value.
    const std::string value = g.progress().setting_of(id, key).value_or(unset);
    if (first) shared = value;
    else if (shared != value) return std::nullopt;
    first = false;
  }
  return shared;
}

void set_for_chosen(Game& g, const Corner& c, const char* key, const std::string& value) {
  // Writes to each chosen player's own settings, whether or not that player is the one playing.
  for (const std::string& id : chosen_players(g, c)) g.progress().set_setting_of(id, key, value);
  g.apply_player_settings();  // the one playing hears the change at once
}

void show_settings(Game& g, Corner& c) {
  Stage& s = g.stage();
  const auto& players = g.progress().players();
  // Guards the index below when there are fewer players than before: the choice goes back to
  // everybody.
  if (c.chosen > players.size()) c.chosen = 0;
  const bool all = c.chosen == 0;
  s.set_text("namaatur", all ? g.tr("Semua pemain") : players[c.chosen - 1].name);
  show_if(s, "wajahatur", !all);
  if (!all) s.stop_on("wajahatur", picture_frame(players[c.chosen - 1].picture));
  // Frame 2 is on, frame 1 off. Players who differ share no value, and the switch then shows off.
  s.stop_on("santai", shared_setting(g, c, kRelaxedSetting, "0") == "1" ? 2 : 1);
  s.stop_on("bisu", shared_setting(g, c, kMuted, "0") == "1" ? 2 : 1);
  for (const auto& [kind, key, shown] : {std::tuple{SoundKind::Music, "volume_music", "musiknilai"},
                                         std::tuple{SoundKind::Voice, "volume_voice", "suaranilai"},
                                         std::tuple{SoundKind::Effects, "volume_effects", "efeknilai"}}) {
    (void)kind;
    // Players who differ show "-" instead of a percentage.
    const std::optional<std::string> v = shared_setting(g, c, key, std::to_string(kFullVolume));
    s.set_text(shown, v ? std::to_string(volume_from_setting(v)) + "%" : "-");
  }
  // Deleting works on one player only, so its buttons are hidden while everybody is chosen.
  show_if(s, "hapushasil", !all);
  show_if(s, "hapuspemain", !all);
}

// `asked` is the step: 0 closes the question, 1 asks, 2 asks once more whether it is certain, each
// with its own pair of buttons. For 1 and 2, asking and asked_about must be set beforehand, as the
// text is made from them.
void show_question(Game& g, Corner& c, int asked) {
  Stage& s = g.stage();
  const bool open = asked > 0;
  for (const char* part : {"bayanganatur", "tanya"}) show_if(s, part, open);
  show_if(s, "tidakhapus", asked == 1);
  show_if(s, "yahapus", asked == 1);
  show_if(s, "yakinhapus", asked == 2);
  show_if(s, "batalhapus", asked == 2);
  if (!open) {
    // Closing also forgets what was asked, so whoever still needs it must read it first, as
    // forget() does.
    c.asking = Corner::Forget::Nothing;
    return;
  }
  const auto& players = g.progress().players();
  auto who = std::find_if(players.begin(), players.end(), [&](const PlayerCard& p) { return p.id == c.asked_about; });
  const std::string name = who == players.end() ? std::string() : who->name;
  const bool games = c.asking == Corner::Forget::Games;
  s.set_text("tanyateks",
             asked == 1 ? fill_in(games ? g.tr("Hapus semua hasil permainan {name}? Pemainnya tetap ada.")
                                        : g.tr("Hapus pemain {name} beserta semua hasilnya?"),
                                  {{"name", name}})
                        : g.tr("Yakin? Yang sudah dihapus tidak bisa dikembalikan."));
}

void ask(Game& g, Corner& c, Corner::Forget what) {
  const std::vector<std::string> ids = chosen_players(g, c);
  // Both tests are needed: with a single player in the book, choosing everybody also gives one id.
  if (ids.size() != 1 || c.chosen == 0) return;
  c.asking = what;
  c.asked_about = ids.front();
  // Clears the note about the last deletion before a new question covers the screen.
  g.stage().set_text("pesanatur", "");
  show_question(g, c, 1);
}

void cancel(Game& g, Corner& c) {
  // Without an open question there is nothing to call off, and the note below would be out of
  // place.
  if (c.asking == Corner::Forget::Nothing) return;
  show_question(g, c, 0);
  g.stage().set_text("pesanatur", g.tr("Tidak ada yang dihapus."));
}

void forget(Game& g, Corner& c) {
  // Both are copied first, because show_question() with 0 resets `asking`.
  const Corner::Forget what = c.asking;
  const std::string id = c.asked_about;
  show_question(g, c, 0);
  const PlayerCard* who = nullptr;
  for (const PlayerCard& p : g.progress().players())
    if (p.id == id) who = &p;
  // Deletes only if a question was really open and its player is still in the book.
  if (!who || what == Corner::Forget::Nothing) return;
  // Copied while `who` is valid: it points into the list of players, which a removal changes, and
  // the name is still needed for the note.
  const std::string name = who->name;
  if (what == Corner::Forget::Games) {
    g.progress().clear_attempts(id);
    g.stage().set_text("pesanatur", fill_in(g.tr("Semua hasil {name} sudah dihapus."), {{"name", name}}));
  } else {
    g.progress().remove_player(id);
    g.apply_player_settings();  // when it was the one playing, another plays now
    // The number chosen would now mean another player or none, so the screen goes back to
    // everybody.
    c.chosen = 0;
    g.stage().set_text("pesanatur", fill_in(g.tr("Pemain {name} sudah dihapus."), {{"name", name}}));
  }
  show_settings(g, c);
}

// Steps from the value the chosen players share and gives all of them the same result. The clamp
// ends at silence and at full volume: 5 stepped down by 10 becomes 0.
void step_volume(Game& g, Corner& c, const char* key, int step) {
  const int now = volume_from_setting(shared_setting(g, c, key, std::to_string(kFullVolume)));
  set_for_chosen(g, c, key, std::to_string(std::clamp(now + step, 0, kFullVolume)));
  show_settings(g, c);
}

void enter_settings(Game& g, Corner& c) {
  Stage& s = g.stage();
  // The one playing first; every player at once is one step back.
  const auto& players = g.progress().players();
  // Everybody is the fallback; the loop replaces it with the place of the one playing, counted
  // from 1.
  c.chosen = 0;
  for (std::size_t i = 0; i < players.size(); ++i)
    if (players[i].id == g.progress().current().id) c.chosen = i + 1;
  // A question left open by leaving the screen some other way does not come back on the next
  // visit.
  c.asking = Corner::Forget::Nothing;
  s.set_text("pesanatur", "");
  show_question(g, c, 0);
  show_settings(g, c);
  auto choose = [&g, &c](const char* id, int step) {
    return Action{id, [&g, &c, step] {
                    // One more than the players, for everybody at once, and counted at the tap
                    // because a player may have been removed since.
                    const std::size_t choices = g.progress().players().size() + 1;
                    // Goes round in both directions. Three players make 4 choices: back from 0 is
                    // (0 + 3) % 4 = 3, on from 3 is 0. Adding choices - 1 keeps the unsigned
                    // number from passing below zero.
                    c.chosen = step > 0 ? (c.chosen + 1) % choices : (c.chosen + choices - 1) % choices;
                    g.stage().set_text("pesanatur", "");
                    show_settings(g, c);
                  }};
  };
  s.bind("pemainlalu", Event::Click, choose("pemain lalu", -1));
  s.bind("pemainlanjut", Event::Click, choose("pemain lanjut", 1));
  auto toggle = [&g, &c](const char* id, const char* key) {
    return Action{id, [&g, &c, key] {
                    // When the chosen players differ they share no value, so the first tap turns
                    // the switch on for all and the next turns it off for all.
                    set_for_chosen(g, c, key, shared_setting(g, c, key, "0") == "1" ? "0" : "1");
                    show_settings(g, c);
                  }};
  };
  s.bind("santai", Event::Click, toggle("santai", kRelaxedSetting));
  s.bind("bisu", Event::Click, toggle("bisu", kMuted));
  for (const auto& [stem, key] : {std::pair{"musik", "volume_music"}, std::pair{"suara", "volume_voice"},
                                  std::pair{"efek", "volume_effects"}}) {
    // The action keeps this pointer by value: the pairs of the loop are gone by the time of a tap,
    // the string literal is not.
    const char* setting = key;
    s.bind(std::string(stem) + "kurang", Event::Click,
           {std::string(stem) + " kurang", [&g, &c, setting] { step_volume(g, c, setting, -kVolumeStep); }});
    s.bind(std::string(stem) + "tambah", Event::Click,
           {std::string(stem) + " tambah", [&g, &c, setting] { step_volume(g, c, setting, kVolumeStep); }});
  }
  s.bind("hapushasil", Event::Click, {"tanya hapus hasil", [&g, &c] { ask(g, c, Corner::Forget::Games); }});
  s.bind("hapuspemain", Event::Click, {"tanya hapus pemain", [&g, &c] { ask(g, c, Corner::Forget::Player); }});
  // Yes to the first question only leads to the second; nothing is deleted before "yakinhapus".
  s.bind("yahapus", Event::Click, {"tanya lagi", [&g, &c] { show_question(g, c, 2); }});
  s.bind("yakinhapus", Event::Click, {"hapus", [&g, &c] { forget(g, c); }});
  // The shade behind the question counts as a no as well, so a tap beside the box deletes nothing.
  for (const char* no : {"tidakhapus", "batalhapus", "bayanganatur"})
    s.bind(no, Event::Click, {"jangan hapus", [&g, &c] { cancel(g, c); }});
  s.bind("backatur", Event::Click, g.go_to_scene_screen(kScene, kResults));
}

// ---- the recipe cards ----------------------------------------------------------------------------

void show_recipes(Game& g, Corner& c) {
  Stage& s = g.stage();
  const int snack_count = int(snacks(g).size());
  c.column_page = std::clamp(c.column_page, 0, pages_of(snack_count, kColumns) - 1);
  for (int n = 1; n <= kColumns; ++n) {
    Element* button = s.find(numbered("cetak_", n));
    const int i = c.column_page * kColumns + n - 1;
    show_if(s, button, i < snack_count);
    // Buttons past the last snack are hidden and keep their old names.
    if (button && i < snack_count) s.set_text(s.find_in(*button, "nama"), snacks(g)[std::size_t(i)].title);
  }
  const bool more = snack_count > kColumns;
  show_if(s, "cetaklalu", more && c.column_page > 0);
  show_if(s, "cetaklanjut", more && (c.column_page + 1) * kColumns < snack_count);
}

void enter_print(Game& g, Corner& c) {
  Stage& s = g.stage();
  s.hide("pesandewasa");
  show_recipes(g, c);
  for (int n = 1; n <= kColumns; ++n)
    s.bind(numbered("cetak_", n), Event::Click, {numbered("cetak resep ", n), [&g, &c, n] {
                                                   // Found at the tap from the page then shown, so
                                                   // these ten bindings stay right after the arrows
                                                   // have paged.
                                                   const std::size_t i = std::size_t(c.column_page * kColumns + n - 1);
                                                   if (i < snacks(g).size())
                                                     show_message(g, c.desk.print_recipe(snacks(g)[i].name));
                                                 }});
  s.bind("cetaklalu", Event::Click, {"resep lalu", [&g, &c] {
                                       --c.column_page;
                                       show_recipes(g, c);
                                     }});
  s.bind("cetaklanjut", Event::Click, {"resep lanjut", [&g, &c] {
                                         ++c.column_page;
                                         show_recipes(g, c);
                                       }});
  s.bind("pesandewasa", Event::Click, {"pesan dibaca", [&g] { g.stage().hide("pesandewasa"); }});
  s.bind("backcetak", Event::Click, g.go_to_scene_screen(kScene, kResults));
}

// Lists a run of numbered elements: "baris_" with 6 gives baris_1 to baris_6, all of the same
// kind.
std::vector<Stage::Need> numbered_needs(const char* stem, int count, Kind kind) {
  std::vector<Stage::Need> needs;
  for (int n = 1; n <= count; ++n) needs.push_back({numbered(stem, n), kind});
  return needs;
}

// Takes `more` by value and moves its elements over, which suits the fresh lists from
// numbered_needs().
void add(std::vector<Stage::Need>& to, std::vector<Stage::Need> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

// Puts the corner into a game. The game and the desk are kept by reference in the scripts
// installed here, so both must outlive them.
void install_grownups(Game& game, GrownUpsDesk& desk) {
  Stage& s = game.stage();
  const SceneTable& scenes = s.scenes();
  auto corner = std::make_shared<Corner>(desk);
  // Questions follow one another from the moment the game started: none
  // comes back in the same order on the next visit.
  const std::int64_t now = game.progress().store().now_ms();
  // Folds the clock's upper half into the 32 bits of the seed; the last bit is set so that the
  // seed is never zero.
  corner->random.seed(std::uint32_t(now ^ (now >> 32)) | 1);
  // Takes the screen for granted: the scene table must hold screens 1 to 6 of "dewasa", and screen
  // 1 of "menu" for the title below.
  auto screen = [&scenes](int n) { return *scenes.global_number(kScene, n); };

  // The title's key, after the title's own controls in Tab's order.
  s.focus_after_the_rest("dewasajudul");
  const int title = *scenes.global_number("menu", 1);
  s.add_entry_script(title, [&game] { game.stage().bind("dewasajudul", Event::Click, game.go_to_scene_screen(kScene, kGate)); });
  s.declare_needs(title, {{"dewasajudul", Kind::Control}});

  s.set_entry_script(screen(kGate), [&game, corner] { enter_gate(game, *corner); });
  // The names enter_gate() and its helpers look up, with the ten digit keys added below. A name
  // changed there has to change here too; the same goes for the lists of the other screens.
  std::vector<Stage::Need> gate{{"soal", Kind::Text}, {"jawaban", Kind::Text}, {"pesangerbang", Kind::Text},
                                {"hapusangka", Kind::Control}, {"tutupdewasa", Kind::Control}};
  for (int d = 0; d <= 9; ++d) gate.push_back({numbered("angka_", d), Kind::Control});
  s.declare_needs(screen(kGate), gate);
  // Typing is wanted only while the gate is on view. The keyboard goes through the same functions
  // as the keys on the screen, so wrong answers count alike.
  game.on_text({[&game, gate_screen = screen(kGate)] { return game.stage().screen().global == gate_screen; },
                [&game, corner](std::string_view text) { type_digits(game, *corner, text); },
                [&game, corner] { erase_digit(game, *corner); }});

  s.set_entry_script(screen(kResults), [&game, corner] { enter_results(game, *corner); });
  std::vector<Stage::Need> results{{"barislalu", Kind::Control},  {"barislanjut", Kind::Control},
                                   {"kolomlalu", Kind::Control},  {"kolomlanjut", Kind::Control},
                                   {"grafik", Kind::Control},     {"pengaturan", Kind::Control},
                                   {"ekspor", Kind::Control},     {"cetakresep", Kind::Control},
                                   {"backhasil", Kind::Control},  {"pesandewasa", Kind::Clip},
                                   {"pesanteks", Kind::Text},     {"cakupan", Kind::Text}};
  add(results, numbered_needs("kolom_", kColumns, Kind::Text));
  add(results, numbered_needs("baris_", kRows, Kind::Clip));
  s.declare_needs(screen(kResults), results);

  s.set_entry_script(screen(kOnePlayer), [&game, corner] { enter_one_player(game, *corner); });
  std::vector<Stage::Need> one{{"namarincian", Kind::Text},      {"ringkasan", Kind::Text},
                               {"halamanpermainan", Kind::Text}, {"rincianlalu", Kind::Control},
                               {"rincianlanjut", Kind::Control}, {"cetaksertifikat", Kind::Control},
                               {"backrincian", Kind::Control},   {"pesandewasa", Kind::Clip}};
  add(one, numbered_needs("rincian_", kSnackRows, Kind::Clip));
  add(one, numbered_needs("permainan_", kGameLines, Kind::Text));
  s.declare_needs(screen(kOnePlayer), one);

  s.set_entry_script(screen(kChart), [&game, corner] { enter_chart(game, *corner); });
  std::vector<Stage::Need> chart{{"grafiklalu", Kind::Control}, {"grafiklanjut", Kind::Control},
                                 {"backgrafik", Kind::Control}};
  add(chart, numbered_needs("jumlah_", kColumns, Kind::Text));
  add(chart, numbered_needs("namagrafik_", kColumns, Kind::Text));
  // Three bars for each of the ten columns, 30 clips in all.
  for (const char* bar : {"batang1_", "batang2_", "batang3_"}) add(chart, numbered_needs(bar, kColumns, Kind::Clip));
  s.declare_needs(screen(kChart), chart);

  s.set_entry_script(screen(kSettings), [&game, corner] { enter_settings(game, *corner); });
  std::vector<Stage::Need> settings{
      {"pemainlalu", Kind::Control}, {"pemainlanjut", Kind::Control}, {"wajahatur", Kind::Clip},
      {"namaatur", Kind::Text},      {"santai", Kind::Clip},          {"bisu", Kind::Clip},
      {"hapushasil", Kind::Control}, {"hapuspemain", Kind::Control},  {"pesanatur", Kind::Text},
      {"bayanganatur", Kind::Control}, {"tanya", Kind::Clip},         {"tanyateks", Kind::Text},
      {"tidakhapus", Kind::Control}, {"yahapus", Kind::Control},      {"yakinhapus", Kind::Control},
      {"batalhapus", Kind::Control}, {"backatur", Kind::Control}};
  for (const char* stem : {"musik", "suara", "efek"}) {
    // The stems make the names that enter_settings() binds and show_settings() fills: musikkurang,
    // musiknilai and musiktambah, and likewise for the other two.
    settings.push_back({std::string(stem) + "kurang", Kind::Control});
    settings.push_back({std::string(stem) + "nilai", Kind::Text});
    settings.push_back({std::string(stem) + "tambah", Kind::Control});
  }
  s.declare_needs(screen(kSettings), settings);

  s.set_entry_script(screen(kPrint), [&game, corner] { enter_print(game, *corner); });
  std::vector<Stage::Need> print{{"cetaklalu", Kind::Control}, {"cetaklanjut", Kind::Control},
                                 {"backcetak", Kind::Control}, {"pesandewasa", Kind::Clip}};
  add(print, numbered_needs("cetak_", kColumns, Kind::Control));
  s.declare_needs(screen(kPrint), print);

  // Escape closes a question first, then the corner.
  game.on_escape([&game, corner] {
    // The handler is set for the whole game, so it has to keep out of all other scenes itself.
    if (game.stage().screen().scene != kScene) return;
    if (corner->asking != Corner::Forget::Nothing) cancel(game, *corner);
    else go_back_to_title(game);
  });
}

}  // namespace shell
