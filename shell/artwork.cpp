// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/artwork.h"

#include <algorithm>
#include <mutex>
#include <ostream>
#include <set>

namespace shell {

namespace {

// Every file name made so far. A set's texts never move, and none is ever
// taken out, so a FileName may point at one for as long as the program runs.
struct FileNames {
  std::mutex lock;
  std::set<std::string, std::less<>> names;
};
FileNames& file_names() {
  static FileNames* const all = new FileNames;  // never destroyed: names outlive every static
  return *all;
}

}  // namespace

FileName::FileName(std::string_view name) {
  if (name.empty()) return;
  FileNames& all = file_names();
  std::lock_guard<std::mutex> hold(all.lock);
  auto it = all.names.find(name);
  if (it == all.names.end()) it = all.names.emplace(name).first;
  text_ = &*it;
}

const std::string& FileName::str() const {
  static const std::string none;
  return text_ ? *text_ : none;
}

std::ostream& operator<<(std::ostream& out, const FileName& f) { return out << f.str(); }

Rect Rect::united(const Rect& o) const {
  // Empty sides are skipped, otherwise a default Rect would stretch the union to 0, 0.
  if (o.empty()) return *this;
  if (empty()) return o;
  return {std::min(l, o.l), std::min(t, o.t), std::max(r, o.r), std::max(b, o.b)};
}

bool Symbol::stops_on(int frame) const {
  return std::find(stops.begin(), stops.end(), frame) != stops.end();
}

const Symbol* Library::symbol(std::string_view name) const {
  auto it = symbols.find(name);
  return it == symbols.end() ? nullptr : &it->second;
}

const Picture* Library::picture(std::string_view name) const {
  auto it = pictures.find(name);
  return it == pictures.end() ? nullptr : &it->second;
}

const Snack* Library::snack(std::string_view name) const {
  int i = snack_index(name);
  return i < 0 ? nullptr : &snacks[std::size_t(i)];
}

int Library::snack_index(std::string_view name) const {
  for (std::size_t i = 0; i < snacks.size(); ++i)
    if (snacks[i].name == name) return int(i);
  return -1;
}

}  // namespace shell
