// The grown-ups' corner: a teacher's or a parent's screens behind the
// title's key. A gate first (a product in words, "enam kali tujuh", answered
// on a number pad or typed), then every player's results, one player's
// every game, a chart of who has cooked which snack and with how many
// stars, the settings (relaxed play, mute and three volumes, per player or
// for all at once; clearing a player's games or removing the player, each
// asked twice) and the recipe cards and certificates to print.
//
// Nothing here leaves the machine: exporting and printing go through a
// GrownUpsDesk, which writes files in the user's own folders (or, in the
// browser, hands the page a download) and says where.
#pragma once

#include <string>
#include <string_view>

#include "shell/language.h"

namespace shell {

class Game;

// What the corner's Export and Print buttons ask of the machine. Each
// answers the sentence the corner shows, in Indonesian: where the file went
// ("Tersimpan di /home/guru/Dokumen/hasil-dapur.csv") or why none was made.
// Called on the game's thread, on a tap; a desk may take a moment.
class GrownUpsDesk {
 public:
  virtual ~GrownUpsDesk() = default;
  // Every finished game of every player, as one CSV file.
  virtual std::string export_results() = 0;
  // A snack's recipe card (Snack::name, "bolu"), as a page to print.
  virtual std::string print_recipe(std::string_view snack) = 0;
  // The certificate of a player (PlayerCard::id), as a page to print.
  virtual std::string print_certificate(std::string_view player_id) = 0;
};

// The desk of a build that cannot write these files yet: it says so.
class NoDesk : public GrownUpsDesk {
 public:
  std::string export_results() override;
  std::string print_recipe(std::string_view snack) override;
  std::string print_certificate(std::string_view player_id) override;
};

// Installs the corner and the title's key to it. `desk` outlives the game.
void install_grownups(Game& game, GrownUpsDesk& desk);

// The gate's question: "enam kali tujuh" for 6 x 7. Factors from 1 to 9.
std::string product_in_words(int a, int b, const Catalogue* language = nullptr);

// How long games took, as a grown-up reads it: "40 detik", "12 menit",
// "1 jam 5 menit".
std::string duration_text(long long ms, const Catalogue* language = nullptr);

}  // namespace shell
