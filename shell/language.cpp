// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/language.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace shell {

namespace {

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates).
bool utf8(std::string_view s) {
  // Each turn decodes one character and steps over all its bytes; more is the count of
  // continuation bytes the lead byte promises, or -1 for a byte that cannot lead. The size check
  // comes before those bytes are read, so a character cut off at the end is refused.
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (more < 0 || s.size() - i <= std::size_t(more)) return false;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t cp = more == 0 ? c : c & (0x3Fu >> more);
    for (int k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((d >> 6) != 0x2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The least code point each length may carry, indexed by more. The bytes C0 80 decode to 0,
    // below 0x80, and are refused as overlong.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += std::size_t(more) + 1;
  }
  return true;
}

constexpr std::uint32_t kMagic = 0x950412de;

// Reads and works out a plural rule's C expression of n: the ternary,
// || &&, == != < <= > >=, + -, * / %, unary ! and -, brackets, numbers.
class PluralRule {
 public:
  PluralRule(std::string_view text, long n) : s_(text), n_(n) {}
  // Works the rule out while parsing it, so it serves once per object: at_ is not wound back. Text
  // left over after a whole expression, such as the second n in "n n", makes the rule unreadable.
  std::optional<long> value() {
    long v = ternary();
    skip();
    if (bad_ || at_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n')) ++at_;
  }
  // Moves past op only when it matches, so callers can try one operator after another from the
  // same place.
  bool eat(std::string_view op) {
    skip();
    if (s_.substr(at_, op.size()) != op) return false;
    // "<" is not the start of "<=", nor "!" of "!=".
    if ((op == "<" || op == ">" || op == "!") && at_ + 1 < s_.size() && s_[at_ + 1] == '=') return false;
    at_ += op.size();
    return true;
  }
  // A rule nested deeper than any language needs, or whose numbers
  // overflow, is no rule.
  static constexpr int kDeepest = 64;
  // Each level of precedence is a method that calls the next tighter one, from here down to unary.
  // Both branches are parsed whatever c is, because parsing is what moves at_. The last branch
  // recurses, so "a ? b : c ? d : e" groups to the right.
  long ternary() {
    if (++depth_ > kDeepest) return bad_ = true, 0;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    long c = either();
    if (!eat("?")) return c;
    long a = ternary();
    if (!eat(":")) bad_ = true;
    long b = ternary();
    return c ? a : b;
  }
  // The call stands left of || on purpose: with v first, a true v would skip it and leave the
  // right operand unread, so "1 || 0" would fail on its leftover text. The same holds for && in
  // both().
  long either() {
    long v = both();
    while (eat("||")) v = both() || v;
    return v;
  }
  long both() {
    long v = equality();
    while (eat("&&")) v = equality() && v;
    return v;
  }
  long equality() {
    long v = comparison();
    for (;;) {
      if (eat("==")) v = v == comparison();
      else if (eat("!=")) v = v != comparison();
      else return v;
    }
  }
  long comparison() {
    long v = sum();
    for (;;) {
      if (eat("<=")) v = v <= sum();
      else if (eat(">=")) v = v >= sum();
      else if (eat("<")) v = v < sum();
      else if (eat(">")) v = v > sum();
      else return v;
    }
  }
  // The loop folds from the left, so "9 - 3 - 2" is 4. An overflow only sets bad_ and parsing goes
  // on; value() turns it into no result at the end.
  long sum() {
    long v = product();
    for (;;) {
      if (eat("+")) bad_ |= __builtin_add_overflow(v, product(), &v);
      else if (eat("-")) bad_ |= __builtin_sub_overflow(v, product(), &v);
      else return v;
    }
  }
  long product() {
    long v = unary();
    for (;;) {
      char op = eat("*") ? '*' : eat("/") ? '/' : eat("%") ? '%' : 0;
      if (!op) return v;
      // Division and remainder by zero, and the least long by -1, are undefined in C++, so both
      // are caught before the operator runs.
      long d = unary();
      if (op == '*') bad_ |= __builtin_mul_overflow(v, d, &v);
      else if (d == 0) bad_ = true, v = 0;
      else if (d == -1 && v == std::numeric_limits<long>::min()) bad_ = true, v = 0;
      else v = op == '/' ? v / d : v % d;
    }
  }
  // Shares depth_ with ternary(), so one pair of brackets costs two levels: 31 nested pairs around
  // n reach 64 and pass, a 32nd fails. The early return leaves depth_ raised, which does not
  // matter once bad_ is set.
  long unary() {
    if (++depth_ > kDeepest) return bad_ = true, 0;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    if (eat("!")) return !unary();
    if (eat("-")) {
      long v = unary();
      // The least long has no positive twin, so negating it would overflow.
      return v == std::numeric_limits<long>::min() ? (bad_ = true, 0) : -v;
    }
    if (eat("(")) {
      long v = ternary();
      if (!eat(")")) bad_ = true;
      return v;
    }
    skip();
    if (at_ < s_.size() && s_[at_] == 'n') return ++at_, n_;
    long v = 0;
    bool digits = false;
    // The bound stops a long number early. 12345678901 is read as far as 1234567890, and the 1
    // left over then makes value() fail.
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9' && v < 1000000000) {
      v = v * 10 + (s_[at_++] - '0');
      digits = true;
    }
    if (!digits) bad_ = true;
    return v;
  }

  std::string_view s_;
  long n_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool bad_ = false;
};

// The rule's "nplurals=N; plural=EXPR;" parts.
bool rule_parts(std::string_view rule, long& count, std::string_view& expr) {
  // Takes what stands between the name and the next semicolon, or the end of the rule if there is
  // none. Searching for "plural=" cannot hit "nplurals=", where an s comes before the equals sign.
  auto field = [&](std::string_view name, std::string_view& out) {
    std::size_t at = rule.find(name);
    if (at == std::string_view::npos) return false;
    out = rule.substr(at + name.size());
    out = out.substr(0, out.find(';'));
    return true;
  };
  std::string_view n;
  if (!field("nplurals=", n) || !field("plural=", expr)) return false;
  // The count goes through the same parser, which deals with spaces and stray text; an n in it
  // would count as 0 and be refused below.
  std::optional<long> c = PluralRule(n, 0).value();
  if (!c || *c < 1 || *c > 6) return false;
  count = *c;
  return true;
}

}  // namespace

// A form is given only if it lies from 0 to count - 1. With "nplurals=2; plural=n != 1;", n = 1
// gives form 0 and n = 5 gives form 1.
std::optional<int> plural_form(std::string_view rule, long n) {
  long count = 0;
  std::string_view expr;
  if (!rule_parts(rule, count, expr)) return std::nullopt;
  std::optional<long> v = PluralRule(expr, n).value();
  if (!v || *v < 0 || *v >= count) return std::nullopt;
  return int(*v);
}

std::optional<Catalogue> Catalogue::read_mo(std::string_view bytes, std::string& error) {
  // Numbers in the file's own byte order, which its magic number tells.
  bool swapped = false;
  // Puts four bytes together lowest first, whatever the machine's own order, then turns them round
  // if swapped is set. Testing at against the size first keeps the subtraction from wrapping.
  auto word = [&](std::size_t at, std::uint32_t& out) {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes[at + std::size_t(i)])) << (8 * i);
    if (swapped) v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    out = v;
    return true;
  };
  std::uint32_t magic = 0, revision = 0, count = 0, ids_at = 0, texts_at = 0;
  if (!word(0, magic)) return error = "too short for a compiled catalogue", std::nullopt;
  // The first word is read again with the bytes turned round; if that matches, swapped stays set
  // for every later number.
  if (magic != kMagic) {
    swapped = true;
    word(0, magic);
    if (magic != kMagic) return error = "not a compiled catalogue (no MO magic number)", std::nullopt;
  }
  if (!word(4, revision) || !word(8, count) || !word(12, ids_at) || !word(16, texts_at))
    return error = "its header is cut short", std::nullopt;
  if ((revision >> 16) > 1) return error = "a catalogue revision this game does not know", std::nullopt;
  // A string: its length and offset in a table; it must lie in the file
  // and end with the NUL that msgfmt writes after it.
  auto string_at = [&](std::uint32_t table, std::uint32_t i, std::string_view& out) {
    std::uint32_t length = 0, offset = 0;
    // A row is eight bytes, length then offset: for a table at 28, row 2 starts at 44 and its
    // offset stands at 48.
    const std::size_t row = std::size_t(table) + std::size_t(i) * 8;
    if (!word(row, length) || !word(row + 4, offset)) return false;
    // The <= keeps a byte for the NUL: in a file of 100 bytes, a string at 90 may have length 9
    // but not 10.
    if (offset > bytes.size() || bytes.size() - offset <= length || bytes[std::size_t(offset) + length] != '\0')
      return false;
    out = bytes.substr(offset, length);
    return true;
  };
  // Every text needs a row in both tables, 16 bytes together, so a file of 100 bytes can hold 6 at
  // most. This bounds the loop below before it starts.
  if (count > bytes.size() / 16) return error = "it says it holds more texts than it can", std::nullopt;
  Catalogue c;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view id, text;
    if (!string_at(ids_at, i, id) || !string_at(texts_at, i, text))
      return error = "text " + std::to_string(i + 1) + " lies outside the file", std::nullopt;
    if (!utf8(id) || !utf8(text)) return error = "text " + std::to_string(i + 1) + " is not UTF-8", std::nullopt;
    // The entry with the empty id holds the catalogue's header lines. It stays out of entries_ and
    // is read through header().
    if (id.empty()) {
      c.header_ = std::string(text);
      continue;
    }
    // A text with a plural form is keyed by its singular; its forms are
    // kept each with its own end.
    const std::size_t plural = id.find('\0');
    // The NUL added to plural texts also marks them: translate_plural() takes an entry without one
    // for a plain text and does not pick forms from it.
    if (plural == std::string_view::npos) c.entries_.emplace(std::string(id), std::string(text));
    else c.entries_.emplace(std::string(id.substr(0, plural)), std::string(text) + '\0');
  }
  // A rule that cannot be read, or that gives a form beyond its count for
  // some number, would pick a text that is not there.
  if (std::string rule = c.header("Plural-Forms"); !rule.empty())
    for (long n = 0; n <= 1000; ++n)
      if (!plural_form(rule, n)) return error = "its Plural-Forms rule \"" + rule + "\" cannot be read", std::nullopt;
  return c;
}

// Null stands for no usable translation, an empty one included, so callers fall back to the source
// text. A context is joined to the id by the byte 4, as gettext does in its catalogues, so one id
// can have a translation per context.
const std::string* Catalogue::find(std::string_view id, std::string_view context) const {
  if (id.empty()) return nullptr;
  std::string key;
  if (!context.empty()) key.append(context).push_back('\x04');
  key.append(id);
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

std::string Catalogue::translate(std::string_view id, std::string_view context) const {
  const std::string* t = find(id, context);
  if (!t) return std::string(id);
  return t->substr(0, t->find('\0'));  // a plural text's first form
}

std::string Catalogue::translate_plural(std::string_view id, std::string_view plural_id, long n) const {
  const std::string* t = find(id);
  std::optional<int> form = t ? plural_form(header("Plural-Forms"), n) : std::nullopt;
  if (t && form && t->find('\0') != std::string::npos) {
    std::string_view forms = *t;
    // Drops one form and its NUL per step: from "a", NUL, "bc", NUL, form 1 leaves "bc" in front.
    // If the entry has fewer forms than the rule counts, nothing is left and the source text is
    // used.
    for (int i = 0; i < *form && !forms.empty(); ++i) forms.remove_prefix(std::min(forms.size(), forms.find('\0') + 1));
    std::string_view chosen = forms.substr(0, forms.find('\0'));
    if (!chosen.empty()) return std::string(chosen);
  }
  // Also reached when the catalogue has no plural rule or the rule gives no form for n; the choice
  // then follows the source's two forms.
  return std::string(n == 1 ? id : plural_id);
}

std::string Catalogue::header(std::string_view field) const {
  std::string_view h = header_;
  while (!h.empty()) {
    std::size_t end = h.find('\n');
    std::string_view line = h.substr(0, end);
    // The colon must follow the name directly, so asking for "Language" does not match a
    // "Language-Team" line. The size test comes first so that line[field.size()] exists.
    if (line.size() > field.size() && line.substr(0, field.size()) == field && line[field.size()] == ':') {
      std::string_view value = line.substr(field.size() + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
    if (end == std::string_view::npos) break;
    h.remove_prefix(end + 1);
  }
  return {};
}

std::string tr(const Catalogue* language, std::string_view text) {
  return language ? language->translate(text) : std::string(text);
}

std::string tr_in(const Catalogue* language, std::string_view context, std::string_view text) {
  return language ? language->translate(text, context) : std::string(text);
}

// The number is put in after the form is chosen, so {n} works in translated and source texts
// alike.
std::string tr_n(const Catalogue* language, std::string_view one, std::string_view many, long n) {
  std::string form = language ? language->translate_plural(one, many, n) : std::string(n == 1 ? one : many);
  return fill_in(form, {{"n", std::to_string(n)}});
}

// Looks up each line as a text of its own and keeps the line breaks. Empty lines, also one after a
// final break, come out empty, since find() refuses an empty id.
std::string tr_lines(const Catalogue* language, std::string_view text) {
  if (!language) return std::string(text);
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    out += language->translate(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    at = end + 1;
  }
  return out;
}

// The source language comes first and once, even if a catalogue carries its code.
std::vector<std::string> language_codes(const std::map<std::string, Catalogue, std::less<>>& catalogues) {
  std::vector<std::string> out{std::string(kSourceLanguage)};
  for (const auto& [code, c] : catalogues)
    if (code != kSourceLanguage) out.push_back(code);
  return out;
}

std::optional<std::string> best_language(const std::vector<std::string>& codes, std::string_view wish) {
  std::string want;
  // Cuts the encoding or modifier off a locale name and folds the rest: "en_GB.UTF-8" becomes
  // "en-gb".
  for (char c : wish.substr(0, wish.find_first_of(".@"))) {
    if (c == '_') c = '-';
    want.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  }
  // Folds only a; b must be folded already, as want and base are.
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = char(std::tolower(static_cast<unsigned char>(a[i]))), y = b[i];
      if ((x == '_' ? '-' : x) != y) return false;
    }
    return true;
  };
  if (want.empty()) return std::nullopt;
  for (const std::string& code : codes)
    if (same(code, want)) return code;
  // The fallback goes from region to base only: "pt-br" may find "pt", but "pt" does not find
  // "pt-BR". The answer keeps the spelling used in codes.
  const std::string base = want.substr(0, want.find('-'));
  for (const std::string& code : codes)
    if (same(code, base)) return code;
  return std::nullopt;
}

// Makes one pass over text, so braces inside a value that was put in are not filled in again. A
// name without a value stays as written: with n = 3, "{n} {x}" gives "3 {x}".
std::string fill_in(std::string_view text, const std::map<std::string, std::string, std::less<>>& values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      std::size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        auto it = values.find(text.substr(i + 1, close - i - 1));
        if (it != values.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    // An unmatched brace is copied alone and the search resumes right after it, so with n = 3, "{a
    // {n}" still becomes "{a 3".
    out.push_back(text[i++]);
  }
  return out;
}

}  // namespace shell
