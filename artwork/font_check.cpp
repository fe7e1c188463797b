// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork/font_check.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace artwork {

namespace {

// Checks a font from the outside in: its header, the size of its table directory, each table's
// bounds and checksum, and last which tables are there. The first problem found is returned as
// text and ends the check. The big-endian helpers test no bounds themselves, so font_problem has
// to know that the bytes are there before it calls them.
std::uint32_t be32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

std::uint16_t be16(std::string_view b, std::size_t at) {
  return std::uint16_t(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}

// The sum of a table's big-endian 32-bit words, its last one padded with zeros.
std::uint32_t table_sum(std::string_view b, std::size_t at, std::size_t length) {
  // Unsigned, so the sum wraps at 32 bits as the checksum requires. Five bytes 00 00 00 01 02 add
  // 0x00000001 and 0x02000000, the last word being padded.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < length ? static_cast<unsigned char>(b[at + i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// Bytes outside printable ASCII become '?', so that a damaged tag still gives a readable message.
std::string tag_name(std::uint32_t tag) {
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((tag >> shift) & 0xff);
    name += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return name;
}

}  // namespace

std::string font_problem(std::string_view b) {
  constexpr std::size_t kHeader = 12, kRecord = 16;
  if (b.size() < kHeader) return "cut short: " + std::to_string(b.size()) + " bytes, less than a font's header";
  const std::uint32_t version = be32(b, 0);
  if (version != 0x00010000 && version != 0x4f54544f /* OTTO */ && version != 0x74727565 /* true */)
    return "not a font: it does not start as a TrueType or OpenType file";
  const std::size_t tables = be16(b, 4);
  if (tables == 0) return "damaged: its table directory is empty";
  // Ten tables need 12 + 10 * 16 = 172 bytes; past this test every record can be read.
  if (b.size() < kHeader + tables * kRecord)
    return "cut short: " + std::to_string(b.size()) + " bytes, less than its table directory of " +
           std::to_string(tables) + " tables";
  std::set<std::string> found;
  std::uint64_t end = 0;  // where the last table and its padding to four bytes end
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = kHeader + i * kRecord;
    const std::uint32_t tag = be32(b, record), sum = be32(b, record + 4);
    // Kept in 64 bits, since the sum of two 32-bit values could wrap and slip past the bounds
    // test.
    const std::uint64_t offset = be32(b, record + 8), length = be32(b, record + 12);
    const std::string name = tag_name(tag);
    if (offset + length > b.size())
      return "cut short: its table '" + name + "' ends at byte " + std::to_string(offset + length) + " of a file of " +
             std::to_string(b.size());
    // head's own sum leaves out its checkSumAdjustment (bytes 8 to 11).
    std::uint32_t actual = table_sum(b, std::size_t(offset), std::size_t(length));
    // The length test keeps the read of bytes 8 to 11 inside the table.
    if (name == "head" && length >= 12) actual -= be32(b, std::size_t(offset) + 8);
    if (actual != sum) return "damaged: its table '" + name + "' fails its checksum";
    found.insert(name);
    // Rounds up to four bytes: a table at 100 of length 10 ends at 112. A file of 110 bytes passes
    // the bounds test above but fails the one after the loop.
    end = std::max(end, offset + ((length + 3) & ~std::uint64_t(3)));
  }
  if (end > b.size())
    return "cut short: the file ends at byte " + std::to_string(b.size()) + ", before its last table's end at " +
           std::to_string(end);
  // Once 'glyf' is there 'loca' must be too, and a CFF table does not make up for its absence.
  const bool outlines = found.count("glyf") ? found.count("loca") > 0 : found.count("CFF ") || found.count("CFF2");
  if (!outlines) return "damaged: it has no glyph outlines ('glyf' and 'loca', or 'CFF ')";
  for (const char* needed : {"cmap", "head", "hhea", "hmtx", "maxp"})
    if (!found.count(needed)) return std::string("damaged: it has no '") + needed + "' table";
  return {};
}

}  // namespace artwork
