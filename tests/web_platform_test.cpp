// SPDX-License-Identifier: GPL-3.0-or-later
// The browser platform's rules, with the page played by C++: the first tap
// opens the sound and does nothing else, halted playbacks never end, a tab
// that was hidden catches up, pointers land through the letterbox at any
// canvas size and pixel ratio, and a frame is drawn only when something
// changed and every picture is there.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/scripts.h"
#include "artwork/loader.h"
#include "platform/web/number_format.h"
#include "platform/web/web_platform.h"
#include "shell/game.h"
#include "shell/number_text.h"

namespace {

using platform::WebPlatform;
using Kind = WebPlatform::PointerKind;

const shell::Library& artwork() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
}

class FakePage : public platform::Page {
 public:
  double clock = 1000;  // the page's clock does not start at 0
  bool can_sound = true;
  std::set<std::string> missing;  // pictures not yet rasterised
  std::vector<std::string> plays;
  int opened = 0, stops = 0, frames = 0, pictures_drawn = 0, texts_drawn = 0;
  bool muted = false;
  int rings = 0;
  bool hand = false;
  std::optional<int> exit_code;
  platform::Letterbox last_frame;

  double now_ms() override { return clock; }
  bool play(shell::PlaybackId, std::string_view sound) override {
    plays.emplace_back(sound);
    return can_sound;
  }
  void stop_all() override { ++stops; }
  void stop(shell::PlaybackId id) override { stopped.push_back(id); }
  std::vector<shell::PlaybackId> stopped;
  void open_sound() override { ++opened; }
  void set_muted(bool m) override { muted = m; }
  void set_volume(shell::SoundKind kind, int percent) override { volumes[kind] = percent; }
  std::map<shell::SoundKind, int> volumes;
  void set_voice_language(std::string_view code) override { voices.emplace_back(code); }
  std::vector<std::string> voices;
  bool picture_ready(const std::string& file, int, int) override { return !missing.count(file); }
  std::set<bool> fonts_missing;  // bold or not: the fonts still loading
  bool text_ready(const std::string&, const shell::TextStyle& style) override { return !fonts_missing.count(style.bold); }
  void begin_frame(const platform::Letterbox& b) override { last_frame = b, ++frames; }
  void picture(const std::string& file, int, int, double, double, double, double, const platform::Look&, double,
               bool) override {
    EXPECT_FALSE(missing.count(file)) << file << " drawn before it was ready";
    ++pictures_drawn;
  }
  bool text_size(const std::string& s, const shell::TextStyle& style, int px, int, int& w, int& h) override {
    EXPECT_FALSE(fonts_missing.count(style.bold)) << s << " measured before its font was there";
    w = int(s.size()) * px / 2, h = px;
    return true;
  }
  void text(const std::string& s, const shell::TextStyle& style, int, int, double, double, double, double,
            const platform::Look&) override {
    EXPECT_FALSE(fonts_missing.count(style.bold)) << s << " drawn before its font was there";
    ++texts_drawn;
    (style.bold ? bold_texts : plain_texts) += 1;
  }
  int bold_texts = 0, plain_texts = 0;
  void ring(double, double, double, double, double, double, platform::Painter::Colour) override { ++rings; }
  void end_frame() override {}
  void set_hand_cursor(bool h) override { hand = h; }
  void ended(int code) override { exit_code = code; }
};

// The game in a page of the given canvas size, on the title screen.
struct Web {
  explicit Web(int w = 1280, int h = 720, std::map<std::string, long long, std::less<>> ms = {{"opening", 5000}})
      : platform(page, std::move(ms), false), game(artwork(), platform) {
    platform.resized(w, h);
    platform.attach(game);
    app::install_scripts(game);
    game.start();
  }
  // A stage point in canvas pixels, through the letterbox.
  std::pair<double, double> canvas_at(double x, double y) const {
    const platform::Letterbox& b = platform.letterbox();
    return {b.ox + x * b.scale, b.oy + y * b.scale};
  }
  std::pair<double, double> centre(const std::string& name) {
    const shell::Element* e = game.stage().find_quiet(name);
    EXPECT_TRUE(e) << name;
    if (!e) return {0, 0};
    shell::Rect r = game.stage().box(*e);
    return canvas_at((r.l + r.r) / 2, (r.t + r.b) / 2);
  }
  void tap(const std::string& name, Kind kind = Kind::Mouse) {
    auto [x, y] = centre(name);
    platform.pointer_down(kind, x, y);
    platform.pointer_up(kind, x, y);
  }
  void wait(double ms) {
    page.clock += ms;
    platform.pump();
  }
  std::string screen() const { return shell::to_string(game.stage().screen()); }
  bool shown(const std::string& name) const { return game.stage().is_shown(game.stage().find_quiet(name)); }

  FakePage page;
  WebPlatform platform;
  shell::Game game;
};

TEST(WebPlatform, TheFirstTapOpensTheSoundAndDoesNothingElse) {
  Web web;
  web.wait(500);
  EXPECT_TRUE(web.page.plays.empty()) << "no sound before the first tap";
  ASSERT_FALSE(web.platform.sound_open());
  // The first tap lands on the exit button, and still only opens the sound.
  web.tap("btn_keluar");
  EXPECT_EQ(web.page.opened, 1);
  EXPECT_EQ(web.page.plays, std::vector<std::string>{"opening"});
  EXPECT_EQ(web.screen(), "menu/1");
  EXPECT_FALSE(web.shown("kotak"));
  // The same tap again is a tap.
  web.tap("btn_keluar");
  EXPECT_TRUE(web.shown("kotak"));
  EXPECT_EQ(web.page.opened, 1);
  EXPECT_EQ(web.page.plays.size(), 1u);
}

TEST(WebPlatform, APlayersVolumesReachThePage) {
  Web web;
  shell::ProgressBook& book = web.game.progress();
  book.set_setting("volume_music", "40");
  book.set_setting("volume_effects", "0");
  ASSERT_TRUE(book.add_player("Ani", "pemain_ikan").player);
  web.game.choose_player(book.find_by_name(shell::kPlayerPictures[0].name)->id);
  EXPECT_EQ(web.page.volumes[shell::SoundKind::Music], 40);
  EXPECT_EQ(web.page.volumes[shell::SoundKind::Effects], 0);
  web.game.choose_player(book.find_by_name("Ani")->id);
  EXPECT_EQ(web.page.volumes[shell::SoundKind::Music], 100) << "Ani's own volumes";
}

TEST(WebPlatform, TheOpeningTapsDragIsNoDragEither) {
  Web web;
  auto [x, y] = web.centre("pilihgame");
  web.platform.pointer_down(Kind::Touch, x, y);
  web.platform.pointer_move(Kind::Touch, x + 5, y);
  EXPECT_EQ(web.game.stage().hover_target(), nullptr);
  web.platform.pointer_up(Kind::Touch, x + 5, y);
  EXPECT_EQ(web.screen(), "menu/1");
  web.tap("pilihgame", Kind::Touch);
  EXPECT_EQ(web.screen(), "menu/3");
}

// The title's sound switch silences the page, and the title music still
// loops on: its playbacks run their course unheard.
TEST(WebPlatform, TheSoundSwitchSilencesThePageAndTheMusicGoesOn) {
  Web web;
  web.tap("btn_keluar");  // opens the sound
  web.tap("suara_nyala");
  EXPECT_TRUE(web.page.muted);
  EXPECT_TRUE(web.platform.muted());
  EXPECT_TRUE(web.shown("suara_mati"));
  web.platform.sound_ended(1);
  EXPECT_EQ(web.page.plays.size(), 2u) << "the loop starts again, silent";
  web.tap("suara_mati");
  EXPECT_FALSE(web.page.muted);
}

// The keyboard plays as on the desktop: the first key only lets the page
// sound, then Tab moves a focus ring that the page draws, Return presses and
// M silences; a wrong tap's cross is drawn over the item.
TEST(WebPlatform, KeysPlayAsOnTheDesktopAndTheFocusRingIsDrawn) {
  Web web;
  web.platform.key(shell::Key::Tab);
  EXPECT_EQ(web.page.opened, 1);
  EXPECT_EQ(web.game.stage().focused(), nullptr) << "the first key only opens the sound";
  web.platform.key(shell::Key::Tab);
  ASSERT_NE(web.game.stage().focused(), nullptr);
  int rings = web.page.rings;
  web.platform.draw_if_changed();
  EXPECT_GT(web.page.rings, rings);
  web.platform.key(shell::Key::M);
  EXPECT_TRUE(web.page.muted);
  auto focused = [&] { return web.game.stage().focused() ? web.game.stage().focused()->name() : ""; };
  for (int tabs = 0; tabs < 10 && focused() != "pilihgame"; ++tabs) web.platform.key(shell::Key::Tab);
  ASSERT_EQ(focused(), "pilihgame");
  web.platform.key(shell::Key::Return);
  EXPECT_EQ(web.screen(), "menu/3");
}

// A playback ends when the page says so, unless it was stopped first: a
// stopped loop's end would start it once more.
TEST(WebPlatform, StoppedPlaybacksNeverEnd) {
  struct Case {
    const char* what;
    bool stop_first;
    bool ended_twice;
    size_t plays_after;
  };
  for (const Case& c : std::vector<Case>{{"ended", false, false, 2},
                                         {"stopped, then its end arrives", true, false, 1},
                                         {"one end reported twice", false, true, 2}}) {
    SCOPED_TRACE(c.what);
    Web web;
    web.tap("btn_keluar");  // opens the sound: the title music, playback 1
    ASSERT_EQ(web.page.plays.size(), 1u);
    if (c.stop_first) web.game.sounds().stop_every_sound();
    web.platform.sound_ended(1);
    if (c.ended_twice) web.platform.sound_ended(1);
    EXPECT_EQ(web.page.plays.size(), c.plays_after);
  }
}

// One playback stopped: the page stops that one, and an end of it that
// arrives afterwards is dropped; the title music loops on.
TEST(WebPlatform, OneStoppedPlaybackNeverEndsAndTheOthersPlayOn) {
  Web web;
  web.tap("btn_keluar");  // opens the sound: the title music, playback 1
  ASSERT_EQ(web.page.plays.size(), 1u);
  const shell::PlaybackId read = web.platform.play_sound("baca_lumpia_1");
  web.platform.stop_sound(read);
  EXPECT_EQ(web.page.stopped, std::vector<shell::PlaybackId>{read});
  EXPECT_EQ(web.page.stops, 0) << "no other sound stopped";
  web.platform.sound_ended(read);
  EXPECT_EQ(web.page.plays.size(), 2u) << "nothing follows a stopped playback";
  web.platform.sound_ended(1);
  EXPECT_EQ(web.page.plays.size(), 3u) << "the title music loops on";
}

TEST(WebPlatform, APageThatCannotSoundEndsEachPlaybackAfterItsLength) {
  Web web(1280, 720, {{"opening", 3000}});
  web.page.can_sound = false;
  web.tap("btn_keluar");
  ASSERT_EQ(web.page.plays.size(), 1u);
  web.wait(2990);
  EXPECT_EQ(web.page.plays.size(), 1u);
  web.wait(20);
  EXPECT_EQ(web.page.plays.size(), 2u) << "the title music loops on its real length";
  EXPECT_EQ(web.platform.sounding().size(), 1u);
}

// The page is told the voices' language (once per change), and a playback
// it cannot sound lasts as long as the recording of the language it started
// in: "CODE/NAME" where the pack has one, else the Indonesian one.
TEST(WebPlatform, AnUnheardVoiceLastsAsLongAsItsLanguagesRecording) {
  Web web(1280, 720, {{"opening", 3000}, {"en/opening", 5000}});
  web.page.can_sound = false;
  // The title tune that sounds ends `ms` after it started, and loops.
  auto ends_after = [&web](long long ms) {
    ASSERT_EQ(web.platform.sounding().size(), 1u);
    const std::size_t plays = web.page.plays.size();
    web.wait(double(web.platform.sounding().front().started + ms - 10 - web.platform.now()));
    EXPECT_EQ(web.page.plays.size(), plays) << "ended before " << ms << " ms";
    web.wait(20);
    EXPECT_EQ(web.page.plays.size(), plays + 1) << "not ended after " << ms << " ms";
  };
  web.platform.set_voice_language("en");
  web.platform.set_voice_language("en");
  EXPECT_EQ(web.page.voices, std::vector<std::string>{"en"});
  web.tap("btn_keluar");
  ASSERT_EQ(web.page.plays.size(), 1u);
  ends_after(5000);  // not the Indonesian recording's 3000 ms
  EXPECT_EQ(web.page.plays.back(), "opening") << "the page is asked for the sound by its own name";
  web.platform.set_voice_language("id");
  EXPECT_EQ(web.page.voices, (std::vector<std::string>{"en", "id"}));
  ends_after(5000);  // started in English, it keeps its length
  ends_after(3000);  // in Indonesian again
  web.platform.set_voice_language("xx");  // no recording in the pack: the Indonesian one's length
  ends_after(3000);
  ends_after(3000);
}

// A hidden tab's timers come late: every countdown tick is still delivered,
// in one go, and the game goes on from the page's clock.
TEST(WebPlatform, AHiddenTabCatchesUpItsCountdown) {
  for (int hidden_ms : {900, 5000, 20000}) {
    SCOPED_TRACE(hidden_ms);
    Web web;
    web.tap("btn_keluar");
    ASSERT_TRUE(web.game.navigate("lumpia", 3));
    const shell::Element* timer = web.game.stage().find_quiet("timerbox1");
    ASSERT_TRUE(timer);
    ASSERT_EQ(timer->text(), "50");
    const long long before = web.platform.now();
    web.wait(hidden_ms);
    EXPECT_EQ(timer->text(), std::to_string(50 - hidden_ms / 1000));
    EXPECT_EQ(web.platform.now(), before + hidden_ms);
    // The next frame tick is due within one frame, not a backlog of them.
    EXPECT_LE(web.platform.pump(), shell::kFrameMs);
  }
}

// Canvas pixels land on the stage through the letterbox, whatever the
// page's shape and pixel ratio.
TEST(WebPlatform, PointersLandThroughTheLetterbox) {
  struct Case {
    int w, h;
    double scale, ox, oy;
  };
  for (const Case& c : std::vector<Case>{{1280, 720, 1, 0, 0},
                                         {2560, 1440, 2, 0, 0},        // a pixel ratio of 2
                                         {2560, 1080, 1.5, 320, 0},    // bars left and right
                                         {800, 1000, 0.625, 0, 275},   // a tall phone: bars above and below
                                         {1001, 563, 563.0 / 720, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Web web(c.w, c.h);
    EXPECT_DOUBLE_EQ(web.platform.letterbox().scale, c.scale);
    EXPECT_DOUBLE_EQ(web.platform.letterbox().ox, c.ox);
    EXPECT_DOUBLE_EQ(web.platform.letterbox().oy, std::floor(c.oy));
    web.tap("btn_keluar");  // opens the sound
    // Just outside the games button's box, then just inside it.
    const shell::Rect r = web.game.stage().box(*web.game.stage().find_quiet("pilihgame"));
    auto [ox, oy] = web.canvas_at(r.l - 2, (r.t + r.b) / 2);
    web.platform.pointer_move(Kind::Mouse, ox, oy);
    EXPECT_FALSE(web.page.hand);
    auto [ix, iy] = web.canvas_at(r.l + 2, (r.t + r.b) / 2);
    web.platform.pointer_move(Kind::Mouse, ix, iy);
    EXPECT_TRUE(web.page.hand) << "the hand over a control";
    web.platform.pointer_down(Kind::Mouse, ix, iy);
    web.platform.pointer_up(Kind::Mouse, ix, iy);
    EXPECT_EQ(web.screen(), "menu/3");
  }
}

TEST(WebPlatform, ALiftedFingerLeavesNothingLitAndTheMouseStays) {
  for (Kind kind : {Kind::Mouse, Kind::Touch}) {
    SCOPED_TRACE(kind == Kind::Mouse ? "mouse" : "touch");
    Web web;
    web.tap("pilihgame");  // opens the sound
    // Pressed on a control and released off it: no click, and nothing lit
    // under a lifted finger.
    auto [x, y] = web.centre("pilihgame");
    web.platform.pointer_move(kind, x, y);
    EXPECT_TRUE(web.page.hand);
    web.platform.pointer_down(kind, x, y);
    web.platform.pointer_up(kind, x, y - 300);
    EXPECT_EQ(web.screen(), "menu/1");
    // Released on it: a click, then the games screen's back button under
    // the mouse stays lit; under a finger nothing is.
    web.platform.pointer_move(kind, x, y);
    web.tap("pilihgame", kind);
    ASSERT_EQ(web.screen(), "menu/3");
    auto [bx, by] = web.centre("backk");
    web.platform.pointer_move(kind, bx, by);
    web.platform.pointer_down(kind, bx, by);
    web.platform.pointer_up(kind, bx + 1000, by + 1000);
    web.platform.pointer_move(kind, bx, by);
    EXPECT_TRUE(web.page.hand);
    web.platform.pointer_down(kind, bx, by);
    web.platform.pointer_up(kind, bx, by);
    EXPECT_EQ(web.screen(), "menu/1");
    // Pressed on one category, released on the next: no click; the mouse
    // rests on a control, a lifted finger leaves nothing lit.
    web.tap("pilihgame", kind);
    ASSERT_EQ(web.screen(), "menu/3");
    auto [tx, ty] = web.centre("tepung2");
    auto [rx, ry] = web.centre("beras2");
    web.platform.pointer_down(kind, tx, ty);
    web.platform.pointer_move(kind, rx, ry);
    web.platform.pointer_up(kind, rx, ry);
    EXPECT_EQ(web.screen(), "menu/3");
    EXPECT_EQ(web.page.hand, kind == Kind::Mouse);
    EXPECT_EQ(web.game.stage().hover_target() != nullptr, kind == Kind::Mouse);
  }
}

TEST(WebPlatform, DrawsOnlyWhenSomethingChangedAndEveryPictureIsThere) {
  Web web;
  const std::string sky = [&] {
    for (const auto& c : web.game.stage().root().children())
      if (c->kind() == shell::Kind::Picture && c->visible())
        return web.game.stage().library().picture(c->placement().ref)->file;
    return std::string();
  }();
  ASSERT_FALSE(sky.empty());
  web.page.missing = {sky};
  EXPECT_FALSE(web.platform.draw_if_changed());
  EXPECT_EQ(web.page.frames, 0);
  EXPECT_FALSE(web.platform.wants_draw()) << "no asking again until the picture arrives";
  web.page.missing.clear();
  web.platform.pictures_arrived();
  EXPECT_TRUE(web.platform.draw_if_changed());
  EXPECT_EQ(web.page.frames, 1);
  EXPECT_GT(web.page.pictures_drawn, 5);
  EXPECT_GT(web.page.texts_drawn, 0);
  // At rest: frames tick, nothing changes, nothing is drawn.
  web.wait(400);
  EXPECT_FALSE(web.platform.draw_if_changed());
  // The pointer over a button lights it: one frame.
  web.tap("btn_keluar");
  auto [x, y] = web.centre("pilihgame");
  web.platform.pointer_move(Kind::Mouse, x, y);
  EXPECT_TRUE(web.platform.draw_if_changed());
  EXPECT_FALSE(web.platform.draw_if_changed());
  // A new canvas size: drawn again, at the new scale.
  web.platform.resized(640, 360);
  EXPECT_TRUE(web.platform.draw_if_changed());
  EXPECT_DOUBLE_EQ(web.page.last_frame.scale, 0.5);
}

// The title's texts are bold: the title waits for the bold font alone, and
// a screen with plain texts waits for the plain font too.
TEST(WebPlatform, AFrameWaitsForTheFontsOfItsTexts) {
  Web web;
  web.page.fonts_missing = {true, false};
  EXPECT_FALSE(web.platform.draw_if_changed());
  EXPECT_FALSE(web.platform.wants_draw()) << "no asking again until the font arrives";
  web.page.fonts_missing = {false};
  web.platform.pictures_arrived();
  ASSERT_TRUE(web.platform.draw_if_changed()) << "the title has plain texts after all";
  EXPECT_GT(web.page.bold_texts, 0);
  EXPECT_EQ(web.page.plain_texts, 0);
  // The about screen has plain texts: it waits until the plain font is there.
  web.tap("pilihgame");  // opens the sound
  web.tap("bt_tentang");
  web.wait(100);
  ASSERT_EQ(web.screen(), "menu/2");
  EXPECT_FALSE(web.platform.draw_if_changed());
  web.page.fonts_missing.clear();
  web.platform.pictures_arrived();
  EXPECT_TRUE(web.platform.draw_if_changed());
  EXPECT_GT(web.page.plain_texts, 0);
}

TEST(WebPlatform, LeavingThroughTheDialogEndsThePage) {
  Web web;
  web.tap("btn_keluar");
  web.tap("btn_keluar");
  web.tap("ya");
  EXPECT_EQ(web.page.exit_code, 0);
  EXPECT_GE(web.page.stops, 1);
  EXPECT_FALSE(web.platform.wants_draw());
  const size_t plays = web.page.plays.size();
  web.wait(10000);
  EXPECT_EQ(web.page.plays.size(), plays) << "nothing runs after the end";
}

// The browser build writes numbers itself; they read as the desktop's.
TEST(WebNumbers, WrittenAsTheDesktopWritesThem) {
  for (double v : {0.0, -0.0, 1.0, -5.0, 10.0, 180.0, 1280.0, 0.5, 640.5, -12.25, 1.0 / 3, 2.0 / 3 * 100, 0.1,
                   123456789.0, 1e-7, 3.0e21, 1e300, -1e-300})
    EXPECT_EQ(platform::shortest_number_text(v), shell::number_text(v)) << v;
}

}  // namespace
