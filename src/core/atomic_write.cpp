#include "core/atomic_write.h"

// The POSIX form; the Windows one is platform/win/atomic_write.cpp.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace quorel {

namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), "cannot write " + path.string());
}

// The file that is really replaced: a symbolic link is followed to its target, so that the
// link is not turned into a plain file.
std::filesystem::path resolve(const std::filesystem::path& destination) {
  std::filesystem::path path = destination;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  fail(ELOOP, destination);
}

bool write_all(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes) {
  const std::filesystem::path target = resolve(destination);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  // Without this check a folder in the way would cost a whole written copy before rename
  // refuses it.
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) fail(EISDIR, destination);

  // A short prefix of the name keeps the temporary name within the file system's limit.
  std::string temp =
      (folder / ("." + target.filename().string().substr(0, 100) + ".XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail(errno, destination);

  int error = 0;
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) error = errno;
  if (!error && !write_all(fd, bytes.data(), bytes.size())) error = errno;
  // A full disk can show itself only here (delayed allocation, network file systems).
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    fail(error, destination);
  }

  // Make the rename itself durable. The new file is complete and in place whatever happens
  // here, so a folder that cannot be synced is not reported as a failed write.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace quorel

#endif  // _WIN32
