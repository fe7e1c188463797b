// What a player's certificate says, from the record. Standard library only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/results_csv.h"
#include "shell/artwork.h"
#include "shell/progress.h"

namespace reports {

// The titles of the snacks whose kitchen the player has won, in the
// library's order, and the day the last of them was first cooked
// ("3 Januari 2027" at the computer's offset then): once every snack is
// cooked, the day the game's own certificate shows. No dishes: nothing
// cooked yet.
struct CertificateFacts {
  std::vector<std::string> dishes;
  std::string date;
};
CertificateFacts certificate_facts(const shell::ProgressSnapshot& progress, const shell::Library& library,
                                   std::string_view player_id, const UtcOffset& offset);

}  // namespace reports
