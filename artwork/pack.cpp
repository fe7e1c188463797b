// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork/pack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "shell/kitchen_table.h"

namespace artwork {

namespace {

constexpr std::string_view kMagic = "DAPURPK6";

// ---- the field lists: the one place that says what a pack holds ----------------
// `io` is a Writer or a Reader; each calls io(field) in the same order.

template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::TextStyle> {
  io(v.size), io(v.bold), io(v.color), io(v.align);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Placement> {
  io(v.type), io(v.name), io(v.ref), io(v.text), io(v.x), io(v.y), io(v.w), io(v.h), io(v.first), io(v.last);
  io(v.opacity), io(v.rotation), io(v.raster_w), io(v.raster_h), io(v.style), io(v.with), io(v.with_hidden), io(v.where);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Symbol> {
  io(v.name), io(v.clip_class), io(v.type), io(v.frames), io(v.placements), io(v.stops), io(v.where);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Picture> {
  io(v.name), io(v.file), io(v.w), io(v.h);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::StepAction> {
  io(v.kind), io(v.control), io(v.shows), io(v.points), io(v.play_from_2), io(v.also_show), io(v.also_hide);
  io(v.knob_frame), io(v.flame_on), io(v.where);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::StepWatcher> {
  io(v.id), io(v.shown), io(v.hidden), io(v.target), io(v.hide_distractors);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::StrokeStep> {
  io(v.suffix), io(v.tool), io(v.advance), io(v.hint);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Step> {
  io(v.hide), io(v.actions), io(v.watcher), io(v.stroke), io(v.next_arrow), io(v.where);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::KitchenFlow> {
  io(v.narration), io(v.back_stops_sound), io(v.finish_stops_sound), io(v.watcher_stops_countdown);
  io(v.retry_stops_sound), io(v.menu_stops_sound);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::KitchenTable> {
  io(v.snack), io(v.flow), io(v.steps), io(v.where);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Quizzes> {
  io(v.won_score_dx), io(v.won_score_dy);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::SnackLesson> {
  io(v.facts), io(v.back), io(v.game_list), io(v.instructions), io(v.instructions_back), io(v.narration);
  io(v.won_controls_stop), io(v.retry_stops), io(v.menu_to_intro);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::SnackQuiz> {
  io(v.correct), io(v.distractors), io(v.help), io(v.panel), io(v.back);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::SnackRecipe> {
  io(v.card), io(v.next), io(v.previous);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Snack> {
  io(v.name), io(v.category), io(v.title), io(v.in_sentence), io(v.lesson), io(v.quiz), io(v.recipe);
  io(v.steps), io(v.file), io(v.line);
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, shell::Catalogue> {
  io(v.entries()), io(v.header_text());
}
template <class IO, class T>
void fields(IO& io, T& v) requires std::is_same_v<std::remove_const_t<T>, Pack> {
  io(v.library.snacks), io(v.library.symbols), io(v.library.pictures), io(v.library.stage), io(v.library.kitchens),
      io(v.library.quizzes), io(v.library.languages), io(v.sound_ms);
}

// ---- writing ------------------------------------------------------------------------
// Numbers as little-endian varints (signed ones zigzagged), every text once
// in a table and then by its index. A double is one varint, its form in the
// two low bits: 0 a whole number n, 1 hundredths n / 100 (the artwork's
// coordinates and sizes are nearly all one or the other, so that most take
// one to three bytes rather than eight), 2 its eight bytes following; only
// a form that gives back the very same bits is taken.
enum DoubleForm : unsigned { kWhole = 0, kHundredths = 1, kBits = 2 };
constexpr double kLargestExact = 9007199254740992.0;  // 2^53: every whole number up to it is a double

class Writer {
 public:
  void operator()(const std::string& s) { unsigned_(text_index(s)); }
  void operator()(bool b) { body_.push_back(char(b)); }
  void operator()(int v) { signed_(v); }
  void operator()(long long v) { signed_(v); }
  void operator()(double d) {
    if (const auto n = whole(d)) return unsigned_((zigzag(*n) << 2) | kWhole);
    if (const auto n = whole(std::round(d * 100)); n && same_bits(double(*n) / 100, d))
      return unsigned_((zigzag(*n) << 2) | kHundredths);
    unsigned_(kBits);
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) body_.push_back(char(bits >> (8 * i)));
  }
  // Where a thing was written in the scene files, as a step from the last
  // one: most follow the one before in the same file, a few lines further
  // on. One varint: its low bit 0, the same file and the line that many
  // lines on (zigzagged); 1, another file, whose text index is the rest,
  // and its line whole after it.
  void operator()(const shell::SourceLoc& at) {
    if (at.file == last_at_.file) {
      unsigned_(zigzag(static_cast<long long>(at.line) - last_at_.line) << 1);
    } else {
      unsigned_((text_index(at.file.str()) << 1) | 1);
      signed_(at.line);
    }
    last_at_ = at;
  }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(E e) {
    signed_(static_cast<long long>(e));
  }
  template <class T>
  void operator()(const std::vector<T>& items) {
    unsigned_(items.size());
    for (const T& t : items) (*this)(t);
  }
  template <class T>
  void operator()(const std::optional<T>& o) {
    (*this)(o.has_value());
    if (o) (*this)(*o);
  }
  template <class T>
  void operator()(const std::shared_ptr<const T>& p) {
    (*this)(p != nullptr);
    if (p) (*this)(*p);
  }
  template <class V, class C>
  void operator()(const std::map<std::string, V, C>& m) {
    unsigned_(m.size());
    for (const auto& [k, v] : m) (*this)(k), (*this)(v);
  }
  template <class T>
    requires(std::is_class_v<T> && !std::is_same_v<T, std::string>)
  void operator()(const T& v) {
    fields(*this, v);
  }

  // The magic, the text table, then the fields that point into it.
  std::string finish() {
    // The table is complete only after the last field, yet must be read first. So the fields are
    // set aside and body_ is used again for the table. That leaves the Writer good for one pack.
    std::string fields_written;
    std::swap(body_, fields_written);
    unsigned_(table_.size());
    for (const std::string* s : table_) {
      unsigned_(s->size());
      body_.append(*s);
    }
    return std::string(kMagic) + body_ + fields_written;
  }

 private:
  void unsigned_(unsigned long long v) {
    do {
      unsigned char byte = v & 0x7f;
      v >>= 7;
      body_.push_back(char(byte | (v ? 0x80 : 0)));
    } while (v);
  }
  static unsigned long long zigzag(long long v) {
    return (static_cast<unsigned long long>(v) << 1) ^ (v < 0 ? ~0ull : 0ull);
  }
  void signed_(long long v) { unsigned_(zigzag(v)); }
  unsigned long long text_index(const std::string& s) {
    auto [it, fresh] = index_.try_emplace(s, index_.size());
    if (fresh) table_.push_back(&it->first);
    return it->second;
  }
  static bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  // The whole number d is, if it is one that a varint of the form carries
  // exactly (its two form bits left room for); not -0, which is no integer's.
  static std::optional<long long> whole(double d) {
    if (!(std::fabs(d) < kLargestExact / 4) || std::trunc(d) != d || std::signbit(d) != (d < 0)) return std::nullopt;
    return static_cast<long long>(d);
  }

  std::string body_;
  std::map<std::string, unsigned long long> index_;
  std::vector<const std::string*> table_;
  shell::SourceLoc last_at_;
};

// ---- reading ------------------------------------------------------------------------
// Every read checks what is left; the first fault stops everything after it.

class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}

  bool read_table() {
    unsigned long long n = unsigned_();
    if (n > in_.size()) return fail("the text table is longer than the file");
    table_.reserve(n);
    for (unsigned long long i = 0; i < n && ok(); ++i) {
      unsigned long long len = unsigned_();
      if (len > in_.size() - at_) return fail("a text runs past the end of the file");
      table_.push_back(in_.substr(at_, len));
      at_ += len;
    }
    files_.resize(table_.size());
    return ok();
  }

  void operator()(std::string& s) {
    unsigned long long i = unsigned_();
    if (i < table_.size()) s.assign(table_[i].data(), table_[i].size());
    else fail("a text index outside the table");
  }
  void operator()(bool& b) {
    unsigned char c = byte();
    if (c > 1) fail("a yes-or-no that is neither");
    b = c == 1;
  }
  void operator()(int& v) { v = int(signed_()); }
  void operator()(long long& v) { v = signed_(); }
  void operator()(double& d) {
    const unsigned long long v = unsigned_();
    const auto n = static_cast<double>(unzigzag(v >> 2));
    switch (v & 3) {
      case kWhole: d = n; return;
      case kHundredths: d = n / 100; return;
      case kBits: {
        if (v != kBits) break;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        std::memcpy(&d, &bits, sizeof d);
        return;
      }
    }
    fail("a number of no known form");
  }
  void operator()(shell::SourceLoc& at) {
    const unsigned long long v = unsigned_();
    if (v & 1) {
      if ((v >> 1) >= table_.size()) return void(fail("a text index outside the table"));
      last_at_.file = file_name(v >> 1);
      last_at_.line = int(signed_());
    } else {
      last_at_.line = int(last_at_.line + unzigzag(v >> 1));
    }
    at = last_at_;
  }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(E& e) {
    e = static_cast<E>(signed_());
  }
  template <class T>
  void operator()(std::vector<T>& items) {
    unsigned long long n = count();
    items.clear();
    // Made at its size at once, rather than grown and copied (within reason:
    // a broken file may claim any count its bytes allow).
    items.reserve(std::size_t(std::min<unsigned long long>(n, 4096)));
    for (unsigned long long i = 0; i < n && ok(); ++i) (*this)(items.emplace_back());
    items.shrink_to_fit();  // the library stays for the whole game: no room to grow
  }
  template <class T>
  void operator()(std::optional<T>& o) {
    bool has = false;
    (*this)(has);
    o.reset();
    if (has) (*this)(o.emplace());
  }
  template <class T>
  void operator()(std::shared_ptr<const T>& p) {
    bool has = false;
    (*this)(has);
    p.reset();
    if (!has) return;
    auto made = std::make_shared<T>();
    (*this)(*made);
    p = std::move(made);
  }
  template <class V, class C>
  void operator()(std::map<std::string, V, C>& m) {
    unsigned long long n = count();
    m.clear();
    for (unsigned long long i = 0; i < n && ok(); ++i) {
      std::string key;
      (*this)(key);
      V value{};
      (*this)(value);
      if (!ok()) break;
      // Written in the map's order: each one goes at the end, with no search.
      const std::size_t before = m.size();
      m.emplace_hint(m.end(), std::move(key), std::move(value));
      if (m.size() == before) fail("a name given twice");
    }
  }
  template <class T>
    requires(std::is_class_v<T> && !std::is_same_v<T, std::string>)
  void operator()(T& v) {
    fields(*this, v);
  }

  bool ok() const { return error_ == nullptr; }
  bool at_end() const { return at_ == in_.size(); }
  std::string error() const { return error_ ? error_ : ""; }

 private:
  bool fail(const char* why) {
    if (!error_) error_ = why;
    at_ = in_.size();
    return false;
  }
  unsigned char byte() {
    if (at_ >= in_.size()) return fail("the file ends too soon"), 0;
    return static_cast<unsigned char>(in_[at_++]);
  }
  // Most numbers are one byte (small counts, text indexes, lines a step
  // on): those are read at once, the rest a byte at a time.
  unsigned long long unsigned_() {
    if (at_ < in_.size()) {
      const auto first = static_cast<unsigned char>(in_[at_]);
      if (!(first & 0x80)) return ++at_, first;
    }
    return long_unsigned();
  }
  unsigned long long long_unsigned() {
    unsigned long long v = 0;
    for (int shift = 0; ok(); shift += 7) {
      if (shift > 63) return fail("a number too long"), 0;
      unsigned char b = byte();
      v |= static_cast<unsigned long long>(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
    }
    return v;
  }
  static long long unzigzag(unsigned long long u) { return static_cast<long long>((u >> 1) ^ (~(u & 1) + 1)); }
  long long signed_() { return unzigzag(unsigned_()); }
  // The file name that text is, made once for the pack (a few dozen files
  // for thousands of places).
  const shell::FileName& file_name(std::size_t i) {
    if (files_[i].empty()) files_[i] = shell::FileName(table_[i]);
    return files_[i];
  }
  // A number of items: each takes at least one byte, so no more than are left.
  unsigned long long count() {
    unsigned long long n = unsigned_();
    if (n > in_.size() - at_) return fail("a list longer than the file"), 0;
    return n;
  }

  std::string_view in_;
  size_t at_ = 0;
  std::vector<std::string_view> table_;  // into the pack's bytes
  std::vector<shell::FileName> files_;   // by text index, as each is first met
  const char* error_ = nullptr;  // the first fault, or none
  shell::SourceLoc last_at_;
};

}  // namespace

std::string write_pack(const Pack& pack) {
  Writer w;
  w(pack);
  return w.finish();
}

std::optional<Pack> read_pack(std::string_view bytes, std::string& error) {
  if (!bytes.starts_with(kMagic)) {
    error = "not an artwork pack of this version";
    return std::nullopt;
  }
  Reader r(bytes.substr(kMagic.size()));
  Pack pack;
  if (r.read_table()) r(pack);
  // The scene table is made from the snacks, as the loader made it.
  pack.library.scenes = shell::SceneTable(pack.library.snacks);
  if (r.ok() && !r.at_end()) error = "bytes left over after the artwork";
  else if (!r.ok()) error = r.error();
  if (!error.empty()) return std::nullopt;
  return pack;
}

bool same_library(const shell::Library& a, const shell::Library& b) {
  if (a.symbols != b.symbols || a.pictures != b.pictures || !(a.stage == b.stage)) return false;
  if (!(a.quizzes == b.quizzes) || a.snacks != b.snacks || !(a.scenes == b.scenes)) return false;
  if (a.languages != b.languages) return false;
  if (a.kitchens.size() != b.kitchens.size()) return false;
  for (auto ia = a.kitchens.begin(), ib = b.kitchens.begin(); ia != a.kitchens.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !ia->second != !ib->second) return false;
    if (ia->second && !(*ia->second == *ib->second)) return false;
  }
  return true;
}

}  // namespace artwork
