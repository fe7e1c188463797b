#include "tools/drive/driver.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/scripts.h"
#include "platform/renderer.h"
#include "shell/number_text.h"

namespace drive {

namespace {

std::string trim(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool parse_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

bool parse_int(const std::string& s, long long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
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
      {"m", shell::Key::M}};
  for (const auto& [n, k] : keys)
    if (name == n) return k;
  return std::nullopt;
}

}  // namespace

Driver::Driver(const shell::Library& library, ShotFn shot)
    : game_(library, platform_), shot_(std::move(shot)) {
  platform_.attach(game_);
  app::install_scripts(game_);
  game_.start();
}

Driver::ShotFn Driver::default_shot() {
  return [](const shell::Stage& stage, const std::string& file, std::string& error) {
    return platform::save_shot(stage, file, error);
  };
}

void Driver::describe(const shell::Element& e, std::ostream& out) const {
  const shell::Stage& s = game_.stage();
  bool clip = e.kind() == shell::Kind::Clip;
  shell::Rect b = s.box(e);
  using shell::number_text;
  out << e.name() << ' ' << shell::kind_name(e.kind()) << " visible=" << e.visible()
      << " frame=" << (clip ? e.frame() : 0) << " playing=" << (clip && e.playing())
      << " x=" << number_text(s.stage_x(e)) << " y=" << number_text(s.stage_y(e))
      << " box=" << number_text(b.l) << ',' << number_text(b.t) << ',' << number_text(b.r) << ','
      << number_text(b.b) << " text=" << quoted(e.kind() == shell::Kind::Text ? e.text() : "")
      << '\n';
}

bool Driver::run(const std::string& raw, std::ostream& out) {
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return true;
  std::string cmd = line.substr(0, line.find_first_of(" \t"));
  std::string rest = trim(line.substr(cmd.size()));
  std::vector<std::string> args;
  {
    std::istringstream words(rest);
    for (std::string w; words >> w;) args.push_back(w);
  }
  shell::Stage& stage = game_.stage();
  auto element_centre = [&](const std::string& name, double& x, double& y) {
    const shell::Element* e = stage.find_quiet(name);
    if (!e) {
      out << "error: no element " << name << '\n';
      return false;
    }
    shell::Rect b = stage.box(*e);
    x = (b.l + b.r) / 2;
    y = (b.t + b.b) / 2;
    return true;
  };
  auto point = [&](double& x, double& y) {
    if (args.size() == 2 && parse_number(args[0], x) && parse_number(args[1], y)) return true;
    out << "error: expected X Y in " << cmd << '\n';
    return false;
  };
  auto bad = [&](const char* usage) { out << "error: usage: " << usage << '\n'; };

  double x = 0, y = 0;
  if (cmd == "click" || cmd == "press") {
    bool ok = false;
    if (args.size() == 1) ok = element_centre(args[0], x, y);
    else if (args.size() == 2 && cmd == "press") ok = point(x, y);
    else bad(cmd == "click" ? "click NAME" : "press NAME | press X Y");
    if (ok) {
      game_.pointer_press(x, y);
      if (cmd == "click") game_.pointer_release(x, y);
    }
  } else if (cmd == "clickat") {
    if (point(x, y)) {
      game_.pointer_press(x, y);
      game_.pointer_release(x, y);
    }
  } else if (cmd == "move") {
    if (point(x, y)) game_.pointer_move(x, y);
  } else if (cmd == "release") {
    if (!args.empty()) bad("release");
    else game_.pointer_release(stage.pointer_x(), stage.pointer_y());
  } else if (cmd == "wait" || cmd == "frames") {
    long long n = 0;
    if (args.size() != 1 || !parse_int(args[0], n) || n < 0) bad(cmd == "wait" ? "wait MS" : "frames N");
    else platform_.advance(cmd == "wait" ? n : n * shell::kFrameMs);
  } else if (cmd == "screen") {
    shell::ScreenAddress a = stage.screen();
    out << shell::to_string(a) << ' ' << a.global << '\n';
  } else if (cmd == "get") {
    const shell::Element* e = args.size() == 1 ? stage.find_quiet(args[0]) : nullptr;
    if (args.size() != 1) bad("get NAME");
    else if (!e) out << "error: no element " << args[0] << '\n';
    else describe(*e, out);
  } else if (cmd == "list") {
    for (const shell::Element* e : stage.elements()) describe(*e, out);
    out << "end\n";
  } else if (cmd == "sounds") {
    out << "sounds";
    for (const auto& s : platform_.sounding())
      out << ' ' << s.sound << (game_.is_loop_playback(s.id) ? "~" : "") << ':'
          << platform_.now() - s.started;
    out << '\n';
  } else if (cmd == "goto") {
    auto slash = rest.find_last_of('/');
    long long n = 0;
    bool ok = slash != std::string::npos && parse_int(rest.substr(slash + 1), n) &&
              n > 0 && n <= shell::kScreenCount && game_.navigate(rest.substr(0, slash), int(n));
    if (!ok) out << "error: no screen " << rest << '\n';
  } else if (cmd == "shot") {
    std::string error;
    if (rest.empty()) bad("shot FILE");
    else if (!shot_ || !shot_(stage, rest, error)) out << "error: " << (error.empty() ? "cannot shoot" : error) << '\n';
  } else if (cmd == "key") {
    if (args.size() != 1) bad("key NAME");
    else if (auto k = key_named(args[0])) platform_.key(*k);
    else out << "error: unknown key " << args[0] << '\n';
  } else if (cmd == "quit") {
    return false;
  } else {
    out << "error: unknown command " << line << '\n';
  }
  if (auto code = platform_.exit_code()) {
    out << "exit " << *code << '\n';
    return false;
  }
  return true;
}

}  // namespace drive
