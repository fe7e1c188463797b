// SPDX-License-Identifier: GPL-3.0-or-later
// The grown-ups' desk in the window: files land in the documents folder
// under names of their own, an earlier one is never replaced, and no name
// a child typed can send a file elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/window_desk.h"
#include "progress/data_folder.h"
#include "tests/play.h"
#include "tests/scratch.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder under this suite's own name; the tests pass its path to the desk as the
// place to save in.
struct Scratch : test_support::Scratch {
  Scratch() : test_support::Scratch("dapur-desk") {}
};

// Binary, so that the CSV's \r\n line ends reach the comparison unchanged. A file that cannot be
// opened reads as an empty string, which then fails the checks on its contents.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The path after the opening sentence, or an empty string when the answer begins in another way,
// so the callers' check for empty also catches a refusal.
std::string saved_file(const std::string& answer) {
  // The sentence on a line of its own (translated alone), then the file.
  const std::string said = "Tersimpan di:\n";
  // With position 0, rfind looks at the start only, which makes it a prefix test.
  return answer.rfind(said, 0) == 0 ? answer.substr(said.size()) : "";
}

// The book's records reach the desk through the store they share. Two exports in a row must give
// two files, and the first is read again afterwards to show that its bytes did not change.
TEST(WindowDesk, ExportsEveryGameAndNeverReplacesAnEarlierFile) {
  Scratch scratch;
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  book.record({"lumpia", shell::GameKind::Quiz, shell::Outcome::Won, 180, 0, 30, 50});
  book.record({"bolu", shell::GameKind::Kitchen, shell::Outcome::TimedOut, 40, 2, 0, 100});
  platform::WindowDesk desk(play::library(), store, scratch.path());

  const std::string first = saved_file(desk.export_results());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(fs::path(first).parent_path(), scratch.path());
  const std::string csv = read(first);
  EXPECT_EQ(csv.rfind("player,snack,game,score,stars,result,started,ended,seconds\r\n", 0), 0u) << csv;
  // The commas at both ends pin whole fields, while the player and the times, which differ from
  // run to run, stay out of the check.
  EXPECT_NE(csv.find(",lumpia,quiz,180,3,won,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",bolu,kitchen,40,0,timeout,"), std::string::npos) << csv;

  const std::string second = saved_file(desk.export_results());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(read(first), csv) << "the first file stays as it was";
}

TEST(WindowDesk, PrintsARecipeAndACertificateWhateverTheChildsName) {
  Scratch scratch;
  shell::MemoryStore store;
  shell::ProgressBook book(store);
  // A name that would climb out of the folder if it were used as a path. The certificate below
  // must keep only "tmp-x" of it and still land directly in the scratch folder.
  ASSERT_TRUE(book.add_player("../../tmp/x", "pemain_gajah").player);
  platform::WindowDesk desk(play::library(), store, scratch.path());

  const std::string recipe = saved_file(desk.print_recipe("lumpia"));
  ASSERT_FALSE(recipe.empty());
  EXPECT_EQ(read(recipe).rfind("%PDF", 0), 0u);

  const std::string certificate = saved_file(desk.print_certificate(book.current().id));
  ASSERT_FALSE(certificate.empty());
  EXPECT_EQ(fs::path(certificate).parent_path(), scratch.path());
  EXPECT_EQ(fs::path(certificate).filename(), "sertifikat-tmp-x.pdf");
  EXPECT_EQ(read(certificate).rfind("%PDF", 0), 0u);
  // An unknown player must get an answer that does not claim a saved file.
  EXPECT_EQ(desk.print_certificate("no-such-player").rfind("Tersimpan", 0), std::string::npos);
}

// The cases build on one another: each call of dirs replaces the settings file that the next
// lookups read, so their order matters.
TEST(DocumentsFolder, IsTheDesktopsDocumentsFolderElseTheHome) {
  Scratch scratch;
  const fs::path home = scratch.path() / "home", config = home / ".config", dokumen = home / "Dokumen";
  fs::create_directories(config);
  fs::create_directories(dokumen);
  fs::create_directories(scratch.path() / "elsewhere");
  // Stands in for the process environment. The map is captured by value, so the returned function
  // stays valid after the argument is gone.
  auto env = [&](std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  };
  auto dirs = [&](const fs::path& at, const std::string& line) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next lookup. Opening it again empties it first.
    std::ofstream(at / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << line << "\n";
  };
  EXPECT_EQ(progress::documents_folder(env({})), std::nullopt);
  EXPECT_EQ(progress::documents_folder(env({{"HOME", home}})), home) << "no user-dirs.dirs";
  dirs(config, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumen\"");
  EXPECT_EQ(progress::documents_folder(env({{"HOME", home}})), dokumen);
  // Hilang is never created, so the lookup falls back to the home folder.
  dirs(config, "XDG_DOCUMENTS_DIR=\"$HOME/Hilang\"");
  EXPECT_EQ(progress::documents_folder(env({{"HOME", home}})), home) << "a folder that is not there";
  // The file under home still names the missing Hilang, so Dokumen can only come from the one
  // XDG_CONFIG_HOME points at. Here the path is absolute, without $HOME.
  dirs(scratch.path() / "elsewhere", "XDG_DOCUMENTS_DIR=\"" + dokumen.string() + "\"");
  EXPECT_EQ(progress::documents_folder(env({{"HOME", home}, {"XDG_CONFIG_HOME", (scratch.path() / "elsewhere").string()}})),
            dokumen);
  // A relative XDG_CONFIG_HOME leads to no documents folder of its own, and the answer is the home
  // folder.
  EXPECT_EQ(progress::documents_folder(env({{"HOME", home}, {"XDG_CONFIG_HOME", "relative"}})), home);
}

}  // namespace
