// SPDX-License-Identifier: GPL-3.0-or-later
// The game's languages. Indonesian is the game's own: every text is written
// in it, in the artwork and in the scripts, and it needs no catalogue. Every
// other language is a catalogue that gettext's msgfmt compiled from
// po/<code>.po (its MO form, read here from bytes): it maps an Indonesian
// text to that language's. A text the catalogue lacks (untranslated, or
// fuzzy, which msgfmt leaves out) is shown in Indonesian.
//
// A text that needs telling apart from the same Indonesian words used
// elsewhere carries a context, as gettext's msgctxt.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Marks a text for the catalogues' template (tools/extract-texts) where it
// is written, for a script that translates it later, when it is shown.
constexpr const char* N_(const char* text) { return text; }
constexpr const char* NC_(const char* context, const char* text) { return (void)context, text; }

// The game's own language: its texts are the catalogues' keys.
inline constexpr std::string_view kSourceLanguage = "id";
// The text that names a language in that language: its catalogue's
// translation of these words in this context ("English").
inline constexpr std::string_view kLanguageNameContext = "language name";
// TRANSLATORS: the name of your language, in your language ("English"): the
// title's language pill shows it.
inline constexpr std::string_view kSourceLanguageName = NC_("language name", "Bahasa Indonesia");

class Catalogue {
 public:
  Catalogue() = default;
  // A catalogue from a compiled MO file's bytes; nothing, and why in
  // `error`, when they are not one (cut short, a table outside the file, a
  // text that is not UTF-8 ...).
  static std::optional<Catalogue> read_mo(std::string_view bytes, std::string& error);

  // The translation of `id` (in `context`, when it has one), or null.
  const std::string* find(std::string_view id, std::string_view context = {}) const;
  // The translation, or `id` itself when there is none.
  std::string translate(std::string_view id, std::string_view context = {}) const;
  // A text that changes with a number: the catalogue's form for `n` (its
  // Plural-Forms rule picks it), or, without one, `id` for one and
  // `plural_id` for any other number, as gettext's ngettext does.
  std::string translate_plural(std::string_view id, std::string_view plural_id, long n) const;
  // A field of the catalogue's header ("Language"), empty when it has none.
  std::string header(std::string_view field) const;

  // Every translation, keyed as MO files key them: "context\x04id", or
  // "id" alone (a text with a plural form: its singular id, and its forms
  // one after the other, each ended by "\0"). The header (id "") is kept
  // apart.
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  std::map<std::string, std::string, std::less<>>& entries() { return entries_; }
  const std::string& header_text() const { return header_; }
  std::string& header_text() { return header_; }
  bool operator==(const Catalogue&) const = default;

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  std::string header_;
};

// The form that a Plural-Forms rule ("nplurals=2; plural=(n != 1);")
// gives `n`, or nothing for a rule that cannot be read or gives a form
// beyond nplurals. The rule is a C expression of n.
std::optional<int> plural_form(std::string_view rule, long n);

class Catalogue;
// Words in a language: `text` is Indonesian, and so is what comes back
// without a catalogue (null) or without a translation in it. tr_n picks the
// form for n, "{n} menit", as the language counts, and fills in {n}.
std::string tr(const Catalogue* language, std::string_view text);
std::string tr_in(const Catalogue* language, std::string_view context, std::string_view text);
std::string tr_n(const Catalogue* language, std::string_view one, std::string_view many, long n);

// A message whose lines are each a text of its own (a grown-up's notice: a
// sentence, then a file's name), each line translated alone.
std::string tr_lines(const Catalogue* language, std::string_view text);

// The languages a build knows: Indonesian, then each catalogue in the order
// of its code.
std::vector<std::string> language_codes(const std::map<std::string, Catalogue, std::less<>>& catalogues);

// The language of `codes` that a wish names: "en", "en-GB", "en_US.UTF-8"
// (a window's DAPUR_LANG, a page's navigator.language) all ask for "en"
// when there is no "en-gb" itself. Nothing when none fits.
std::optional<std::string> best_language(const std::vector<std::string>& codes, std::string_view wish);

// "{name}" in `text` replaced by each value given, in one pass (a value
// that holds braces stays as it is); a name not given stays written.
std::string fill_in(std::string_view text, const std::map<std::string, std::string, std::less<>>& values);

}  // namespace shell
