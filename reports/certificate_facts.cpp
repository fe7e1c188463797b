/*
 * Finds a certificate's dishes and date in two passes: the attempts give each snack's earliest
 * win, then the library picks the titles and the latest of those wins.
 */
#include "reports/certificate_facts.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "shell/progress_screens.h"

namespace reports {

CertificateFacts certificate_facts(const shell::ProgressSnapshot& progress, const shell::Library& library,
                                   std::string_view player_id, const UtcOffset& offset) {
  // When each snack's kitchen was first won by this player.
  std::map<std::string, std::int64_t, std::less<>> first_cooked;
  for (const shell::AttemptRecord& a : progress.attempts) {
    if (a.player_id != player_id || a.game != shell::GameKind::Kitchen || a.outcome != shell::Outcome::Won) continue;
    auto [it, added] = first_cooked.emplace(a.snack, a.ended_at);
    // Attempts may come in any order: wins at 500 and then 300 keep 300, so a replay never moves
    // the date.
    if (!added) it->second = std::min(it->second, a.ended_at);
  }
  CertificateFacts facts;
  std::int64_t last = 0;
  for (const shell::Snack& s : library.snacks) {
    auto it = first_cooked.find(s.name);
    // A won snack that the library lacks adds neither title nor date.
    if (it == first_cooked.end()) continue;
    facts.dishes.push_back(s.title);
    last = std::max(last, it->second);
  }
  // With no dishes, `last` is still 0 and no real win, so the date stays empty.
  if (!facts.dishes.empty()) facts.date = shell::indonesian_date(last, offset ? offset(last) : 0);
  return facts;
}

}  // namespace reports
