#include "core/atomic_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/pdf_builder.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

std::vector<unsigned char> bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

std::vector<unsigned char> pattern(size_t size) {
  std::vector<unsigned char> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return out;
}

std::vector<unsigned char> read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(AtomicWrite, WritesNewFilesAndReplacesOldOnesKeepingTheirPermissions) {
  testpdf::TempDir dir;
  const fs::path file = dir / "out.pdf";
  quorel::atomic_write(file, bytes_of("first"));
  EXPECT_EQ(read(file), bytes_of("first"));
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(file), 0666 & ~mask);

  ::chmod(file.c_str(), 0640);
  auto big = pattern(3 << 20);
  quorel::atomic_write(file, big);
  EXPECT_EQ(read(file), big);
  EXPECT_EQ(mode_of(file), 0640u);
  EXPECT_THAT(names_in(dir.path()), ElementsAre("out.pdf"));  // no temporary file left

  quorel::atomic_write(file, {});
  EXPECT_TRUE(read(file).empty());
}

TEST(AtomicWrite, ThroughASymbolicLinkReplacesItsTarget) {
  testpdf::TempDir dir;
  fs::create_directory(dir / "real");
  quorel::atomic_write(dir / "real" / "doc.pdf", bytes_of("old"));
  fs::create_symlink("real/doc.pdf", dir / "link.pdf");
  quorel::atomic_write(dir / "link.pdf", bytes_of("new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(read(dir / "real" / "doc.pdf"), bytes_of("new"));
}

TEST(AtomicWrite, FailuresGiveTheSystemsReasonAndLeaveEverythingAsItWas) {
  testpdf::TempDir dir;
  quorel::atomic_write(dir / "plain", bytes_of("a plain file"));
  fs::create_directory(dir / "folder");
  quorel::atomic_write(dir / "folder" / "inside", bytes_of("kept"));
  struct Case {
    fs::path destination;
    int error;
    const char* reason;
  };
  std::vector<Case> cases = {
      {dir / "plain" / "x.pdf", ENOTDIR, "Not a directory"},
      {dir / "folder", EISDIR, "Is a directory"},
      {dir / "missing" / "x.pdf", ENOENT, "No such file or directory"},
  };
  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    fs::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0555);
    cases.push_back({dir / "locked" / "x.pdf", EACCES, "Permission denied"});
  }
  const auto before = names_in(dir.path());
  for (const Case& c : cases) {
    try {
      quorel::atomic_write(c.destination, pattern(1000));
      ADD_FAILURE() << c.destination << " was written";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.error) << c.destination;
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
      EXPECT_THAT(e.what(), HasSubstr(c.destination.string()));
    }
  }
  EXPECT_EQ(names_in(dir.path()), before);
  EXPECT_THAT(names_in(dir / "folder"), ElementsAre("inside"));
  EXPECT_EQ(read(dir / "plain"), bytes_of("a plain file"));
}

// A real full disk: a 64 KiB memory file system (needs root, and a system that allows it).
TEST(AtomicWrite, FullDiskKeepsTheOldFileByteForByte) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  testpdf::TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    fs::path path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};

  const auto old = pattern(20 * 1024);
  quorel::atomic_write(disk / "doc.pdf", old);
  try {
    quorel::atomic_write(disk / "doc.pdf", pattern(200 * 1024));
    ADD_FAILURE() << "a 200 KiB file fitted into 64 KiB";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOSPC);
    EXPECT_THAT(e.what(), HasSubstr("No space left on device"));
  }
  EXPECT_EQ(read(disk / "doc.pdf"), old);
  EXPECT_THAT(names_in(disk), ElementsAre("doc.pdf"));
  // And the disk is usable again: the temporary file's space was given back.
  quorel::atomic_write(disk / "doc.pdf", pattern(30 * 1024));
  EXPECT_EQ(read(disk / "doc.pdf"), pattern(30 * 1024));
}

}  // namespace
