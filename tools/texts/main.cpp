// SPDX-License-Identifier: GPL-3.0-or-later
// dapur-texts: every text that the artwork shows, as the loader reads it
// (labels and the first words of text boxes, in every scene and symbol,
// with what the loader writes itself, such as the snacks' names under their
// buttons), one per line: "file<TAB>line<TAB>text", the text with \n, \t
// and \\ written as escapes. tools/extract-texts makes the catalogues'
// template from it. Texts without a letter (numbers, signs) are no words to
// translate and are left out.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "artwork/loader.h"

namespace {

bool has_letter(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80 || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
  return false;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out.push_back(c);
  }
  return out;
}

// With --boxes, each text's room too, for a translator's checks: its box
// (w, h), font size, bold, and whether a read-aloud speaker stands in the
// box beside the words (then a longer line would run under it).
void list(const std::vector<shell::Placement>& layers, bool boxes) {
  for (const shell::Placement& p : layers) {
    if (p.type != shell::PlacementType::Label && p.type != shell::PlacementType::TextBox) continue;
    if (!has_letter(p.text)) continue;
    std::cout << p.where.file << '\t' << p.where.line << '\t' << escaped(p.text);
    if (boxes) {
      bool speaker = false;
      for (const shell::Placement& q : layers)
        if (q.type == shell::PlacementType::Symbol && q.name.starts_with("dengar") && q.first <= p.last &&
            q.last >= p.first && q.x >= p.x && q.x < p.x + p.w && q.y < p.y + p.h && q.y + 64 > p.y)
          speaker = true;
      std::cout << '\t' << p.w << '\t' << p.h << '\t' << p.style.size << '\t' << p.style.bold << '\t' << speaker;
    }
    std::cout << '\n';
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool boxes = argc == 2 && std::string(argv[1]) == "--boxes";
  try {
    const shell::Library lib = artwork::load_embedded();
    list(lib.stage.placements, boxes);
    for (const auto& [name, symbol] : lib.symbols) list(symbol.placements, boxes);
    std::cout.flush();
    return std::cout ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dapur-texts: %s\n", e.what());
    return 1;
  }
}
