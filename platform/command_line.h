// The grown-ups' options of `dapur`, handled before any window opens and
// needing no display:
//
//   dapur --export-results FILE          every finished game, as CSV
//   dapur --print-recipe SNACK FILE      a snack's recipe, one A4 page (PDF)
//   dapur --print-certificate PLAYER FILE  a child's certificate (PDF)
//   dapur --migrate-database             the class's server's schema, up to date
//   dapur --help
//
// The progress is read from the file the game keeps (progress/data_folder.h,
// DAPUR_DATA_DIR too) and never written: no player is made, nothing is
// recorded, and a missing file is not made. With a class's server set
// (progress/postgres_store.h) the results are read from it. What the store says of the file
// (one it had to set aside, one it may not write) is printed.
#pragma once

#include <optional>

namespace platform {

// The exit code when the arguments are one of these options (after doing
// it), or nothing when they are none of them: then the game plays.
std::optional<int> run_command_line(int argc, char** argv);

}  // namespace platform
