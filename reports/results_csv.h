// The results as a spreadsheet: every finished quiz and kitchen game of every
// player, one row each, for a grown-up to open in a spreadsheet program.
// Standard library only (the browser build writes the same file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/artwork.h"
#include "shell/progress.h"

namespace reports {

// How far the computer's own time is from UTC at a moment (milliseconds
// since 1970), in minutes: +420 in Jakarta.
using UtcOffset = std::function<int(std::int64_t at_ms)>;

// Writes UTF-8 CSV (RFC 4180: CRLF line ends, a field quoted when it holds a
// comma, a quote or a line break, its quotes doubled) with the header row
//   player,snack,game,score,stars,result,started,ended,seconds
// then one row per finished game in the order the games ended: the player's
// name, the snack's folder name, quiz or kitchen, the score, the stars, won,
// timeout or left, when it started and ended in ISO 8601 at the computer's
// offset (2027-01-03T10:15:00+07:00), and the whole seconds it lasted.
// A row names its snack by the folder its game recorded, so a game of a
// snack the library no longer has keeps its row; the library is taken for
// the corner's later columns (titles) and is not read yet. The file is
// added to the end of `out`.
void write_results_csv(const shell::ProgressSnapshot& progress, const shell::Library& library, std::string& out,
                       const UtcOffset& offset);

// One field as the writer puts it: a text that a spreadsheet would take for
// a formula (it starts with = + - @, a tab or a carriage return) gets an
// apostrophe in front, bytes that are not UTF-8 become U+FFFD, and the
// field is quoted when it needs to be.
std::string csv_text_field(std::string_view text);

// 2027-01-03T10:15:00+07:00: the moment, to the second, at that offset.
std::string iso8601(std::int64_t at_ms, int offset_minutes);

}  // namespace reports
