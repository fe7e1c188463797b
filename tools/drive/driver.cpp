// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/drive/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/scripts.h"
#include "shell/number_text.h"
#include "shell/score.h"

namespace drive {

namespace {

// The set leaves out '\n', which LineReader has already removed, but takes '\r', so a script with
// CRLF line ends reads the same. Text of nothing but blanks comes back empty.
std::string trim(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The whole string must be the number: "12px" stops short of the end and is refused. from_chars
// also reads "inf" and "nan", which the isfinite test turns away.
bool parse_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// A value too large for long long sets ec and is refused, not wrapped; "1.5" fails because parsing
// stops at the point.
bool parse_int(const std::string& s, long long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// The length of the well-formed UTF-8 character at the start of s, or 0.
std::size_t utf8_length(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The first byte is read unchecked, so s must not be empty.
  unsigned char c = byte(0);
  if (c < 0x80) return 1;
  // The lead byte gives the length. 0xc0 and 0xc1 could only start overlong forms, bytes above
  // 0xf4 would pass U+10FFFF, and a continuation byte cannot come first, so these get 0.
  std::size_t len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
  if (len == 0 || s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i)
    if ((byte(i) & 0xc0) != 0x80) return 0;
  if ((c == 0xe0 && byte(1) < 0xa0) || (c == 0xed && byte(1) > 0x9f) || (c == 0xf0 && byte(1) < 0x90) ||
      (c == 0xf4 && byte(1) > 0x8f))
    return 0;  // overlong, surrogate or past U+10FFFF
  return len;
}

std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    // The backslash is escaped along with the quote, so that text ending in a backslash cannot
    // seem to escape the closing quote.
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// The keys `key NAME` knows, by the names SDL gives them.
std::optional<shell::Key> key_named(const std::string& name) {
  static const std::pair<const char*, shell::Key> keys[] = {
      {"Tab", shell::Key::Tab},       {"shift+Tab", shell::Key::ShiftTab}, {"Return", shell::Key::Return},
      {"space", shell::Key::Space},   {"Escape", shell::Key::Escape},      {"F11", shell::Key::F11},
      {"m", shell::Key::M},           {"Backspace", shell::Key::Backspace}};
  for (const auto& [n, k] : keys)
    if (name == n) return k;
  return std::nullopt;
}

}  // namespace

Driver::Driver(const shell::Library& library, ShotFn shot, shell::ProgressStore* store)
    : game_(library, platform_, store), shot_(std::move(shot)) {
  // The scripts go in before start(), so that they are in place when the game begins. platform_
  // and desk_ are declared before game_ and so outlive it.
  platform_.attach(game_);
  app::install_scripts(game_, desk_);
  game_.start();
}

void Driver::describe(const shell::Element& e, std::ostream& out) const {
  const shell::Stage& s = game_.stage();
  bool clip = e.kind() == shell::Kind::Clip;
  shell::Rect b = s.box(e);
  using shell::number_text;
  // Each element gives the same fields in the same order, with frame and playing 0 when it is not
  // a clip and text "" when it is not a text. The flags print as 0 or 1.
  out << e.name() << ' ' << shell::kind_name(e.kind()) << " visible=" << e.visible()
      << " frame=" << (clip ? e.frame() : 0) << " playing=" << (clip && e.playing())
      << " x=" << number_text(s.stage_x(e)) << " y=" << number_text(s.stage_y(e))
      << " box=" << number_text(b.l) << ',' << number_text(b.t) << ',' << number_text(b.r) << ','
      << number_text(b.b) << " text=" << quoted(e.kind() == shell::Kind::Text ? e.text() : "")
      << '\n';
}

// Bytes read past the newline stay in block_ between at_ and filled_ for the next call. With
// "a\nb" as the whole input, three calls give "a", then "b", then End.
LineReader::Got LineReader::next(Line& line, std::string& error) {
  line.text.clear();
  line.bytes = 0;
  bool any = false;
  for (;;) {
    // The block is refilled only once it is used up, so lines already read are answered before
    // another read can wait for input.
    if (at_ == filled_) {
      if (ended_) return any ? Got::Line : Got::End;
      const ssize_t n = ::read(fd_, block_, sizeof block_);
      // A signal that interrupts the read is no failure; the same read is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return error = std::strerror(errno), Got::Error;
      at_ = 0;
      filled_ = std::size_t(n);
      if (n == 0) {
        // at_ and filled_ are both 0 here, so the next turn reaches the ended_ test, which returns
        // a last line without '\n' or End.
        ended_ = true;
        continue;
      }
    }
    any = true;
    const char* start = block_ + at_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', filled_ - at_));
    const std::size_t length = newline ? std::size_t(newline - start) : filled_ - at_;
    // One byte over the bound is kept, and the min stops the unsigned subtraction from wrapping. A
    // 5000-byte line leaves 4097 bytes in text while line.bytes still counts 5000.
    const std::size_t room = kMaxLineBytes + 1 - std::min(line.text.size(), kMaxLineBytes + 1);
    line.text.append(start, std::min(length, room));
    line.bytes += length;
    at_ += length + (newline ? 1 : 0);
    if (newline) return Got::Line;
  }
}

bool Driver::run(const LineReader::Line& line, std::ostream& out) {
  // The test is on the counted length, since text was cut while reading.
  if (line.bytes > kMaxLineBytes) {
    out << error_line("line too long (" + std::to_string(line.bytes) + " bytes): " + line.text.substr(0, kErrorEcho))
        << '\n';
    return true;
  }
  return run(line.text, out);
}

bool Driver::run(const std::string& raw, std::ostream& out) {
  auto fail = [&](const std::string& message) { out << error_line(message) << '\n'; };
  // The other overload writes the refusal. It needs only the true length and the start that it
  // echoes, and it cannot call back here because the length is over the bound.
  if (raw.size() > kMaxLineBytes) return run(LineReader::Line{raw.substr(0, kErrorEcho), raw.size()}, out);
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return true;
  // With no blank in the line, find_first_of gives npos and the whole line is the command, leaving
  // rest empty.
  std::string cmd = line.substr(0, line.find_first_of(" \t"));
  std::string rest = trim(line.substr(cmd.size()));
  std::vector<std::string> args;
  {
    // args holds the words for commands with simple arguments; rest keeps the inner spaces for
    // those whose names may contain them.
    std::istringstream words(rest);
    for (std::string w; words >> w;) args.push_back(w);
  }
  shell::Stage& stage = game_.stage();
  auto element_centre = [&](const std::string& name, double& x, double& y) {
    // The point is the middle of the element's stage box: 100,50,300,150 gives 200,100. Nothing
    // here asks whether the element is visible or covered.
    const shell::Element* e = stage.find_quiet(name);
    if (!e) {
      fail("no element " + name);
      return false;
    }
    shell::Rect b = stage.box(*e);
    x = (b.l + b.r) / 2;
    y = (b.t + b.b) / 2;
    return true;
  };
  auto bad = [&](const char* usage) { fail(std::string("usage: ") + usage); };
  // X Y in stage units; the pointer may stray off the stage, but not by more
  // than a stage's width or height.
  auto point = [&](double& x, double& y, const char* usage) {
    if (args.size() != 2) return bad(usage), false;
    if (parse_number(args[0], x) && parse_number(args[1], y) && x >= kMinX && x <= kMaxX && y >= kMinY &&
        y <= kMaxY)
      return true;
    fail("expected X Y in " + cmd + ", X from " + shell::number_text(kMinX) + " to " +
         shell::number_text(kMaxX) + ", Y from " + shell::number_text(kMinY) + " to " +
         shell::number_text(kMaxY) + ": " + rest);
    return false;
  };
  auto no_args = [&](const char* usage) {
    if (args.empty()) return true;
    bad(usage);
    return false;
  };

  double x = 0, y = 0;
  if (cmd == "click") {
    if (args.size() != 1) bad("click NAME");
    else if (element_centre(args[0], x, y)) {
      // No virtual time passes between press and release; a held press needs press, wait and
      // release as separate commands.
      game_.pointer_press(x, y);
      game_.pointer_release(x, y);
    }
  } else if (cmd == "press") {
    bool ok = false;
    if (args.size() == 1) ok = element_centre(args[0], x, y);
    else if (args.size() == 2) ok = point(x, y, "press NAME | press X Y");
    else bad("press NAME | press X Y");
    if (ok) game_.pointer_press(x, y);
  } else if (cmd == "clickat") {
    if (point(x, y, "clickat X Y")) {
      game_.pointer_press(x, y);
      game_.pointer_release(x, y);
    }
  } else if (cmd == "move") {
    if (point(x, y, "move X Y")) game_.pointer_move(x, y);
  } else if (cmd == "release") {
    // The release happens where the stage last had the pointer, so a drag is press, move, release.
    if (no_args("release")) game_.pointer_release(stage.pointer_x(), stage.pointer_y());
  } else if (cmd == "wait" || cmd == "frames") {
    const bool wait = cmd == "wait";
    // For frames the limit is a day divided by the length of a frame, rounded down. As n is
    // checked against it first, n * kFrameMs can neither overflow nor exceed a day.
    const long long most = wait ? kMaxWaitMs : kMaxWaitMs / shell::kFrameMs;
    long long n = 0;
    if (args.size() != 1) bad(wait ? "wait MS" : "frames N");
    else if (!parse_int(args[0], n) || n < 0 || n > most)
      fail(cmd + " takes a whole number from 0 to " + std::to_string(most) + " (a day): " + args[0]);
    else platform_.advance(wait ? n : n * shell::kFrameMs);
  } else if (cmd == "screen") {
    if (no_args("screen")) {
      shell::ScreenAddress a = stage.screen();
      out << shell::to_string(a) << ' ' << a.global << '\n';
    }
  } else if (cmd == "get") {
    // e is also null when the count of arguments is wrong, so the usage test must come before the
    // one for a missing element.
    const shell::Element* e = args.size() == 1 ? stage.find_quiet(args[0]) : nullptr;
    if (args.size() != 1) bad("get NAME");
    else if (!e) fail("no element " + args[0]);
    else describe(*e, out);
  } else if (cmd == "list") {
    if (no_args("list")) {
      for (const shell::Element* e : stage.elements()) describe(*e, out);
      out << "end\n";
    }
  } else if (cmd == "sounds") {
    if (no_args("sounds")) {
      out << "sounds";
      // Each entry is the sound, "~" if it is a looping playback, and its age in virtual
      // milliseconds.
      for (const auto& s : platform_.sounding())
        out << ' ' << s.sound << (game_.is_loop_playback(s.id) ? "~" : "") << ':'
            << platform_.now() - s.started;
      out << '\n';
    }
  } else if (cmd == "goto") {
    // Scene names hold spaces ("masak bolu/2"): the address is the whole rest.
    auto slash = rest.find_last_of('/');
    long long n = 0;
    // The order matters: the range is checked before n is narrowed to int, and navigate runs only
    // for a number that passed. "masak bolu/2" gives the scene "masak bolu" and screen 2.
    bool ok = slash != std::string::npos && parse_int(rest.substr(slash + 1), n) &&
              n > 0 && n <= game_.stage().scenes().screen_count() && game_.navigate(rest.substr(0, slash), int(n));
    if (!ok) fail("no screen " + rest);
  } else if (cmd == "shot") {
    std::string error;
    // error stays empty when there is no shot function or it gave no reason, and the general
    // message then stands in.
    if (args.size() != 1) bad("shot FILE");
    else if (!shot_ || !shot_(stage, args[0], error)) fail(error.empty() ? "cannot shoot" : error);
  } else if (cmd == "key") {
    if (args.size() != 1) bad("key NAME");
    else if (auto k = key_named(args[0])) platform_.key(*k);
    else fail("unknown key " + args[0]);
  } else if (cmd == "player") {
    // Names hold spaces: the name is the whole rest of the line.
    shell::ProgressBook& book = game_.progress();
    if (rest.empty()) {
      fail("usage: player NAME");
    } else if (const shell::PlayerCard* known = book.find_by_name(rest)) {
      game_.choose_player(known->id);
    } else {
      const auto& pictures = shell::kPlayerPictures;
      // The count of players so far picks the picture, and the remainder starts the row again:
      // with 8 pictures, the ninth player would get the first.
      const char* picture = pictures[book.players().size() % std::size(pictures)].picture;
      shell::ProgressBook::Added added = book.add_player(rest, picture);
      if (!added.player) fail(added.error);
      else game_.choose_player(added.player->id);
    }
  } else if (cmd == "progress") {
    if (no_args("progress")) {
      // A best result reads score/stars, such as 70/2, and "-" means that none is recorded.
      auto best = [](const std::optional<shell::GameBest>& b) {
        return b ? std::to_string(b->score) + "/" + std::to_string(b->stars) : std::string("-");
      };
      for (const shell::Snack& snack : stage.library().snacks) {
        shell::SnackProgress p = game_.progress().snack(snack.name);
        out << snack.name << " quiz=" << best(p.quiz) << " cook=" << best(p.kitchen) << " plays=" << p.plays << '\n';
      }
      out << "end\n";
    }
  } else if (cmd == "set") {
    // The one playing's settings a grown-up sets in their corner.
    if (args.size() != 2 || args[0] != "relaxed" || (args[1] != "on" && args[1] != "off"))
      bad("set relaxed on|off");
    else game_.progress().set_setting(shell::kRelaxedSetting, args[1] == "on" ? "1" : "0");
  } else if (cmd == "lang") {
    if (args.size() != 1) {
      bad("lang CODE");
    } else if (!game_.set_language(args[0])) {
      // The refusal lists the codes that the game does have, parted by commas.
      std::string known;
      for (const std::string& code : game_.languages()) known += (known.empty() ? "" : ", ") + code;
      fail("no catalogue for language " + args[0] + " (this build has " + known + ")");
    }
  } else if (cmd == "quit") {
    // quit with arguments is refused with its usage, and the driver goes on.
    if (no_args("quit")) return false;
  } else {
    fail("unknown command " + line);
  }
  // Any command that gets this far may have ended the game, so the exit code is looked at after
  // its answer is written, and "exit CODE" comes last.
  if (auto code = platform_.exit_code()) {
    out << "exit " << *code << '\n';
    return false;
  }
  return true;
}

// The limit counts characters and not bytes, so the cut never splits a UTF-8 character or an
// escape. The "error: " prefix is not counted.
std::string error_line(std::string_view message) {
  std::string line = "error: ";
  std::size_t shown = 0;  // characters of the message, escapes counting as one
  std::size_t i = 0;
  static const char* hex = "0123456789abcdef";
  auto escape = [&](unsigned char c) {
    switch (c) {
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      // Doubling the backslash keeps a typed \n apart from an escaped newline.
      case '\\': line += "\\\\"; break;
      // The two hex digits are the high and low halves of the byte: 0x1b gives 1 and b.
      default: line += "\\x", line += hex[c >> 4], line += hex[c & 15];
    }
  };
  while (i < message.size()) {
    // The test comes before the next character is taken, so a message of exactly 200 characters is
    // shown whole, without the dots.
    if (shown == kErrorEcho) {
      line += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(message[i]);
    std::size_t len = utf8_length(message.substr(i));
    if (len == 0 || (len == 1 && (c < 0x20 || c == 0x7f || c == '\\'))) {
      // Only one byte is passed over, so after a malformed byte the next one is tried as the start
      // of a character.
      escape(c);
      ++i;
    } else if (len == 2 && c == 0xc2 && static_cast<unsigned char>(message[i + 1]) < 0xa0) {
      // U+0085, for example, is the bytes c2 85 and becomes \xc2\x85, which still counts as one
      // character.
      escape(c), escape(static_cast<unsigned char>(message[i + 1]));  // C1 control characters
      i += 2;
    } else {
      line.append(message.substr(i, len));
      i += len;
    }
    ++shown;
  }
  return line;
}

}  // namespace drive
