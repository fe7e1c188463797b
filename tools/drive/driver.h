// The driver's command interpreter, kept apart from main() so that the
// tests can feed it lines and read its answers.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/headless.h"
#include "shell/game.h"

namespace drive {

class Driver {
 public:
  // shot: draws the stage to a PNG; absent, the command answers an error.
  using ShotFn = std::function<bool(const shell::Stage&, const std::string& file, std::string& error)>;

  explicit Driver(const shell::Library& library, ShotFn shot = default_shot());

  // Runs one command line; false once the driver must stop (quit or the
  // game's end, whose "exit CODE" has been written).
  bool run(const std::string& line, std::ostream& out);
  std::optional<int> exit_code() const { return platform_.exit_code(); }

  shell::Game& game() { return game_; }
  platform::HeadlessPlatform& platform() { return platform_; }

  static ShotFn default_shot();

 private:
  void describe(const shell::Element& e, std::ostream& out) const;

  platform::HeadlessPlatform platform_;
  shell::Game game_;
  ShotFn shot_;
};

}  // namespace drive
