// The driver's `shot` command as the tests and the review of pictures use it:
// the stage drawn by the window's own renderer. Kept apart from the driver so
// that dapur-drive loads SDL only when a script asks for a picture
// (tools/drive/shot_module.cpp).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/renderer.h"
#include "tools/drive/driver.h"

namespace drive {

// The picture is made in a private temporary file and then copied with
// every write checked: a full disk or a device that refuses bytes is an
// error, never a cut-off picture reported as written.
Driver::ShotFn Driver::default_shot() {
  return [](const shell::Stage& stage, const std::string& file, std::string& error) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string temp = (dir / "dapur-shot-XXXXXX").string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return error = "cannot make a temporary file in " + dir.string(), false;
    ::close(fd);
    bool ok = platform::save_shot(stage, temp, error);
    if (ok) {
      std::FILE* in = std::fopen(temp.c_str(), "rb");
      std::FILE* to = std::fopen(file.c_str(), "wb");
      if (!in || !to) {
        ok = false;
        error = "cannot write " + file + ": " + std::strerror(errno);
      } else {
        char buffer[1 << 16];
        std::size_t n;
        while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
          ok = std::fwrite(buffer, 1, n, to) == n;
        ok = ok && !std::ferror(in) && std::fflush(to) == 0;
        if (!ok) error = "cannot write " + file + ": " + std::strerror(errno);
      }
      if (in) std::fclose(in);
      if (to && std::fclose(to) != 0 && ok) {
        ok = false;
        error = "cannot write " + file + ": " + std::strerror(errno);
      }
    }
    std::remove(temp.c_str());
    return ok;
  };
}

}  // namespace drive
