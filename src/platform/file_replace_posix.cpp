// File replacement on POSIX systems: the protected-link rule, what the replaced file keeps
// (permission bits, owner, group, extended attributes — access lists among them — and, for a file
// with several names, its inode), and the temporary file's removal on SIGINT, SIGTERM and SIGHUP.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/signal_cleanup_posix.h"

namespace platform {

namespace {

[[noreturn]] void fail(int error) {
  throw std::system_error(error, std::generic_category());
}
[[noreturn]] void refuse(ReplaceRefusal why) {
  throw std::system_error(make_error_code(why));
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? "." : folder;
}

// The kernel's protected_symlinks rule, applied whether or not the kernel enforces it: in a
// folder that is sticky and writable by everyone (/tmp), a link is followed only when it belongs
// to the user or to the folder's owner. Elsewhere only people who may replace the file anyway
// can plant a link.
void check_link(const std::filesystem::path& link, const struct stat& link_st) {
  struct stat folder {};
  if (::stat(folder_of(link).c_str(), &folder) != 0) fail(errno);
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  if (shared && link_st.st_uid != ::geteuid() && link_st.st_uid != folder.st_uid)
    refuse(ReplaceRefusal::untrusted_link);
}

// Whether the user may write the file. Root may write anything, so for root a file that no one
// may write counts as read-only: replacing it silently would defeat its protection.
bool writable(const std::filesystem::path& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) != 0;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  if (errno != EACCES) fail(errno);  // a read-only file system names itself
  return false;
}

bool write_all(int fd, const unsigned char* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The whole file behind `fd`, from its start.
std::vector<unsigned char> read_all(int fd, off_t size) {
  std::vector<unsigned char> out(static_cast<size_t>(size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) fail(EIO);  // shorter than it said
    done += static_cast<size_t>(n);
  }
  return out;
}

std::vector<std::string> xattr_names(const char* path, int fd) {
  ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path, nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP || errno == ENOSYS) return {};
    fail(errno);
  }
  std::vector<char> list(static_cast<size_t>(size));
  size = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                 : ::llistxattr(path, list.data(), list.size());
  if (size < 0) fail(errno);
  std::vector<std::string> names;
  for (ssize_t at = 0; at < size;) {
    names.emplace_back(list.data() + at);
    at += static_cast<ssize_t>(names.back().size()) + 1;
  }
  return names;
}

// Gives the file behind `to` exactly the extended attributes of `from` (the access lists are
// two of them): copies every one and removes those it got from its folder that the old file
// did not have. False when one cannot be set or removed (a security label the user may not
// set, for instance).
bool copy_xattrs(const std::filesystem::path& from, int to) {
  const std::vector<std::string> names = xattr_names(from.c_str(), -1);
  const std::set<std::string> wanted(names.begin(), names.end());
  for (const std::string& name : xattr_names(nullptr, to))
    if (!wanted.count(name) && ::fremovexattr(to, name.c_str()) != 0) return false;
  for (const std::string& name : names) {
    ssize_t size = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::vector<char> value(static_cast<size_t>(size));
    size = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
      return false;
  }
  return true;
}

void sync_folder(const std::filesystem::path& folder) {
  // The new file is complete and in place whatever happens here, so a folder that cannot be
  // synced is not reported as a failed write.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

struct FileReplacement::State {
  std::filesystem::path target;
  bool exists = false;
  struct stat old {};
  std::string temp;
  int fd = -1;
  int slot = -1;
  off_t size = 0;

  void drop_temporary() {
    posix::SignalsHeld held;
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    temp.clear();
    posix::forget_temporary(slot);
    slot = -1;
  }

  // The new file gets what the old one had; false when some of it cannot be given.
  bool carry_over() {
    if (old.st_nlink > 1) return false;  // a rename would split the names apart
    struct stat now {};
    if (::fstat(fd, &now) != 0) fail(errno);
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
      return false;
    // After the owner: changing it clears the set-id bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
    return copy_xattrs(target, fd);
  }

  // Writes the checked temporary contents into the old file itself, which so keeps its inode,
  // its other names and everything attached to it. The signals wait meanwhile, and a failure
  // part-way puts the old contents back.
  void write_in_place() {
    posix::SignalsHeld held;
    int out = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (out < 0 && errno == ELOOP) refuse(ReplaceRefusal::changed_meanwhile);  // now a link
    if (out < 0) fail(errno);
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{out};
    struct stat st {};
    if (::fstat(out, &st) != 0) fail(errno);
    if (st.st_dev != old.st_dev || st.st_ino != old.st_ino || !S_ISREG(st.st_mode))
      refuse(ReplaceRefusal::changed_meanwhile);
#ifdef __linux__
    // Room for the new contents before the old ones are touched (where the system can tell).
    if (size > st.st_size && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
      fail(errno);
#endif
    const std::vector<unsigned char> before = read_all(out, st.st_size);
    const std::vector<unsigned char> after = read_all(fd, size);
    int error = 0;
    if (!write_all(out, after.data(), after.size(), 0) || ::ftruncate(out, size) != 0 ||
        ::fsync(out) != 0)
      error = errno;
    if (error) {
      write_all(out, before.data(), before.size(), 0);
      ::ftruncate(out, st.st_size);
      ::fsync(out);
      fail(error);
    }
  }
};

FileReplacement::FileReplacement(const std::filesystem::path& destination)
    : state_(std::make_unique<State>()) {
  // Links are followed by hand so that the link itself stays a link.
  std::filesystem::path path = destination;
  for (int hops = 0;; ++hops) {
    if (hops == 40) fail(ELOOP);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) fail(errno);
      break;  // a new file (a missing folder shows when the temporary file is made)
    }
    if (!S_ISLNK(st.st_mode)) {
      state_->exists = true;
      state_->old = st;
      break;
    }
    check_link(path, st);
    std::error_code ec;
    std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    if (ec) fail(ec.value());
    path = to.is_absolute() ? to : folder_of(path) / to;
  }
  state_->target = path;
  if (!state_->exists) return;
  // Without these checks a folder in the way would cost a whole written copy before rename
  // refuses it, and a device or a pipe would be replaced by a plain file.
  if (S_ISDIR(state_->old.st_mode)) fail(EISDIR);
  if (!S_ISREG(state_->old.st_mode)) refuse(ReplaceRefusal::not_regular_file);
  if (!writable(path, state_->old)) refuse(ReplaceRefusal::read_only);
}

FileReplacement::~FileReplacement() {
  state_->drop_temporary();
}

const std::filesystem::path& FileReplacement::target() const {
  return state_->target;
}

void FileReplacement::write_temporary(std::span<const unsigned char> bytes) {
  State& s = *state_;
  // A short prefix of the name keeps the temporary name within the file system's limit.
  std::string temp =
      (folder_of(s.target) / ("." + s.target.filename().string().substr(0, 100) + ".XXXXXX"))
          .string();
  {
    posix::SignalsHeld held;  // no moment where the file exists unregistered
    s.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (s.fd < 0) fail(errno);
    s.temp = temp;
    s.slot = posix::register_temporary(temp);
  }
  mode_t mode;
  if (s.exists) {
    mode = s.old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(s.fd, mode) != 0) fail(errno);
  if (!write_all(s.fd, bytes.data(), bytes.size(), 0)) fail(errno);
  // A full disk can show itself only here (delayed allocation, network file systems).
  if (::fsync(s.fd) != 0) fail(errno);
  struct stat st {};
  if (::fstat(s.fd, &st) != 0) fail(errno);
  if (static_cast<size_t>(st.st_size) != bytes.size()) fail(EIO);
  s.size = st.st_size;
}

void FileReplacement::put_in_place() {
  State& s = *state_;
  if (s.exists && !s.carry_over()) {
    s.write_in_place();
    s.drop_temporary();
  } else {
    if (::close(s.fd) != 0) {
      s.fd = -1;
      fail(errno);
    }
    s.fd = -1;
    if (::rename(s.temp.c_str(), s.target.c_str()) != 0) fail(errno);
    posix::SignalsHeld held;
    s.temp.clear();
    posix::forget_temporary(s.slot);
    s.slot = -1;
  }
  sync_folder(folder_of(s.target));
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{
      .size = static_cast<std::uintmax_t>(st.st_size),
      .modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
      .device = static_cast<std::uint64_t>(st.st_dev),
      .file = static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace platform
