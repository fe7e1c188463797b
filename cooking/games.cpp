// The ten cooking games: where each one differs from the others around its
// steps, and its step table where it is in place. A game without its step
// table yet still starts, counts down, and can be left or lost.
#include "cooking/cooking.h"

namespace cooking {

std::span<const CookingGame> cooking_games() {
  static const CookingGame games[] = {
      {.snack = 0, .finish_arrow = "p11", .steps = lumpia_steps(), .narration = true,
       .back_stops_and_plays_title = true, .finish_stops_sound = true, .menu_stops_sound = false},
      {.snack = 1, .finish_arrow = "p7"},
      {.snack = 2, .finish_arrow = "p8"},
      {.snack = 3, .finish_arrow = "p6"},
      {.snack = 4, .finish_arrow = "p6"},
      {.snack = 5, .finish_arrow = "p7", .watcher_stops_countdown = true, .retry_stops_sound = false,
       .menu_stops_sound = false},
      {.snack = 6, .finish_arrow = "p11", .menu_stops_sound = false},
      {.snack = 7, .finish_arrow = "p7"},
      {.snack = 8, .finish_arrow = "p6", .steps = getuk_steps()},
      {.snack = 9, .finish_arrow = "p7", .retry_stops_sound = false, .menu_stops_sound = false},
  };
  return games;
}

}  // namespace cooking
