// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_desk.h"

#include "progress/data_folder.h"
#include "reports/pages.h"
#include "reports/reports.h"

namespace platform {

namespace {

constexpr const char* kNoFolder = "Tidak ada folder untuk menyimpan file di komputer ini.";

// The file's name and the reason stand on lines of their own, so that the
// sentence before them is translated alone.
std::string saved_in(const std::filesystem::path& file) { return std::string(shell::N_("Tersimpan di:")) + "\n" + file.string(); }
std::string not_saved(const std::string& error) { return std::string(shell::N_("Tidak bisa disimpan:")) + "\n" + error; }

// A file name from a child's name: its plain letters and digits, the rest
// one dash, so that no name can reach another folder; the player's id when
// nothing is left.
std::string file_stem(const shell::PlayerCard& player) {
  std::string stem;
  for (char c : player.name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) stem += c;
    else if (!stem.empty() && stem.back() != '-') stem += '-';
  }
  while (!stem.empty() && stem.back() == '-') stem.pop_back();
  return stem.empty() ? player.id.substr(0, 8) : stem;
}

}  // namespace

WindowDesk::WindowDesk(const shell::Library& library, shell::ProgressStore& store,
                       std::optional<std::filesystem::path> folder)
    : library_(library), store_(store), folder_(std::move(folder)) {}

std::filesystem::path WindowDesk::fresh_name(const std::string& stem, const std::string& extension) const {
  std::error_code ec;
  std::filesystem::path file = *folder_ / (stem + "." + extension);
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(file, ec)); ++n)
    file = *folder_ / (stem + "-" + std::to_string(n) + "." + extension);
  return file;
}

std::string WindowDesk::export_results() {
  if (!folder_) return kNoFolder;
  store_.flush();  // every game ended so far is in what the store gives
  const shell::ProgressSnapshot progress = store_.load();
  const std::filesystem::path file = fresh_name("dapur-nusantara-hasil", "csv");
  std::string error;
  if (!reports::results_csv(progress, library_, progress::local_utc_offset_minutes, file, error))
    return not_saved(error);
  return saved_in(file);
}

std::string WindowDesk::print_recipe(std::string_view snack) {
  if (!folder_) return kNoFolder;
  const std::filesystem::path file = fresh_name("resep-" + std::string(snack), "pdf");
  std::string error;
  if (!reports::pages::recipe_pdf(library_, snack, file, error)) return not_saved(error);
  return saved_in(file);
}

std::string WindowDesk::print_certificate(std::string_view player_id) {
  if (!folder_) return kNoFolder;
  store_.flush();
  const shell::ProgressSnapshot progress = store_.load();
  const shell::PlayerCard* player = nullptr;
  for (const shell::PlayerCard& p : progress.players)
    if (p.id == player_id) player = &p;
  if (!player) return shell::N_("Pemain itu tidak ada lagi.");
  const reports::CertificateFacts facts =
      reports::certificate_facts(progress, library_, player_id, progress::local_utc_offset_minutes);
  const std::filesystem::path file = fresh_name("sertifikat-" + file_stem(*player), "pdf");
  std::string error;
  if (!reports::pages::certificate_pdf(*player, facts.dishes, facts.date, file, error)) return not_saved(error);
  return saved_in(file);
}

}  // namespace platform
