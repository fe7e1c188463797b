/*
 * Builds the results CSV in memory, then hands it to the file writer in one piece.
 */
#include "reports/reports.h"

#include "reports/atomic_file.h"

namespace reports {

bool results_csv(const shell::ProgressSnapshot& progress, const shell::Library& library, const UtcOffset& offset,
                 const std::filesystem::path& file, std::string& error) {
  // Must start empty, since write_results_csv appends to it.
  std::string csv;
  write_results_csv(progress, library, csv, offset);
  return write_file_whole(file, csv, error);
}

}  // namespace reports
