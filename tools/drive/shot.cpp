// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's `shot` command as the tests and the review of pictures use it:
// the stage drawn by the window's own renderer. Kept apart from the driver so
// that dapur-drive loads SDL only when a script asks for a picture
// (tools/drive/shot_module.cpp).
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/renderer.h"
#include "tools/drive/driver.h"

namespace drive {

// The picture is made in a private temporary file and then copied with
// every write checked: a full disk or a device that refuses bytes is an
// error, never a cut-off picture reported as written.
namespace {

// A file name as an error shows it: a long one keeps its start and its end,
// so that the reason after it is never what the error line's cut takes.
std::string shown(const std::string& file) {
  constexpr std::size_t kStart = 60, kEnd = 40;
  if (file.size() <= kStart + kEnd + 3) return file;
  return file.substr(0, kStart) + "..." + file.substr(file.size() - kEnd);
}

std::string cannot_write(const std::string& file, int err) {
  return "cannot write " + shown(file) + ": " + std::strerror(err);
}

// The signals that end the driver (Ctrl+C, kill, a closed terminal) wait
// while a picture is made and copied, and end it once its temporary file
// is gone: no temporary file, and no half-copied picture, is left behind.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    held_ = ::pthread_sigmask(SIG_BLOCK, &held, &before_) == 0;
  }
  ~SignalsHeld() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
  bool held_ = false;
};

}  // namespace

Driver::ShotFn Driver::default_shot() {
  return [](const shell::Stage& stage, const std::string& file, std::string& error) {
    const SignalsHeld held;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string temp = (dir / "dapur-shot-XXXXXX").string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return error = "cannot make a temporary file in " + shown(dir.string()) + ": " + std::strerror(errno), false;
    ::close(fd);
    bool ok = platform::save_shot(stage, temp, error);
    if (ok) {
      std::FILE* in = std::fopen(temp.c_str(), "rb");
      std::FILE* to = in ? std::fopen(file.c_str(), "wb") : nullptr;
      if (!in || !to) {
        ok = false;
        error = in ? cannot_write(file, errno) : "cannot read the picture back: " + std::string(std::strerror(errno));
      } else {
        char buffer[1 << 16];
        std::size_t n;
        while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
          ok = std::fwrite(buffer, 1, n, to) == n;
        ok = ok && !std::ferror(in) && std::fflush(to) == 0;
        if (!ok) error = cannot_write(file, errno);
      }
      // No picture is better than half of one: a plain file that took only
      // part of it goes (a device such as /dev/full, or a pipe, stays).
      struct stat written {};
      const bool plain_file = to && ::fstat(::fileno(to), &written) == 0 && S_ISREG(written.st_mode);
      if (in) std::fclose(in);
      if (to && std::fclose(to) != 0 && ok) {
        ok = false;
        error = cannot_write(file, errno);
      }
      if (!ok && plain_file) std::remove(file.c_str());
    }
    std::remove(temp.c_str());
    return ok;
  };
}

}  // namespace drive
