/*
 * Answers the options that need no window: help, a CSV or PDF file, or bringing the class's
 * database up to date. run_command_line checks the option and its argument count against a table,
 * loads the built-in library and hands over to one function per task. The CSV export and the
 * certificate first fill a snapshot through read_progress, from the class's server if one is set,
 * else from the local file; a recipe needs the library alone. Tasks return the exit code: 0 when
 * done, 1 when they failed, while a wrong number of arguments gives 2.
 */
#include "platform/command_line.h"

#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "artwork/built_in.h"
#include "progress/data_folder.h"
#include "progress/postgres_store.h"
#include "progress/sqlite_store.h"
#include "reports/pages.h"
#include "reports/reports.h"

namespace platform {

namespace {

// A printf format: its single %s takes the snack names, and a literal percent sign added to the
// text would have to be doubled.
constexpr const char* kUsage =
    "Usage: dapur [OPTION]\n"
    "Dapur Nusantara, a game about ten Indonesian snacks. Without an option it opens\n"
    "the game's window. For grown-ups, without a window:\n"
    "\n"
    "  --export-results FILE            every finished quiz and kitchen game of every\n"
    "                                   player, as a CSV file for a spreadsheet\n"
    "  --print-recipe SNACK FILE        the snack's recipe on one A4 page (PDF), SNACK\n"
    "                                   one of %s\n"
    "  --print-certificate PLAYER FILE  the player's \"Koki Cilik Nusantara\"\n"
    "                                   certificate with the dishes cooked (PDF, A4)\n"
    "  --migrate-database               brings the class's PostgreSQL database (the\n"
    "                                   connection string in $DAPUR_DATABASE or\n"
    "                                   /etc/dapur-nusantara/database) up to date\n"
    "  --version                        the game's version and its licences\n"
    "  --help                           this text\n"
    "\n"
    "Progress is read from progress.sqlite in $DAPUR_DATA_DIR, else\n"
    "$XDG_DATA_HOME/dapur-nusantara, else ~/.local/share/dapur-nusantara; it is\n"
    "only read, never changed; with a class's database set, the results are the\n"
    "class's, read from it (this computer's when it cannot be reached).\n"
    "$DAPUR_LANG chooses the language for a player who has not chosen one\n"
    "(en, id).\n";

// Text from outside (a name, a file name) as a line may show it: control
// characters escaped, at most 200 bytes.
std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 200)) {
    // The bytes are unsigned so that those from 0x80 up, the pieces of UTF-8 letters, pass
    // through; as negative values they would fall below 0x20 and be escaped. A newline becomes the
    // four characters \x0a and cannot break the message's line.
    if (c < 0x20 || c == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    } else {
      out += char(c);
    }
  }
  if (text.size() > 200) out += "...";
  return out;
}

int fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "dapur: %s\n", message.c_str());
  return code;
}

int usage_error(const std::string& message) { return fail(message + " (see dapur --help)", 2); }

int local_offset_minutes(std::int64_t at_ms) { return progress::local_utc_offset_minutes(at_ms); }

// "lumpia, bolu, ..., kroket"; with `indent`, broken into lines of at
// most 80 columns, each after the first indented so (the first starts
// `first` columns further on).
std::string snack_names(const shell::Library& library, std::size_t indent = 0, std::size_t first = 0) {
  // The line starts with `first` spaces standing for the text already printed ahead of it, so that
  // the width check counts them; the final substr cuts them off again.
  std::string out, line(first, ' ');
  for (std::size_t i = 0; i < library.snacks.size(); ++i) {
    std::string word = library.snacks[i].name + (i + 1 < library.snacks.size() ? "," : "");
    // With an indent of 35 and 38 characters in the line, a word of 6 makes 35 + 38 + 1 + 6 = 80
    // and still fits; one character more starts a new line. An indent of 0 never breaks, which
    // keeps the message about an unknown snack on one line.
    if (indent > 0 && i > 0 && indent + line.size() + 1 + word.size() > 80) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (i == 0 || line.empty() ? "" : " ") + word;
  }
  out += line;
  return out.substr(first);
}

// The record as the game keeps it, read only. False, with the message
// printed, when there is no folder to look in.
bool read_progress(shell::ProgressSnapshot& progress) {
  // A class's server: its record, read only (nothing is sent from here).
  if (std::optional<std::string> database = progress::database_setting(progress::process_environment())) {
    progress::PostgresStore::Options options;
    options.send = false;
    // Having no folder does not end the command here: the store is given an empty path instead.
    // Without a server it is an error, below.
    std::optional<std::filesystem::path> folder = progress::data_folder(progress::process_environment());
    progress::PostgresStore store(*database, folder.value_or(std::filesystem::path()), options);
    progress = store.load();
    for (const std::string& notice : store.take_notices()) std::fprintf(stderr, "dapur: %s\n", notice.c_str());
    return true;
  }
  std::optional<std::filesystem::path> folder = progress::data_folder(progress::process_environment());
  if (!folder) {
    fail("no folder for the progress: set HOME or DAPUR_DATA_DIR");
    return false;
  }
  // No file: nothing has been played here yet, and none is made.
  const std::filesystem::path file = *folder / progress::kFileName;
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link whose target is gone still counts as
  // present. Only a missing name, or a path through something that is no folder, means nothing was
  // played; other errors, such as a denied permission, go on to the store rather than pass for an
  // empty record.
  if (::lstat(file.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    std::fprintf(stderr, "dapur: no progress yet in %s\n", shown(folder->string()).c_str());
    // An empty snapshot counts as success: the CSV export goes on with no players, and a
    // certificate ends with "no one has played yet".
    progress = {};
    return true;
  }
  // The store checks the file and brings an old one up to date as the game
  // does; nothing is handed to it, so it writes no row.
  std::unique_ptr<shell::ProgressStore> store = progress::open_progress_store(*folder);
  progress = store->load();
  for (const std::string& notice : store->take_notices()) std::fprintf(stderr, "dapur: %s\n", notice.c_str());
  return true;
}

int export_results(const shell::Library& library, const std::string& file) {
  shell::ProgressSnapshot progress;
  if (!read_progress(progress)) return 1;
  std::string error;
  if (!reports::results_csv(progress, library, local_offset_minutes, file, error)) return fail(shown(error));
  return 0;
}

// For an administrator, once per server and game version: the game itself
// never makes or changes tables.
int migrate_database() {
  std::optional<std::string> database = progress::database_setting(progress::process_environment());
  if (!database)
    return fail(std::string("no database is set: put a connection string in DAPUR_DATABASE or ") +
                progress::kDatabaseFile);
  int version = 0;
  std::string error = progress::migrate_database(*database, version);
  if (!error.empty()) return fail(shown(error));
  // A connection string may hold a password, so it goes through redacted() before it is printed.
  std::printf("dapur: the database %s is at schema version %d\n", shown(progress::redacted(*database)).c_str(),
              version);
  return 0;
}

int print_recipe(const shell::Library& library, const std::string& snack, const std::string& file) {
  if (!library.snack(snack))
    return fail("no snack is called '" + shown(snack) + "'; the snacks are " + snack_names(library));
  std::string error;
  if (!reports::pages::recipe_pdf(library, snack, file, error)) return fail(shown(error));
  return 0;
}

int print_certificate(const shell::Library& library, const std::string& name, const std::string& file) {
  shell::ProgressSnapshot progress;
  if (!read_progress(progress)) return 1;
  std::vector<const shell::PlayerCard*> found;
  std::string names;
  for (const shell::PlayerCard& p : progress.players) {
    // The match is exact, capitals included. The pointers stay good because progress.players is
    // not changed after this loop, which also gathers the names for the message below.
    if (p.name == name) found.push_back(&p);
    names += (names.empty() ? "" : ", ") + shown(p.name);
  }
  if (found.empty())
    return fail("no player is called '" + shown(name) + "'; " +
                (names.empty() ? std::string("no one has played yet") : "the players are " + names));
  // Two children may take the same name (or a picture's); a certificate is
  // for one of them.
  if (found.size() > 1)
    return fail(std::to_string(found.size()) + " players are called '" + shown(name) +
                "': a certificate is for one child; give one of them another name in the game first");
  reports::CertificateFacts facts = reports::certificate_facts(progress, library, found[0]->id, local_offset_minutes);
  if (facts.dishes.empty()) return fail("'" + shown(name) + "' has not cooked a dish yet");
  std::string error;
  if (!reports::pages::certificate_pdf(*found[0], facts.dishes, facts.date, file, error)) return fail(shown(error));
  return 0;
}

}  // namespace

std::optional<int> run_command_line(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string option = argv[1];
  struct Option {
    const char* name;
    int arguments;
    const char* what;
  };
  // The counts here are what lets the code below read argv[2] and argv[3] without checking. A new
  // row needs its own branch there too: without one, an option with no arguments prints the help
  // and any other makes a certificate.
  static constexpr Option kOptions[] = {{"--help", 0, ""},
                                        {"--export-results", 1, "FILE"},
                                        {"--migrate-database", 0, ""},
                                        {"--print-recipe", 2, "SNACK and FILE"},
                                        {"--print-certificate", 2, "PLAYER and FILE"}};
  const Option* chosen = nullptr;
  for (const Option& o : kOptions)
    if (option == o.name || (option == "-h" && std::string_view(o.name) == "--help")) chosen = &o;
  if (!chosen) return std::nullopt;  // the game's own, or none
  // The program's name and the option are left out: `dapur --print-recipe lumpia` has 3 - 2 = 1
  // argument where 2 are needed, and ends with code 2.
  if (argc - 2 != chosen->arguments) {
    if (chosen->arguments == 0) return usage_error(option + " takes nothing after it");
    return usage_error(std::string(chosen->name) + " needs " + chosen->what);
  }
  try {
    const shell::Library library = artwork::load_built_in();
    // Must come before the test for zero arguments, which this option meets as well: the help
    // would be printed instead.
    if (option == "--migrate-database") return migrate_database();
    if (chosen->arguments == 0) {
      // 35 is the column where the usage text's descriptions start, and 7 the length of "one of "
      // ahead of the first name.
      std::printf(kUsage, snack_names(library, 35, 7).c_str());
      return 0;
    }
    if (option == "--export-results") return export_results(library, argv[2]);
    if (option == "--print-recipe") return print_recipe(library, argv[2], argv[3]);
    return print_certificate(library, argv[2], argv[3]);
  } catch (const std::exception& e) {
    return fail(std::string("cannot load the artwork: ") + e.what());
  }
}

}  // namespace platform
