// SPDX-License-Identifier: GPL-3.0-or-later
// A day of play in virtual time: every cooking game, over and over, won and
// left by the won screen's menu1, timed out, retried, and left by the back
// control, with long rests between rounds. After the first hour and after the
// twenty-fourth, at the same point of a round, the heap, the live elements and
// every record the engine keeps must be the same: nothing grows with play.
// The games are played from their kitchens' tables, so every kitchen that
// exists is covered, and each new one as it lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "cooking/cooking.h"
#include "shell/snacks.h"
#include "tests/fuzz/invariants.h"
#include "tests/play.h"

// ---- a counting heap: every operator new of this program, live bytes and blocks ----

namespace {
std::atomic<long long> live_bytes{0}, live_blocks{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_new(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  live_bytes += static_cast<long long>(n);
  ++live_blocks;
  return static_cast<char*>(p) + kHeader;
}

void counted_delete(void* q) noexcept {
  if (!q) return;
  void* p = static_cast<char*>(q) - kHeader;
  live_bytes -= static_cast<long long>(*static_cast<std::size_t*>(p));
  --live_blocks;
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted_new(n); }
void* operator new[](std::size_t n) { return counted_new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted_new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace {

constexpr long long kHourMs = 60LL * 60 * 1000;

struct Snapshot {
  long long bytes, blocks;
  reliability::Records records;
  std::string screen;
};

class DayOfPlay {
 public:
  DayOfPlay() : games_(cooking::cooking_games(play::library())) {}
  long long games_recorded() const { return store_.attempts; }
  long long kitchens() const {
    return std::count_if(games_.begin(), games_.end(), [](const auto& g) { return !g.steps.empty(); });
  }

  // One round of every game; false once something went wrong (reported).
  bool round() {
    for (const cooking::CookingGame& g : games_) {
      if (!g.steps.empty() && !(won(g) && ask("click menu1") && on_game_list(g))) return false;
      if (!(start(g) && rest(cooking::kCookingSeconds * 1000LL + 1000) && on(g, cooking::step_count(g) + 2)))
        return false;
      if (!(ask("click ulang1") && on(g, 1) && ask("click " + std::string(cooking::kBack)) && on_game_list(g)))
        return false;
      if (!(start(g) && rest(30'000) && ask("click " + std::string(cooking::kBack)) && on_game_list(g)))
        return false;
      if (!(start(g) && rest(cooking::kCookingSeconds * 1000LL + 1000) && ask("click menu1") && on_game_list(g)))
        return false;
      if (!rest(10 * 60 * 1000)) return false;  // a long rest on the game list
    }
    return true;
  }

  Snapshot snapshot() {
    return {live_bytes.load(), live_blocks.load(), reliability::records(s_.driver), s_.screen()};
  }
  long long now() { return s_.driver.platform().now(); }
  bool has_steps() const {
    for (const auto& g : games_)
      if (!g.steps.empty()) return true;
    return false;
  }

 private:
  bool check(bool ok, const std::string& what) {
    if (!ok) ADD_FAILURE() << what << " (on " << s_.screen() << " after " << now() << " ms)";
    return ok;
  }
  bool holds() { return check(reliability::broken(s_.driver).empty(), reliability::broken(s_.driver)); }
  bool ask(const std::string& line) {
    std::string answer = s_.ask(line);
    return check(answer.empty(), line + ": " + answer) && holds();
  }
  bool rest(long long ms) {
    while (ms > 0) {
      long long w = std::min(ms, drive::kMaxWaitMs);
      if (!ask("wait " + std::to_string(w))) return false;
      ms -= w;
    }
    return true;
  }
  std::string address(const cooking::CookingGame& g, int n) { return cooking::scene_of(g) + "/" + std::to_string(n); }
  bool on(const cooking::CookingGame& g, int n) {
    std::string screen = s_.screen();
    return check(screen.rfind(address(g, n) + " ", 0) == 0, "expected " + address(g, n) + ", on " + screen);
  }
  bool on_game_list(const cooking::CookingGame& g) {
    std::string want = "game/" + std::to_string(play::library().snacks[std::size_t(g.snack)].game_list()) + " ";
    return check(s_.screen().rfind(want, 0) == 0, "expected " + want + "after leaving " + cooking::scene_of(g));
  }
  // From the snack's game list to its first step, as the quiz's cook button goes.
  bool start(const cooking::CookingGame& g) {
    return check(s_.driver.game().navigate(cooking::scene_of(g), 1), "cannot start " + cooking::scene_of(g)) &&
           holds();
  }
  bool shown(const std::string& name) { return s_.visible(name); }

  // Every step as its table says: each control's action, the strokes, then
  // the next arrow once it shows (an end reveal may take a few frames).
  bool won(const cooking::CookingGame& g) {
    if (!start(g)) return false;
    for (std::size_t i = 0; i < g.steps.size(); ++i) {
      const shell::Step& step = g.steps[i];
      // Each control once it shows: a lid that the watcher brings out
      // comes a tick after the pieces it waits for.
      std::set<std::string> clicked;
      auto use_what_shows = [&] {
        for (const shell::StepAction& a : step.actions)
          if (a.kind != shell::ActionKind::WrongTap && !clicked.count(a.control) && shown(a.control)) {
            clicked.insert(a.control);
            if (!ask("click " + a.control)) return false;
          }
        return true;
      };
      if (!use_what_shows()) return false;
      for (int n = 0; step.stroke && n < 40 && !shown(step.next_arrow); ++n)
        if (!(ask("press " + step.stroke->tool) && ask("move 640 380") && ask("move 700 420") && ask("release")))
          return false;
      for (int n = 0; n < 250 && !shown(step.next_arrow); ++n)
        if (!(ask("frames 1") && use_what_shows())) return false;
      if (!check(shown(step.next_arrow), cooking::scene_of(g) + " step " + std::to_string(i + 1) + ": " +
                                             step.next_arrow + " never shows"))
        return false;
      if (!ask("click " + step.next_arrow)) return false;
      if (!on(g, i + 1 == g.steps.size() ? cooking::step_count(g) + 1 : int(i) + 2)) return false;
    }
    return true;
  }

  // Where the finished games go: the window's file on disk, here counted and
  // let go, so that the heap shows the engine alone.
  struct CountingStore : shell::MemoryStore {
    void add_attempt(const shell::AttemptRecord&) override { ++attempts; }
    long long attempts = 0;
  };

  std::vector<cooking::CookingGame> games_;
  CountingStore store_;
  play::Session s_{play::library(), store_};
};

TEST(DayOfPlay, NothingGrowsFromTheFirstHourToTheTwentyFourth) {
  DayOfPlay day;
  ASSERT_TRUE(day.has_steps()) << "no kitchen table to play";
  int rounds = 0;
  while (day.now() < kHourMs) {
    ASSERT_TRUE(day.round());
    ++rounds;
  }
  Snapshot first = day.snapshot();
  const long long games_at_first = day.games_recorded();
  const int rounds_at_first = rounds;
  while (day.now() < 24 * kHourMs) {
    ASSERT_TRUE(day.round());
    ++rounds;
  }
  Snapshot last = day.snapshot();
  std::cout << "rounds " << rounds << ", heap after hour 1: " << first.bytes << " bytes in " << first.blocks
            << " blocks, after hour 24: " << last.bytes << " bytes in " << last.blocks << " blocks; "
            << last.records.text() << "\n";
  EXPECT_EQ(first.screen, last.screen);
  EXPECT_EQ(first.records, last.records) << first.records.text() << " -> " << last.records.text();
  EXPECT_EQ(first.blocks, last.blocks);
  EXPECT_EQ(first.bytes, last.bytes);
  // Every game of the day went to the store: a round ends each kitchen five
  // times (won, timed out twice, left twice).
  EXPECT_EQ(day.games_recorded() - games_at_first, (rounds - rounds_at_first) * 5LL * day.kitchens());
}

}  // namespace
