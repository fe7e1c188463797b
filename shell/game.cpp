// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/game.h"

#include "shell/snacks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace shell {

namespace {
constexpr const char* kMutedSetting = "muted";
constexpr const char* kLanguageSetting = "language";
}

// Members initialise in the order the header declares them, so own_store_ exists before progress_
// refers to it, and stage_ before hints_. The settings are applied in the body, when platform,
// stage and progress are all ready.
Game::Game(const Library& library, Platform& platform, ProgressStore* store)
    : platform_(platform),
      own_store_(store ? nullptr : std::make_unique<MemoryStore>()),
      progress_(store ? *store : *own_store_),
      stage_(library),
      sounds_(platform),
      timers_(platform),
      state_(library.snacks.size()),
      hints_(stage_) {
  apply_player_settings();
}

// Only reads what the progress book holds and pushes it outward. It uses switch_language(), not
// set_language(), so falling back to the default is not stored as the player's choice.
void Game::apply_player_settings() {
  for (const VolumeSetting& v : kVolumeSettings)
    platform_.set_volume(v.kind, volume_from_setting(progress_.setting(v.setting)));
  // A player's own language when the build has it; else the default.
  std::optional<std::string> language = progress_.setting(kLanguageSetting);
  const auto& known = stage_.library().languages;
  // The source language needs no catalogue, so it passes without being looked up. A stored code
  // that this build lacks gives way to the default here and stays stored.
  bool usable = language && (*language == kSourceLanguage || known.count(*language));
  switch_language(usable ? *language : default_language_);
  const bool muted = progress_.setting(kMutedSetting) == "1";
  // The follower runs only on a real change, so applying the same settings twice does not call it
  // again.
  if (muted != platform_.muted()) {
    platform_.set_muted(muted);
    if (sound_toggled_) sound_toggled_();
  }
}

bool Game::set_language(std::string_view code) {
  const auto& known = stage_.library().languages;
  // Checked before anything changes: a refused code leaves the language shown and the stored
  // setting as they were.
  if (code != kSourceLanguage && !known.count(code)) return false;
  switch_language(code);
  progress_.set_setting(kLanguageSetting, std::string(code));
  return true;
}

bool Game::set_default_language(std::string_view code) {
  const auto& known = stage_.library().languages;
  if (code != kSourceLanguage && !known.count(code)) return false;
  default_language_ = std::string(code);
  // A player with a stored language keeps what is on view; the new default waits for a later
  // apply_player_settings().
  if (!progress_.setting(kLanguageSetting)) switch_language(code);
  return true;
}

void Game::switch_language(std::string_view code) {
  if (code == language_) return;
  language_ = std::string(code);
  auto it = stage_.library().languages.find(code);
  // The stage gets a pointer into the library's map, or null for a code without a catalogue such
  // as the source language, so the entry must stay in place while it is in use.
  stage_.set_catalogue(it == stage_.library().languages.end() ? nullptr : &it->second);
  platform_.set_voice_language(code);
  // Followers come last, when the catalogue and the voice language are already the new ones, so
  // texts they write through tr() come out in the new language.
  for (const auto& follow : language_followers_) follow();
}

// Looks the source language's own name up as a text in the other catalogue, where its translation
// is that language's name. Without a catalogue or a translation the code comes back in capitals:
// "en" gives "EN".
std::string Game::language_name(std::string_view code) const {
  if (code == kSourceLanguage) return std::string(kSourceLanguageName);
  auto it = stage_.library().languages.find(code);
  const std::string* name = it == stage_.library().languages.end()
                                ? nullptr
                                : it->second.find(kSourceLanguageName, kLanguageNameContext);
  if (name) return *name;
  std::string upper(code);  // a catalogue that does not name its language
  // The cast matters: toupper() is undefined for a negative char, which a byte above 127 can be.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string Game::tr(std::string_view text) const { return shell::tr(stage_.catalogue(), text); }

std::string Game::tr_in(std::string_view context, std::string_view text) const {
  return shell::tr_in(stage_.catalogue(), context, text);
}

std::string Game::tr_n(std::string_view text, std::string_view plural_text, long n) const {
  return shell::tr_n(stage_.catalogue(), text, plural_text, n);
}

void Game::toggle_sound() {
  platform_.set_muted(!platform_.muted());
  progress_.set_setting(kMutedSetting, platform_.muted() ? "1" : "0");
  if (sound_toggled_) sound_toggled_();
}

bool Game::choose_player(std::string_view player_id) {
  // An unknown player changes nothing, so the settings of the one playing stay in force.
  if (!progress_.choose(player_id)) return false;
  apply_player_settings();
  return true;
}

void Game::record_game(std::string_view snack, GameKind kind, Outcome outcome, GameRecord& record, int seconds_limit) {
  // Score and time left are doubles and lose their fraction here: 79.6 is recorded as 79. The
  // stars come back from the progress book, so record.stars is valid only after this call.
  record.stars = progress_.record({std::string(snack), kind, outcome, int(record.score), record.wrong_taps,
                                   int(record.timeleft), seconds_limit});
}

void Game::start() {
  stage_.start();
  stage_.settle();
}

// Once the game has ended nothing more happens, whatever still arrives.
void Game::frame_tick() {
  if (ended_) return;
  stage_.tick();
  hints_.tick();
  stage_.settle();
}

// Like the other handlers, drops the event once the game has ended, hands it to the part that owns
// it, and settles the stage after whatever the actions changed.
void Game::timer_tick(TimerId id) {
  if (ended_) return;
  timers_.tick(id);
  stage_.settle();
}

void Game::sound_completed(PlaybackId id) {
  if (ended_) return;
  sounds_.completed(id);
  stage_.settle();
}

void Game::pointer_press(double x, double y) {
  if (ended_) return;
  stage_.press(x, y);
  hints_.noticed();
  stage_.settle();
}

// Unlike press and release, a move does not call hints_.noticed(): moving the pointer alone does
// not count there.
void Game::pointer_move(double x, double y) {
  if (ended_) return;
  stage_.move(x, y);
  stage_.settle();
}

void Game::pointer_release(double x, double y) {
  if (ended_) return;
  stage_.release(x, y);
  hints_.noticed();
  stage_.settle();
}

void Game::key_press(Key key) {
  if (ended_) return;
  switch (key) {
    case Key::Tab: stage_.focus_next(); break;
    case Key::ShiftTab: stage_.focus_previous(); break;
    case Key::Return: stage_.activate_focused(); break;
    // On a screen that takes a name, a space is a letter (it comes as text).
    case Key::Space:
      if (!wants_text()) stage_.activate_focused();
      break;
    case Key::Backspace:
      if (const TextEntry* entry = text_entry(); entry && entry->erased) entry->erased();
      break;
    case Key::Escape:
      if (escape_) escape_();
      break;
    case Key::F11:
    case Key::M: break;  // the window's own keys
  }
  // Reached by every key, also those that did nothing above, such as F11, M or a space on a screen
  // that takes a name.
  hints_.noticed();
  stage_.settle();
}

// The entries are asked in the order they were registered. The pointer leads into text_entries_,
// so it must not be kept across another on_text().
const Game::TextEntry* Game::text_entry() const {
  for (const TextEntry& entry : text_entries_)
    if (entry.wanted && entry.wanted()) return &entry;
  return nullptr;
}

void Game::text_input(std::string_view text) {
  const TextEntry* entry = ended_ ? nullptr : text_entry();
  if (!entry || !entry->typed) return;
  entry->typed(text);
  stage_.settle();
}

bool Game::navigate(std::string_view scene, int n) {
  if (ended_) return false;
  bool ok = stage_.go_to_scene_screen(scene, n);
  stage_.settle();
  return ok;
}

void Game::end(int exit_code) {
  if (ended_) return;
  // Set before the platform is told, so events it delivers from then on are dropped and a second
  // end() never reaches it.
  ended_ = true;
  platform_.end(exit_code);
}

namespace {

constexpr std::string_view kGoTo = "go to ";

// The whole string must be a number: "12" gives 12, while "", "12a" and " 12" give nothing.
std::optional<int> number_in(std::string_view s) {
  int n = 0;
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (err != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Where an action made by go_to_screen() or go_to_scene_screen() goes, also
// behind stop_every_sound_then(): its id ends in "go to screen N" or
// "go to SCENE/N".
std::optional<int> target_of(const SceneTable& scenes, std::string_view id, std::string_view here) {
  // The last "go to " counts, which skips any prefix: "stop every sound, then go to menu/1" leaves
  // "menu/1", split at the slash into scene "menu" and screen 1. "go to screen 4" leaves "screen
  // 4", read in the scene shown.
  auto at = id.rfind(kGoTo);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = id.substr(at + kGoTo.size());
  if (rest.starts_with("screen ")) {
    auto n = number_in(rest.substr(7));
    return n ? scenes.global_number(here, *n) : std::nullopt;
  }
  auto slash = rest.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto n = number_in(rest.substr(slash + 1));
  return n ? scenes.global_number(rest.substr(0, slash), *n) : std::nullopt;
}

}  // namespace

// add() drops the screen shown, missing numbers and repeats, so a screen keeps the rank of its
// first mention and the order of the steps below is the order of likelihood.
std::vector<int> Game::screens_ahead() const {
  const ScreenAddress here = stage_.screen();
  const SceneTable& scenes = stage_.scenes();
  std::vector<int> out;
  auto add = [&](std::optional<int> global) {
    if (global && *global != here.global && std::find(out.begin(), out.end(), *global) == out.end())
      out.push_back(*global);
  };
  for (const Element* e : stage_.elements()) {
    bool shown = true;
    // An element counts as shown only when it and all its ancestors are visible, so a button
    // inside a hidden clip adds no screen.
    for (const Element* p = e; p && shown; p = p->parent()) shown = p->visible();
    if (!shown) continue;
    for (const Binding& b : e->bindings()) add(target_of(scenes, b.action.id, here.scene));
  }
  for (int step : {1, 2, -1}) add(scenes.global_number(here.scene, here.number + step));
  // Then the rest of the scene, and a snack's game list, where its lesson
  // and its kitchen go back to.
  if (const Scene* scene = scenes.find(here.scene))
    for (int n = 1; n <= scene->screens; ++n) add(scene->first_global + n - 1);
  std::string_view snack = here.scene;
  // "masak lumpia" becomes "lumpia", while a lesson's scene already bears the snack's name. Scenes
  // that match no snack add nothing.
  if (snack.starts_with("masak ")) snack.remove_prefix(6);
  if (const Snack* s = stage_.library().snack(snack)) add(scenes.global_number("game", s->game_list()));
  return out;
}

// Screen 3 of "masak lumpia" gives "baca_masak_lumpia_3" for the first speaker and
// "baca_masak_lumpia_3_2" for the second.
std::string Game::read_aloud_sound(std::string_view scene, int screen, int n) {
  std::string sound = "baca_";
  for (char c : scene) sound += c == ' ' ? '_' : c;
  sound += "_" + std::to_string(screen);
  if (n > 1) sound += "_" + std::to_string(n);
  return sound;
}

void Game::add_speakers(int global) {
  for (int n = 1; n <= kMostSpeakers; ++n) stage_.focus_after_the_rest(speaker_name(n));
  stage_.add_entry_script(global, [this] {
    const ScreenAddress here = stage_.screen();
    for (int n = 1; n <= kMostSpeakers; ++n) {
      Element* speaker = stage_.find_quiet(speaker_name(n));
      // Speakers must be numbered without gaps: the search ends at the first one missing, so a
      // "dengar3" without "dengar2" would stay unbound.
      if (!speaker) break;
      stage_.bind(speaker, Event::Click, {"dengar", [this, sound = read_aloud_sound(here.scene, here.number, n)] {
                                            read_aloud(sound);
                                          }});
    }
  });
}

// reading_ is 0 until the first read-aloud, and then there is nothing to stop.
void Game::read_aloud(const std::string& sound) {
  if (reading_) platform_.stop_sound(reading_);
  reading_ = platform_.play_sound(sound);
}

// target_of() parses this id to find where the action leads, so the wording here and there must
// change together. The same holds for the two actions below.
Action Game::go_to_screen(int n) {
  return {"go to screen " + std::to_string(n), [this, n] { stage_.go_to_screen(n); }};
}

Action Game::go_to_scene_screen(std::string scene, int n) {
  // Built before the capture below moves `scene` away.
  std::string id = "go to " + scene + "/" + std::to_string(n);
  return {id, [this, scene = std::move(scene), n] { stage_.go_to_scene_screen(scene, n); }};
}

Action Game::stop_every_sound_then(Action next) {
  // The next action's id stays at the end of the new one, where target_of() looks for it.
  return {"stop every sound, then " + next.id, [this, run = std::move(next.run)] {
            sounds_.stop_every_sound();
            run();
          }};
}

Action Game::stopping_sound_first_if(bool stop, Action next) {
  if (!stop) return next;
  return stop_every_sound_then(std::move(next));
}

}  // namespace shell
