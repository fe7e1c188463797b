// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_screens.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "shell/game.h"

namespace shell {

namespace {

// Page arithmetic in show_cards and enter_players and the list of needed cards all use this
// number, so the screen must hold cards "kartu_1" to "kartu_8". Changing it means changing the
// artwork as well.
constexpr int kCardsPerPage = 8;
// Kept as a setting of the current player, so each child gets their own first showing of the
// certificate.
constexpr const char* kCertificateSeen = "certificate_seen";

// A player card's frames.
enum CardFrame { kPlainCard = 1, kPlayingCard = 2, kNewPlayerCard = 3 };

// Frames count from 1 in the order of kPlayerPictures, so "pemain_gajah", third in the table,
// gives 3. An unknown picture falls back to the first frame. Reordering the table without
// reordering the clips' frames would show the wrong faces.
int picture_frame(std::string_view picture) {
  for (std::size_t i = 0; i < std::size(kPlayerPictures); ++i)
    if (picture == kPlayerPictures[i].picture) return int(i) + 1;
  return 1;
}

std::string card(int slot) { return "kartu_" + std::to_string(slot); }
std::string picture_choice(int n) { return "gambar_" + std::to_string(n); }

// What the players' screens remember between their entries and taps.
struct PlayerScreens {
  // Counted from 0. It may run out of range between a tap and the next drawing; show_cards clamps
  // it before use.
  int page = 0;
  std::size_t chosen_picture = 0;  // into kPlayerPictures
  // Holds whole UTF-8 letters only: type() adds them and erase() removes them one complete letter
  // at a time. Empty means the picture's own name stands in.
  std::string typed;               // the new player's name so far
};

// Every snack cooked: when the last of them was first cooked.
std::optional<std::int64_t> all_cooked_at(const Game& g) {
  std::int64_t last = 0;
  for (const Snack& s : g.stage().library().snacks) {
    SnackProgress p = g.progress().snack(s.name);
    if (!p.cooked()) return std::nullopt;
    last = std::max(last, p.first_cooked_at);
  }
  return last;
}

// The title starts its tune afresh on entry: every way back to it stops
// every sound first, as the game's own ways back do.
void back_to_title(Game& g) {
  g.sounds().stop_every_sound();
  g.stage().go_to_scene_screen("menu", 1);
}

// ---- the title's corner ----------------------------------------------------

void show_notices(Game& g, std::vector<std::string>& waiting) {
  Stage& s = g.stage();
  for (std::string& n : g.progress().take_notices()) waiting.push_back(std::move(n));
  if (waiting.empty()) {
    s.hide("pesan");
    return;
  }
  s.set_text("pesanteks", tr_lines(g.stage().catalogue(), waiting.front()));
  s.show("pesan");
}

// Runs on every entry to the title, so a change of player or a new notice shows as soon as the
// child returns there.
void enter_title_corner(Game& g, const std::shared_ptr<std::vector<std::string>>& notices) {
  Stage& s = g.stage();
  const PlayerCard& who = g.progress().current();
  s.stop_on("wajahpemain", picture_frame(who.picture));
  s.set_text("namapemain", who.name);
  s.bind("pemainjudul", Event::Click, g.go_to_scene_screen("pemain", 1));
  s.bind("koleksijudul", Event::Click, g.go_to_scene_screen("koleksi", 1));
  show_notices(g, *notices);
  // A tap drops the notice on show and draws again, which brings up the next one or hides the box
  // when none is left. The handler shares ownership of the list, so unread notices are kept when
  // the title is left.
  s.bind("pesan", Event::Click, {"pesan dibaca", [&g, notices] {
                                   if (!notices->empty()) notices->erase(notices->begin());
                                   show_notices(g, *notices);
                                 }});
}

// ---- who is playing ----------------------------------------------------------

void show_cards(Game& g, PlayerScreens& ps) {
  Stage& s = g.stage();
  const std::vector<PlayerCard>& players = g.progress().players();
  const bool room = int(players.size()) < kMaxPlayers;
  const int slots = int(players.size()) + (room ? 1 : 0);
  // Rounds up: 8 players and the new-player card make 9 slots, so 2 pages; a full class of 40 has
  // no such card and makes 5. There is at least one slot even with no players, which keeps the
  // upper bound of the clamp below from going negative.
  const int pages = (slots + kCardsPerPage - 1) / kCardsPerPage;
  ps.page = std::clamp(ps.page, 0, pages - 1);
  for (int slot = 1; slot <= kCardsPerPage; ++slot) {
    Element* c = s.find(card(slot));
    if (!c) continue;
    // Slots count from 1 and players from 0: slot 3 on page 1 is index 8 + 3 - 1 = 10. An index
    // equal to the number of players is the new-player card.
    const std::size_t index = std::size_t(ps.page * kCardsPerPage + slot - 1);
    if (index > players.size() || (index == players.size() && !room)) {
      s.hide(c);
      continue;
    }
    s.show(c);
    const bool is_new = index == players.size();
    // The is_new test comes first because that card's index lies one past the end of the players.
    const bool playing = !is_new && players[index].id == g.progress().current().id;
    s.stop_on(c, is_new ? kNewPlayerCard : playing ? kPlayingCard : kPlainCard);
    Element* face = s.find_in(*c, "wajah");
    is_new ? s.hide(face) : (s.show(face), s.stop_on(face, picture_frame(players[index].picture)));
    s.set_text(s.find_in(*c, "nama"), is_new ? "" : players[index].name);
    if (is_new) {
      s.bind(c, Event::Click, g.go_to_scene_screen("pemain", 2));
    } else {
      // The id is copied into the handler, since a reference into the players' list would not
      // survive the list growing or shrinking before the tap.
      s.bind(c, Event::Click, {"pilih pemain " + players[index].id, [&g, id = players[index].id] {
                                 g.choose_player(id);
                                 back_to_title(g);
                               }});
    }
  }
  ps.page > 0 ? s.show("halamanlalu") : s.hide("halamanlalu");
  ps.page + 1 < pages ? s.show("halamanlanjut") : s.hide("halamanlanjut");
}

// Opens on the page that holds whoever is playing, not on the page last looked at: the player at
// index 9 gives 9 / 8, page 1.
void enter_players(Game& g, PlayerScreens& ps) {
  Stage& s = g.stage();
  const std::vector<PlayerCard>& players = g.progress().players();
  for (std::size_t i = 0; i < players.size(); ++i)
    if (players[i].id == g.progress().current().id) ps.page = int(i) / kCardsPerPage;
  show_cards(g, ps);
  s.bind("halamanlalu", Event::Click, {"halaman lalu", [&g, &ps] {
                                         --ps.page;
                                         show_cards(g, ps);
                                       }});
  s.bind("halamanlanjut", Event::Click, {"halaman lanjut", [&g, &ps] {
                                           ++ps.page;
                                           show_cards(g, ps);
                                         }});
  s.bind("backpemain", Event::Click, {"kembali ke judul", [&g] { back_to_title(g); }});
}

// ---- a new player -------------------------------------------------------------

// The name as it stands: what was typed, or else the picture's own.
void show_new_player(Game& g, PlayerScreens& ps) {
  Stage& s = g.stage();
  s.set_text("namabaru", ps.typed.empty() ? g.tr(kPlayerPictures[ps.chosen_picture].name) : ps.typed);
  if (Element* chosen = s.find(picture_choice(int(ps.chosen_picture) + 1))) {
    Element* ring = s.find("pilihan");
    const Rect face = s.box(*chosen), around = s.box(*ring);
    // Moves the ring by the distance between the two centres. If the picture spans 100 to 200 and
    // the ring 0 to 60, the shift is (300 - 60) / 2 = 120, taking the ring's centre from 30 to
    // 150. Measuring from where the ring now stands lets this run again after every tap.
    s.move_by(ring, (face.l + face.r - around.l - around.r) / 2, (face.t + face.b - around.t - around.b) / 2);
  }
}

// Adds typed letters while the name has room; control characters never.
void type(Game& g, PlayerScreens& ps, std::string_view text) {
  // Goes through the text a letter at a time, as one call may bring several. Bytes of the form
  // 10xxxxxx continue a UTF-8 letter, so "é" (C3 A9) is taken as one piece of two bytes.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    const std::string letter(text.substr(i, len));
    i += len;
    if (static_cast<unsigned char>(letter[0]) < 0x20 || letter == "\x7f") continue;
    // No space at the start and no two in a row, whether they come from the space key or inside
    // longer text.
    if (letter == " " && (ps.typed.empty() || ps.typed.back() == ' ')) continue;
    // Checks the name as it would become, so neither broken UTF-8 nor a 25th letter gets in. A
    // refused letter is skipped and the ones after it are still tried.
    const std::optional<int> letters = utf8_letters(ps.typed + letter);
    if (!letters || *letters > kMaxNameLetters) continue;
    ps.typed += letter;
  }
  show_new_player(g, ps);
}

// Takes off a whole letter: first its continuation bytes, then the byte that leads it. For "aé"
// (61 C3 A9) the loop removes A9, the next line C3, and "a" stays. Cutting only the last byte
// would leave text that is no longer UTF-8.
void erase(Game& g, PlayerScreens& ps) {
  while (!ps.typed.empty() && (static_cast<unsigned char>(ps.typed.back()) & 0xC0) == 0x80) ps.typed.pop_back();
  if (!ps.typed.empty()) ps.typed.pop_back();
  show_new_player(g, ps);
}

void enter_new_player(Game& g, PlayerScreens& ps) {
  Stage& s = g.stage();
  ps.typed.clear();
  // The first picture nobody has yet, so that two cards differ at a glance.
  ps.chosen_picture = 0;
  // Runs from the last picture to the first, so the lowest free one is assigned last and wins:
  // with pictures 0 and 2 taken, the choice ends at 1. When all are taken it stays at 0, and the
  // child may still share a picture.
  for (std::size_t i = std::size(kPlayerPictures); i-- > 0;) {
    const auto& players = g.progress().players();
    if (std::none_of(players.begin(), players.end(),
                     [&](const PlayerCard& p) { return p.picture == kPlayerPictures[i].picture; }))
      ps.chosen_picture = i;
  }
  for (std::size_t i = 0; i < std::size(kPlayerPictures); ++i) {
    const std::string name = picture_choice(int(i) + 1);
    s.stop_on(name, int(i) + 1);
    s.bind(name, Event::Click, {"pilih gambar", [&g, &ps, i] {
                                  ps.chosen_picture = i;
                                  show_new_player(g, ps);
                                }});
  }
  // The keys write capitals where a name or a word begins.
  for (char c = 'a'; c <= 'z'; ++c)
    s.bind(std::string("huruf_") + c, Event::Click, {"huruf", [&g, &ps, c] {
                                                        // The capital is decided at the tap, not when the
                                                        // key is bound, because it depends on what has been
                                                        // typed by then: "b", "u", space, "a" gives "Bu A".
                                                        const bool starts = ps.typed.empty() || ps.typed.back() == ' ';
                                                        type(g, ps, std::string(1, starts ? char(c - 'a' + 'A') : c));
                                                      }});
  s.bind("spasi", Event::Click, {"spasi", [&g, &ps] { type(g, ps, " "); }});
  s.bind("hapus", Event::Click, {"hapus", [&g, &ps] { erase(g, ps); }});
  s.bind("okpemain", Event::Click, {"pemain baru", [&g, &ps] {
                                      // An untouched name is filled in here in the game's
                                      // language, the same words show_new_player displays, so the
                                      // card carries the name the child saw.
                                      ProgressBook::Added added =
                                          g.progress().add_player(ps.typed.empty() ? g.tr(kPlayerPictures[ps.chosen_picture].name) : ps.typed,
                                                                  kPlayerPictures[ps.chosen_picture].picture);
                                      if (!added.player) return;  // the keys let no such name through
                                      g.choose_player(added.player->id);
                                      back_to_title(g);
                                    }});
  s.bind("backbaru", Event::Click, g.go_to_scene_screen("pemain", 1));
  show_new_player(g, ps);
}

// ---- the sticker book and the certificate ----------------------------------------

void enter_stickers(Game& g) {
  Stage& s = g.stage();
  for (const Snack& snack : s.library().snacks)
    s.stop_on("stiker_" + snack.name, g.progress().snack(snack.name).cooked() ? 2 : 1);
  const bool done = all_cooked_at(g).has_value();
  done ? s.show("sertifikat") : s.hide("sertifikat");
  s.bind("sertifikat", Event::Click, g.go_to_scene_screen("koleksi", 2));
  s.bind("backkoleksi", Event::Click, {"kembali ke judul", [&g] { back_to_title(g); }});
  // The first look at the book after the last snack is cooked opens the certificate.
  if (done && g.progress().setting(kCertificateSeen) != "1") {
    // Must be stored before the jump. The certificate's back button returns to this screen and
    // runs this script again; without the mark it would send the child straight back to the
    // certificate.
    g.progress().set_setting(kCertificateSeen, "1");
    s.go_to_scene_screen("koleksi", 2);
  }
}

void enter_certificate(Game& g) {
  Stage& s = g.stage();
  s.set_text("namasertifikat", g.progress().current().name);
  // The date is that of the last first win, so cooking a snack again later does not change it. The
  // UTC offset is asked for that same moment, not for today.
  const std::optional<std::int64_t> at = all_cooked_at(g);
  s.set_text("tanggalsertifikat",
             at ? date_in_words(*at, g.progress().store().utc_offset_minutes(*at), g.stage().catalogue()) : std::string());
  s.bind("backsertifikat", Event::Click, g.go_to_scene_screen("koleksi", 1));
}

// ---- the lists ----------------------------------------------------------------------

void show_list_stars(Game& g) {
  Stage& s = g.stage();
  for (const Snack& snack : s.library().snacks) {
    SnackProgress p = g.progress().snack(snack.name);
    // Frame 1 is no stars and frame 4 is three. A game never won has no best and shows frame 1.
    // The lookup may find nothing, as a list screen need not show every snack.
    if (Element* quiz = s.find_quiet("bintangkuis_" + snack.name)) s.stop_on(quiz, 1 + (p.quiz ? p.quiz->stars : 0));
    if (Element* cook = s.find_quiet("bintangmasak_" + snack.name))
      s.stop_on(cook, 1 + (p.kitchen ? p.kitchen->stars : 0));
  }
}

void show_cooked_marks(Game& g) {
  Stage& s = g.stage();
  for (const Snack& snack : s.library().snacks)
    if (Element* mark = s.find_quiet("dimasak_" + snack.name))
      g.progress().snack(snack.name).cooked() ? s.show(mark) : s.hide(mark);
}

}  // namespace

std::string indonesian_date(std::int64_t at_ms, int offset_minutes) {
  return date_in_words(at_ms, offset_minutes, nullptr);
}

// The offset can change the day: 18:00 UTC on 31 December 2026 at 420 minutes is 01:00 on 1
// January, written "1 Januari 2027". Day, month and year are named places in one sentence, so a
// translation can put them in another order.
std::string date_in_words(std::int64_t at_ms, int offset_minutes, const Catalogue* language) {
  static const char* const kMonths[] = {N_("Januari"), N_("Februari"),  N_("Maret"),   N_("April"),
                                        N_("Mei"),     N_("Juni"),      N_("Juli"),    N_("Agustus"),
                                        N_("September"), N_("Oktober"), N_("November"), N_("Desember")};
  const CivilTime t = civil_time(at_ms, offset_minutes);
  // TRANSLATORS: a day as the certificate and the corner write it: "3 Januari 2027".
  return fill_in(tr(language, "{day} {month} {year}"), {{"day", std::to_string(t.day)},
                                                        {"month", tr(language, kMonths[t.month - 1])},
                                                        {"year", std::to_string(t.year)}});
}

// Call it once the scene table and the snack library are loaded, as both are read here. The
// scripts keep a reference to the game, which must outlive them. Each screen also declares the
// elements its script relies on, so a new element used in a script belongs in that screen's list
// too.
void install_progress_screens(Game& game) {
  Stage& s = game.stage();
  const SceneTable& scenes = s.scenes();
  auto notices = std::make_shared<std::vector<std::string>>();
  // One object shared by the players' list, the new-player screen and the keyboard handlers. The
  // taps bound on those screens hold plain references to it, and the scripts' shared ownership
  // keeps it alive.
  auto players = std::make_shared<PlayerScreens>();

  // The title's own controls keep their places in Tab's order; these follow.
  for (const char* added : {"pemainjudul", "koleksijudul", "pesan"}) s.focus_after_the_rest(added);
  const int title = *scenes.global_number("menu", 1);
  s.add_entry_script(title, [&game, notices] { enter_title_corner(game, notices); });
  s.declare_needs(title, {{"pemainjudul", Kind::Clip}, {"wajahpemain", Kind::Clip}, {"namapemain", Kind::Text},
                          {"koleksijudul", Kind::Control}, {"pesan", Kind::Clip}, {"pesanteks", Kind::Text}});

  const int cards = *scenes.global_number("pemain", 1), fresh = *scenes.global_number("pemain", 2);
  s.set_entry_script(cards, [&game, players] { enter_players(game, *players); });
  std::vector<Stage::Need> card_needs{{"halamanlalu", Kind::Control}, {"halamanlanjut", Kind::Control},
                                      {"backpemain", Kind::Control}};
  for (int slot = 1; slot <= kCardsPerPage; ++slot) card_needs.push_back({card(slot), Kind::Clip});
  s.declare_needs(cards, card_needs);

  s.set_entry_script(fresh, [&game, players] { enter_new_player(game, *players); });
  std::vector<Stage::Need> fresh_needs{{"pilihan", Kind::Clip},     {"namabaru", Kind::Text},
                                       {"okpemain", Kind::Control}, {"spasi", Kind::Control},
                                       {"hapus", Kind::Control},    {"backbaru", Kind::Control}};
  for (std::size_t i = 1; i <= std::size(kPlayerPictures); ++i) fresh_needs.push_back({picture_choice(int(i)), Kind::Clip});
  for (char c = 'a'; c <= 'z'; ++c) fresh_needs.push_back({std::string("huruf_") + c, Kind::Control});
  s.declare_needs(fresh, fresh_needs);
  // Real keyboard text goes through the same type() and erase() as the keys on the screen, so the
  // same rules hold for both. The first function limits this to the new-player screen.
  game.on_text({[&game, fresh] { return game.stage().screen().global == fresh; },
                [&game, players](std::string_view text) { type(game, *players, text); },
                [&game, players] { erase(game, *players); }});

  const int book = *scenes.global_number("koleksi", 1), certificate = *scenes.global_number("koleksi", 2);
  s.set_entry_script(book, [&game] { enter_stickers(game); });
  std::vector<Stage::Need> book_needs{{"sertifikat", Kind::Control}, {"backkoleksi", Kind::Control}};
  for (const Snack& snack : s.library().snacks) book_needs.push_back({"stiker_" + snack.name, Kind::Clip});
  s.declare_needs(book, book_needs);
  s.set_entry_script(certificate, [&game] { enter_certificate(game); });
  s.declare_needs(certificate, {{"namasertifikat", Kind::Text},
                                {"tanggalsertifikat", Kind::Text},
                                {"backsertifikat", Kind::Control}});

  // The stars a finished quiz or kitchen earned, on its won screen.
  const std::vector<Snack>& snacks = s.library().snacks;
  for (std::size_t i = 0; i < snacks.size(); ++i) {
    const Snack& snack = snacks[i];
    // Reads the record when the won screen opens, not now, so it shows the game just finished. The
    // star clip is optional here.
    auto show_earned = [&game](const GameRecord& record) {
      if (Element* stars = game.stage().find_quiet("bintangdapat")) game.stage().stop_on(stars, 1 + record.stars);
    };
    // Screen 4 of a snack's scene follows a won quiz; in the kitchen it is the screen after the
    // last step, so 5 steps put it at 6. The index i is the snack's place in the library, which
    // the game's quiz and cooking records share.
    s.add_entry_script(*scenes.global_number(snack.name, 4), [&game, i, show_earned] { show_earned(game.state().quiz[i]); });
    s.add_entry_script(*scenes.global_number(snack.kitchen_scene(), snack.steps + 1),
                       [&game, i, show_earned] { show_earned(game.state().cooking[i]); });
  }

  const Scene* lists = scenes.find("game");
  // A scene's screens have consecutive global numbers: with first_global 10 and 3 screens, the
  // script goes on 10, 11 and 12. Stars are set on each entry, so a better result shows on the
  // next visit.
  for (int n = 1; n <= lists->screens; ++n) s.add_entry_script(lists->first_global + n - 1, [&game] { show_list_stars(game); });
  const Scene* recipes = scenes.find("resep");
  for (int n = 1; n <= recipes->screens; ++n)
    s.add_entry_script(recipes->first_global + n - 1, [&game] { show_cooked_marks(game); });
}

}  // namespace shell
