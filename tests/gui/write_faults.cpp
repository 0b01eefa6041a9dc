#include "write_faults.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gui_test {

namespace {
BeforeRename* armed = nullptr;  // UI thread only, like everything the tests drive
}  // namespace

struct RenameSeam {
  // The armed hook for a rename onto `to`, taken (it runs once); null for any other rename.
  static BeforeRename* take(const char* to) {
    if (!armed || armed->ran_ || armed->destination_ != to) return nullptr;
    armed->ran_ = true;
    return armed;
  }
  static void run(BeforeRename& b) {
    try {
      b.hook_();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "hook before the rename: " << e.what();
    }
  }
};

BeforeRename::BeforeRename(const std::filesystem::path& destination, std::function<void()> hook)
    : destination_(destination.string()), hook_(std::move(hook)) {
  armed = this;
}

BeforeRename::~BeforeRename() {
  if (armed == this) armed = nullptr;
}

SmallDisk::SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
  std::filesystem::create_directories(folder);
  if (::geteuid() != 0) {
    why_not_ = "mounting a file system needs root";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_not_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // Detached, so that nothing still open under it can keep it mounted.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::fill(const std::string& name, size_t room) const {
  struct statvfs st {};
  ASSERT_EQ(::statvfs(folder_.c_str(), &st), 0) << std::strerror(errno);
  const size_t free = static_cast<size_t>(st.f_bavail) * st.f_frsize;
  ASSERT_GT(free, room);
  std::ofstream out(folder_ / name, std::ios::binary);
  const std::string filler(free - room, 'f');
  out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
  out.close();
  ASSERT_TRUE(out) << "the filler did not fit";
  ASSERT_EQ(::statvfs(folder_.c_str(), &st), 0);
  ASSERT_EQ(static_cast<size_t>(st.f_bavail) * st.f_frsize, room);
}

bool SmallDisk::make_read_only() const {
  return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

Snapshot snapshot(const std::filesystem::path& folder) {
  Snapshot out;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      out[name] = "<folder>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    out[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

std::string differences(const Snapshot& before, const Snapshot& after) {
  std::string out;
  for (const auto& [name, contents] : before) {
    auto it = after.find(name);
    if (it == after.end())
      out += "-" + name + "\n";
    else if (it->second != contents)
      out += "~" + name + "\n";
  }
  for (const auto& [name, contents] : after)
    if (!before.count(name)) out += "+" + name + "\n";
  return out;
}

}  // namespace gui_test

// The program's saves and merges replace their file with a rename (model/atomic_write): this
// definition stands in front of the C library's, so that a test can act at that very moment.
extern "C" int rename(const char* from, const char* to) noexcept {
  using Real = int (*)(const char*, const char*);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "rename"));
  if (gui_test::BeforeRename* b = gui_test::RenameSeam::take(to)) gui_test::RenameSeam::run(*b);
  return real(from, to);
}
