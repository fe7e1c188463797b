// SPDX-License-Identifier: GPL-3.0-or-later
// Coverage-guided random play: the input is a sequence of events played from
// the title on the headless platform, and after every event the invariants
// of tests/fuzz/invariants.h must hold. Events, one opcode byte each (its
// value modulo 8) and then its operands:
//   0 C         click the C-th shown control with a binding (C modulo their number)
//   1 C DX DY   press inside that control's box, DX, DY of 255 across it
//   2 XX YY     press at a stage position (16-bit little-endian each)
//   3 XX YY     move the pointer to a stage position
//   4 C DX DY   move the pointer inside a control's box
//   5           release where the pointer is
//   6 W         wait: W < 200 is W frames' time, then (W - 199) * 2 s
//   7 N         N modulo 32 plus one frame ticks
// Positions are XX modulo 1400 less 60 and YY modulo 840 less 60, a little
// off the stage on every side. tests/fuzz/seed-from-drive writes the driver
// scripts in this form for the first corpus.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "artwork/loader.h"
#include "tests/fuzz/invariants.h"

namespace {

const shell::Library& library() {
  static const shell::Library lib = artwork::load_embedded();
  return lib;
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool empty() const { return at >= size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  unsigned word() {
    unsigned lo = byte();
    return lo | unsigned(byte()) << 8;
  }
};

// Shown elements that a press or a click would act on, bottom to top.
std::vector<const shell::Element*> bound_controls(const shell::Stage& s) {
  std::vector<const shell::Element*> out;
  for (const shell::Element* e : s.elements())
    if (reliability::on_view(*e) && !e->bindings().empty()) out.push_back(e);
  return out;
}

bool in_control(const shell::Stage& s, Input& in, double& x, double& y, bool centre) {
  auto controls = bound_controls(s);
  std::uint8_t pick = in.byte();
  double fx = centre ? 0.5 : in.byte() / 255.0, fy = centre ? 0.5 : in.byte() / 255.0;
  if (controls.empty()) return false;
  shell::Rect b = s.box(*controls[pick % controls.size()]);
  x = b.l + (b.r - b.l) * fx;
  y = b.t + (b.b - b.t) * fy;
  return true;
}

[[noreturn]] void fail(drive::Driver& d, std::size_t event, const std::string& what) {
  std::fprintf(stderr, "invariant broken after event %zu on %s: %s\n", event,
               shell::to_string(d.game().stage().screen()).c_str(), what.c_str());
  std::abort();
}

std::size_t events_played = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] { std::fprintf(stderr, "dapur-fuzz: %zu events played\n", events_played); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drive::Driver d(library(), nullptr);
  shell::Game& game = d.game();
  platform::HeadlessPlatform& clock = d.platform();
  Input in{data, size};
  std::size_t event = 0;
  auto check = [&] {
    if (std::string b = reliability::broken(d); !b.empty()) fail(d, event, b);
  };
  check();
  while (!in.empty() && !d.exit_code()) {
    ++event;
    ++events_played;
    const shell::Stage& s = game.stage();
    double x = 0, y = 0;
    const unsigned op = in.byte() % 8;
    switch (op) {
      case 0:
        if (in_control(s, in, x, y, true)) {
          game.pointer_press(x, y);
          check();
          game.pointer_release(x, y);
        }
        break;
      case 1:
        if (in_control(s, in, x, y, false)) game.pointer_press(x, y);
        break;
      case 2:
      case 3: {
        x = double(in.word() % 1400) - 60;
        y = double(in.word() % 840) - 60;
        if (op == 2) game.pointer_press(x, y);
        else game.pointer_move(x, y);
        break;
      }
      case 4:
        if (in_control(s, in, x, y, false)) game.pointer_move(x, y);
        break;
      case 5: game.pointer_release(s.pointer_x(), s.pointer_y()); break;
      case 6: {
        unsigned w = in.byte();
        long long ms = w < 200 ? w * shell::kFrameMs : (w - 199) * 2000LL;
        // Rest in two equal halves: what the engine keeps must not grow
        // from the first half's end to the second's on the same screen.
        int screen = s.screen().global;
        clock.advance(ms / 2);
        check();
        reliability::Records half = reliability::records(d);
        int screen_half = s.screen().global;
        clock.advance(ms - ms / 2);
        if (!d.exit_code() && ms >= 4 * shell::kFrameMs && s.screen().global == screen &&
            screen_half == screen)
          if (std::string g = reliability::grew_while_resting(half, reliability::records(d)); !g.empty())
            fail(d, event, g);
        break;
      }
      case 7: clock.advance((1 + in.byte() % 32) * shell::kFrameMs); break;
    }
    if (d.exit_code()) break;
    check();
  }
  return 0;
}
