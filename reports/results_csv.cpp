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

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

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
  const std::int64_t local_s = floor_div(at_ms, 1000) + std::int64_t(offset_minutes) * 60;
  std::int64_t days = floor_div(local_s, 86400);
  const std::int64_t secs = local_s - days * 86400;
  // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const int off = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char out[160];
  std::snprintf(out, sizeof out, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld%c%02d:%02d", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
  return out;
}

void write_results_csv(const shell::ProgressSnapshot& progress, const shell::Library& library, std::ostream& out,
                       const UtcOffset& offset) {
  (void)library;  // the rows name a snack by its folder, which every attempt keeps
  std::map<std::string, const std::string*, std::less<>> names;
  for (const shell::PlayerCard& p : progress.players) names.emplace(p.id, &p.name);
  auto at = [&](std::int64_t ms) { return iso8601(ms, offset ? offset(ms) : 0); };
  out << "player,snack,game,score,stars,result,started,ended,seconds\r\n";
  for (const shell::AttemptRecord& a : progress.attempts) {
    auto name = names.find(a.player_id);
    // A clock set back during a game would make its length negative.
    const std::int64_t seconds = a.ended_at > a.started_at ? (a.ended_at - a.started_at) / 1000 : 0;
    out << csv_text_field(name != names.end() ? *name->second : std::string()) << ',' << csv_text_field(a.snack)
        << ',' << shell::game_kind_name(a.game) << ',' << a.score << ',' << a.stars << ',' << result_name(a.outcome)
        << ',' << at(a.started_at) << ',' << at(a.ended_at) << ',' << seconds << "\r\n";
  }
}

}  // namespace reports
