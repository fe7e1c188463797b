#include "reports/results_csv.h"

#include <cstdio>
#include <map>

namespace reports {

namespace {

// The text with every byte sequence that is not UTF-8 (a stray byte, an
// overlong form, a surrogate, past U+10FFFF) replaced by U+FFFD: a name the
// file holds is printed as a spreadsheet can read it.
std::string valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok) {
      static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kLeast[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string quoted_if_needed(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const char* result_name(shell::Outcome outcome) {
  switch (outcome) {
    case shell::Outcome::Won: return "won";
    case shell::Outcome::TimedOut: return "timeout";
    case shell::Outcome::Left: return "left";
  }
  return "left";
}

}  // namespace

std::string csv_text_field(std::string_view text) {
  std::string field = valid_utf8(text);
  // A spreadsheet reads a cell that starts with one of these as a formula
  // (=HYPERLINK(...), +cmd|...); the apostrophe is the usual way to say
  // "text", and a spreadsheet shows the name without it.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    field.insert(field.begin(), '\'');
  return quoted_if_needed(field);
}

std::string iso8601(std::int64_t at_ms, int offset_minutes) {
  const shell::CivilTime t = shell::civil_time(at_ms, offset_minutes);
  const std::int64_t year = t.year, month = t.month, day = t.day, secs = t.seconds;
  const int off = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char out[160];
  std::snprintf(out, sizeof out, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld%c%02d:%02d", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
  return out;
}

void write_results_csv(const shell::ProgressSnapshot& progress, const shell::Library& library, std::string& out,
                       const UtcOffset& offset) {
  (void)library;  // the rows name a snack by its folder, which every attempt keeps
  std::map<std::string, const std::string*, std::less<>> names;
  for (const shell::PlayerCard& p : progress.players) names.emplace(p.id, &p.name);
  auto at = [&](std::int64_t ms) { return iso8601(ms, offset ? offset(ms) : 0); };
  out += "player,snack,game,score,stars,result,started,ended,seconds\r\n";
  for (const shell::AttemptRecord& a : progress.attempts) {
    auto name = names.find(a.player_id);
    // A clock set back during a game would make its length negative.
    const std::int64_t seconds = a.ended_at > a.started_at ? (a.ended_at - a.started_at) / 1000 : 0;
    out += csv_text_field(name != names.end() ? *name->second : std::string()) + ',' + csv_text_field(a.snack) + ',' +
           shell::game_kind_name(a.game) + ',' + std::to_string(a.score) + ',' + std::to_string(a.stars) + ',' +
           result_name(a.outcome) + ',' + at(a.started_at) + ',' + at(a.ended_at) + ',' + std::to_string(seconds) +
           "\r\n";
  }
}

}  // namespace reports
