// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/pages.h"

#include <dlfcn.h>

#include <mutex>

namespace reports::pages {

namespace {

// Joined to each folder in module_places(), and named in the message when no place has the file.
constexpr const char* kModule = "dapur-pages.so";

using RecipeFn = bool(const shell::Library&, std::string_view, const std::filesystem::path&, std::string&);
using CertificateFn = bool(const shell::PlayerCard&, const std::vector<std::string>&, std::string_view,
                           const std::filesystem::path&, std::string&);

// Both pointers are set or both are null; when null, `missing` holds the text the two callers hand
// back.
struct Module {
  RecipeFn* recipe = nullptr;
  CertificateFn* certificate = nullptr;
  std::string missing;  // why it could not be loaded
};

const Module& module() {
  // Runs once, on the first call, and the outcome is kept: after a failed attempt, a module put in
  // place later is not seen until the program restarts.
  static const Module loaded = [] {
    Module m;
    std::string tried;
    for (const std::filesystem::path& place : module_places()) {
      std::error_code ec;
      if (!std::filesystem::exists(place, ec)) continue;
      // RTLD_NOW resolves the module's functions here, so a missing dependency gives a null handle
      // and a reason, not a failure halfway through a page.
      void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* why = ::dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(why ? why : place.string());
        continue;
      }
      // dlsym checks no types: RecipeFn and CertificateFn must be kept matching the extern "C"
      // functions in reports/pages_module.cpp by hand.
      m.recipe = reinterpret_cast<RecipeFn*>(::dlsym(handle, "dapur_recipe_pdf"));
      m.certificate = reinterpret_cast<CertificateFn*>(::dlsym(handle, "dapur_certificate_pdf"));
      if (m.recipe && m.certificate) return m;
      tried += (tried.empty() ? "" : "; ") + place.string() + " is not the game's";
      // Drops a half match, so the callers' null tests stay right if no later place serves.
      m.recipe = nullptr, m.certificate = nullptr;
    }
    m.missing = "cannot print: " + (tried.empty() ? std::string(kModule) + " is missing" : tried);
    return m;
  }();
  return loaded;
}

}  // namespace

std::vector<std::filesystem::path> module_places() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return {};
  // For /opt/game/bin/play: /opt/game/bin/dapur-pages.so, then
  // /opt/game/lib/dapur-nusantara/dapur-pages.so.
  return {here / kModule, here.parent_path() / "lib" / "dapur-nusantara" / kModule};
}

bool recipe_pdf(const shell::Library& library, std::string_view snack, const std::filesystem::path& file,
                std::string& error) {
  const Module& m = module();
  if (!m.recipe) return error = m.missing, false;
  return m.recipe(library, snack, file, error);
}

bool certificate_pdf(const shell::PlayerCard& player, const std::vector<std::string>& dishes_cooked,
                     std::string_view date, const std::filesystem::path& file, std::string& error) {
  const Module& m = module();
  if (!m.certificate) return error = m.missing, false;
  return m.certificate(player, dishes_cooked, date, file, error);
}

}  // namespace reports::pages
