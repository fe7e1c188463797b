// SPDX-License-Identifier: GPL-3.0-or-later
// The grown-ups' corner's desk in the window: the results as a CSV file and
// the printed pages as PDFs, written into the grown-up's documents folder
// under names of their own (an earlier file is never replaced), and the
// sentence that says where.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/artwork.h"
#include "shell/grownups.h"
#include "shell/progress.h"

namespace platform {

class WindowDesk : public shell::GrownUpsDesk {
 public:
  // `folder`: where the files go; nothing, and every call says it cannot.
  WindowDesk(const shell::Library& library, shell::ProgressStore& store, std::optional<std::filesystem::path> folder);

  std::string export_results() override;
  std::string print_recipe(std::string_view snack) override;
  std::string print_certificate(std::string_view player_id) override;

 private:
  // "<stem>.<extension>" in the folder, or "<stem>-2.<extension>" ... when taken.
  std::filesystem::path fresh_name(const std::string& stem, const std::string& extension) const;
  const shell::Library& library_;
  shell::ProgressStore& store_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace platform
