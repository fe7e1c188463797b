// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's command interpreter, kept apart from main() so that the
// tests can feed it lines and read its answers.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "shell/game.h"
#include "shell/grownups.h"
#include "shell/stage.h"

namespace drive {

// What the driver accepts: a wait or a run of frames of at most a day of
// virtual time, pointer positions at most a stage's size off the 1280 x 720
// stage, and command lines of at most kMaxLineBytes.
inline constexpr long long kMaxWaitMs = 24LL * 60 * 60 * 1000;
inline constexpr double kMinX = -shell::kStageUnitsWide, kMaxX = 2 * shell::kStageUnitsWide;
inline constexpr double kMinY = -shell::kStageUnitsHigh, kMaxY = 2 * shell::kStageUnitsHigh;
inline constexpr std::size_t kMaxLineBytes = 4096;
// An error line echoes at most this many characters of what it refuses.
inline constexpr std::size_t kErrorEcho = 200;

// Standard input's lines, one at a time, read a block at a time: of a line
// longer than kMaxLineBytes it keeps the first kMaxLineBytes + 1 bytes and
// skips the rest as it reads, only counting it, so that a line of any length
// costs no more memory than the bound.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  struct Line {
    std::string text;       // the line without its '\n', cut after kMaxLineBytes + 1 bytes
    std::size_t bytes = 0;  // the whole line's length
  };
  enum class Got { Line, End, Error };
  // The next line (the last one may lack its '\n'); End after the last;
  // Error, with `error` saying why ("Is a directory"), when reading fails.
  Got next(Line& line, std::string& error);

 private:
  int fd_;
  char block_[1 << 16];
  std::size_t at_ = 0, filled_ = 0;
  bool ended_ = false;
};

// "error: " and the message, its control characters and malformed bytes
// escaped (\n, \x1b), cut after kErrorEcho characters with "...".
std::string error_line(std::string_view message);

// The grown-ups' corner's desk in the driver: it writes nothing, notes what
// it was asked ("export", "resep bolu", "sertifikat ID") and answers that,
// so that a test sees the corner show the desk's own sentence.
struct NotingDesk : shell::GrownUpsDesk {
  std::vector<std::string> asked;
  std::string answer(std::string what) {
    asked.push_back(what);
    return "(driver) " + what;
  }
  std::string export_results() override { return answer("export"); }
  std::string print_recipe(std::string_view snack) override { return answer("resep " + std::string(snack)); }
  std::string print_certificate(std::string_view player_id) override {
    return answer("sertifikat " + std::string(player_id));
  }
};

class Driver {
 public:
  // shot: draws the stage to a PNG; absent, the command answers an error.
  using ShotFn = std::function<bool(const shell::Stage&, const std::string& file, std::string& error)>;

  // Progress goes to `store`, or to memory when there is none.
  explicit Driver(const shell::Library& library, ShotFn shot = default_shot(), shell::ProgressStore* store = nullptr);

  // Runs one command line; false once the driver must stop (quit or the
  // game's end, whose "exit CODE" has been written).
  bool run(const std::string& line, std::ostream& out);
  // The same for a line from a LineReader, refused when it is over the bound.
  bool run(const LineReader::Line& line, std::ostream& out);
  std::optional<int> exit_code() const { return platform_.exit_code(); }

  shell::Game& game() { return game_; }
  platform::HeadlessPlatform& platform() { return platform_; }
  const NotingDesk& desk() const { return desk_; }

  static ShotFn default_shot();

 private:
  void describe(const shell::Element& e, std::ostream& out) const;

  platform::HeadlessPlatform platform_;
  NotingDesk desk_;
  shell::Game game_;
  ShotFn shot_;
};

}  // namespace drive
