// The cooking games: one engine for all ten, each game given as a table of
// step screens. A step screen hides what its entry lists, binds each of its
// controls to one action, and completes through a watcher, an action or an
// end reveal that shows its next arrow. The flow around the steps (start,
// countdown, finish, won and timed-out screens, back control) is shared.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/score.h"

namespace shell {
class Game;
}

namespace cooking {

using Names = std::vector<std::string_view>;

enum class ActionKind {
  Take,         // hide the item, show its used picture (maybe playing it), more shows and hides
  Piece,        // hide a raw piece, show its finished twin
  Swap,         // hide one element, show another; no points, no sound
  WrongTap,     // points off and `salah`; the distractor stays
  Knob,         // send a stove knob to a frame; show or hide its flame
  FlameSwitch,  // show a flame without moving any knob
  ClipPlay,     // play an end-reveal clip from its frame 2
};

struct StepAction {
  ActionKind kind;
  std::string_view control;
  std::string_view shows = {};  // used picture, twin, swap target or flame; "" = control + "1"
  int points = 0;
  bool play_from_2 = false;  // take: the used picture is an animation played from frame 2
  Names also_show = {};      // take, knob: further elements shown (often the next arrow)
  Names also_hide = {};      // take: further elements hidden (the step's distractors)
  int knob_frame = 2;        // knob: the frame it is sent to
  bool flame_on = true;      // knob: shows its flame (true) or hides it (false)
};

struct StepWatcher {
  std::string_view id;     // "lu1", "gt2"
  Names shown;             // every one must be shown ...
  Names hidden = {};       // ... and every one of these hidden
  std::string_view target;  // shown when the condition holds
  Names hide_distractors = {};
};

// A drag step: every release of the tool is one stroke.
struct StrokeStep {
  std::string_view suffix;  // the scene's copy of the drag operations ("3c")
  std::string_view tool;    // "b1"
  Names advance;            // clips moved one frame on per stroke
  std::string_view hint;    // hint arrow hidden by every stroke
};

struct Step {
  Names hide;
  std::vector<StepAction> actions;
  std::optional<StepWatcher> watcher = std::nullopt;
  std::optional<StrokeStep> stroke = std::nullopt;
  std::string_view next_arrow;
};

// How the ten games differ around their steps.
struct CookingGame {
  int snack;
  std::string_view finish_arrow;  // the last step's next arrow
  std::vector<Step> steps = {};   // empty until the game's steps are in place
  bool narration = false;              // lumpia alone talks while it cooks
  bool back_stops_and_plays_title = false;
  bool finish_stops_sound = false;
  bool watcher_stops_countdown = false;  // onde: the last step's watcher, not the finish arrow
  bool retry_stops_sound = true;
  bool menu_stops_sound = true;
};

inline constexpr int kCookingSeconds = 100;
inline constexpr double kWonScoreDx = -290, kWonScoreDy = -230;
inline constexpr std::string_view kBack = "backgb";

// The ten games, by snack (games.cpp).
std::span<const CookingGame> cooking_games();

std::vector<Step> lumpia_steps();
std::vector<Step> getuk_steps();

std::string scene_of(const CookingGame& g);  // "masak lumpia"
int step_count(const CookingGame& g);        // the scene's step screens
shell::ScoredGame cooking_score(shell::Game& game, int snack);

void install_cooking(shell::Game& game);

// One game's screens on their own (install_cooking does this for all ten,
// after the clips that reveal arrows); tests use it for fixtures.
void install_cooking_game(shell::Game& game, const CookingGame& g);
void install_end_reveals(shell::Game& game);

}  // namespace cooking
