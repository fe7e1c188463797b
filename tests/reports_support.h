// What the reports' tests share: a scratch folder, files read whole, a
// program run without a shell, and CSV read back by RFC 4180's rules.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/progress.h"
#include "tests/finished_game.h"
#include "tests/scratch.h"

extern char** environ;

namespace reports_test {

namespace fs = std::filesystem;

// A folder of the test's own.
struct Scratch : test_support::Scratch {
  Scratch() : test_support::Scratch("dapur-reports") {}
};

using test_support::finished_game;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The names in a folder, sorted.
inline std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A program's path from PATH, or empty.
inline std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return (fs::path(dir) / program).string();
  return {};
}

struct Ran {
  int code = -1;  // the exit code; -1 when it did not run or end by itself
  std::string out, err;
};

// Runs `argv` (argv[0] a path) with the environment `env` (NAME=value),
// standard input empty, and its output collected in files under `scratch`.
inline Ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& scratch) {
  const fs::path out = scratch / "run.out", err = scratch / "run.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  Ran ran;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = read_file(out);
  ran.err = read_file(err);
  fs::remove(out);
  fs::remove(err);
  return ran;
}

// A CSV file's records by RFC 4180: fields split at commas, a quoted field
// may hold commas, CR, LF and doubled quotes; every record ends with CRLF.
// A malformed file fails the test that reads it.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  bool quoted_field = false;
  while (i < text.size()) {
    char c = text[i];
    if (field.empty() && !quoted_field && c == '"') {
      quoted_field = true;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          ADD_FAILURE() << "a quoted field runs to the end";
          return records;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      if (i < text.size() && text[i] != ',' && text[i] != '\r') {
        ADD_FAILURE() << "text after a closing quote at byte " << i;
        return records;
      }
      continue;
    }
    if (c == ',') {
      record.push_back(field);
      field.clear();
      quoted_field = false;
      ++i;
    } else if (c == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') {
        ADD_FAILURE() << "a CR without its LF at byte " << i;
        return records;
      }
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      quoted_field = false;
      i += 2;
    } else if (c == '\n' || c == '"') {
      ADD_FAILURE() << "a bare " << (c == '"' ? "quote" : "LF") << " at byte " << i;
      return records;
    } else {
      field += c;
      ++i;
    }
  }
  if (!record.empty() || !field.empty()) ADD_FAILURE() << "the last record has no CRLF";
  return records;
}

// What poppler's tools read from a PDF: its page count and size, its text
// in the order it was drawn (whitespace made single spaces), every word's box, and its fonts.
struct PdfFacts {
  int pages = 0;
  double width = 0, height = 0;
  std::string text;
  struct Word {
    double x0, y0, x1, y1;
    std::string text;
  };
  std::vector<Word> words;
  std::string fonts;
};

inline std::string single_spaced(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (space) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline PdfFacts read_pdf(const fs::path& pdf, const fs::path& scratch) {
  PdfFacts facts;
  const std::vector<std::string> env{"PATH=/usr/bin:/bin"};
  Ran info = run({on_path("pdfinfo"), pdf.string()}, env, scratch);
  EXPECT_EQ(info.code, 0) << info.err;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Pages:", 0) == 0) facts.pages = std::stoi(line.substr(6));
    if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str(), "Page size: %lf x %lf", &facts.width, &facts.height);
  }
  const fs::path txt = scratch / "text.txt";
  Ran text = run({on_path("pdftotext"), "-raw", "-enc", "UTF-8", pdf.string(), txt.string()}, env, scratch);
  EXPECT_EQ(text.code, 0) << text.err;
  facts.text = single_spaced(read_file(txt));
  const fs::path html = scratch / "words.html";
  Ran bbox = run({on_path("pdftotext"), "-bbox", "-enc", "UTF-8", pdf.string(), html.string()}, env, scratch);
  EXPECT_EQ(bbox.code, 0) << bbox.err;
  std::istringstream words(read_file(html));
  for (std::string line; std::getline(words, line);) {
    PdfFacts::Word w{};
    auto at = line.find("<word xMin=");
    if (at == std::string::npos) continue;
    if (std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.x0, &w.y0,
                    &w.x1, &w.y1) != 4)
      continue;
    auto open = line.find('>', at), close = line.find("</word>", at);
    if (open != std::string::npos && close != std::string::npos) w.text = line.substr(open + 1, close - open - 1);
    facts.words.push_back(w);
  }
  fs::remove(txt);
  fs::remove(html);
  Ran fonts = run({on_path("pdffonts"), pdf.string()}, env, scratch);
  EXPECT_EQ(fonts.code, 0) << fonts.err;
  facts.fonts = fonts.out;
  return facts;
}

// Fontconfig leaks a few hundred bytes of its configuration once, when a
// process first loads it (FcInitLoadConfigAndFonts, on pango's thread).
// Its frames carry no frame pointers, so the leak check sees only the
// library: what fontconfig itself allocated is passed over in the reports'
// tests and in the programs they run. The reports never call fontconfig;
// what they would leak of pango's, cairo's or glib's is still caught.
inline constexpr const char* kLeakSuppressions = "leak:libfontconfig.so\n";

}  // namespace reports_test
