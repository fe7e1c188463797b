#include "reports/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace reports {

namespace {

class FdSink : public FileSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && errno_ == 0) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        errno_ = n < 0 ? errno : ENOSPC;
        break;
      }
      p += n;
      size -= std::size_t(n);
    }
    return errno_ == 0;
  }
  int failure() const { return errno_; }

 private:
  int fd_;
  int errno_ = 0;
};

std::string reason(int err) { return std::strerror(err); }

}  // namespace

bool write_file_whole(const std::filesystem::path& target, const std::function<bool(FileSink&, std::string&)>& fill,
                      std::string& error) {
  error.clear();
  const std::string shown = target.string();
  if (target.empty() || !target.has_filename()) {
    error = (shown.empty() ? std::string("(no file name)") : shown) + ": not a file name";
    return false;
  }
  // Only a file (or a link, which is replaced, not followed) gives way to
  // the new one: a device, a pipe or a folder standing at the name stays.
  struct stat there{};
  if (::lstat(target.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
    error = shown + ": " + (S_ISDIR(there.st_mode) ? reason(EISDIR) : std::string("not a regular file (a device or a pipe)"));
    return false;
  }
  const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  // A name of its own beside the target, made with O_EXCL: nothing that
  // stands there already (a link, another writer's file) is opened.
  std::random_device random;
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(random()));
    temp = folder / ("." + target.filename().string() + suffix);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = shown + ": " + reason(errno);
    return false;
  }
  FdSink sink(fd);
  bool ok = false;
  std::string why;
  try {
    ok = fill(sink, why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  int err = sink.failure();
  if (ok && err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && ok && err == 0) err = errno;
  // rename() replaces the target's own entry: a link there is replaced as it
  // is, and whatever it points at is left alone.
  if (ok && err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (!ok || err != 0) {
    ::unlink(temp.c_str());
    error = shown + ": " + (err != 0 ? reason(err) : why.empty() ? std::string("not written") : why);
    return false;
  }
  // The new name itself survives a power cut once its folder is synced.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool write_file_whole(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
  return write_file_whole(
      target, [bytes](FileSink& sink, std::string&) { return sink.write(bytes.data(), bytes.size()); }, error);
}

}  // namespace reports
