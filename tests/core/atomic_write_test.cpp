#include "model/atomic_write.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <system_error>

#include "platform/file_replace.h"
#include "support/pdf_builder.h"
#include "support/tools.h"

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

struct stat lstat_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
  return st;
}

// Every extended attribute of the file (the access list is one of them), name → value.
std::map<std::string, std::string> xattrs_of(const fs::path& path) {
  std::map<std::string, std::string> out;
  std::vector<char> names(65536);
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(size, 0) << path << ": " << std::strerror(errno);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
    std::vector<char> value(65536);
    const ssize_t n = ::lgetxattr(path.c_str(), names.data() + at, value.data(), value.size());
    out[names.data() + at] = std::string(value.data(), n < 0 ? 0 : static_cast<size_t>(n));
  }
  return out;
}

// The reason of the failed write, or "written" when it succeeded.
std::string refusal_of(const fs::path& destination) {
  try {
    quorel::atomic_write(destination, pattern(1000));
    return "written";
  } catch (const std::system_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot write " + destination.string())) << e.what();
    return e.what();
  }
}

// Runs `body` in a child process as user `uid` of group `gid` (with `gid` as its only
// supplementary group); its exit status (-1 when it could not change user).
int as_user(uid_t uid, gid_t gid, const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(100);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) return -1;
  return WEXITSTATUS(status);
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

// Destinations that exist and are not regular files, or that the user may not write, are
// refused and stay as they were: a save never turns them into plain files.
TEST(AtomicWrite, RefusesPipesAndReadOnlyFilesAndLeavesThemAlone) {
  testpdf::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0644), 0) << std::strerror(errno);
  quorel::atomic_write(dir / "locked.pdf", bytes_of("kept"));
  ::chmod((dir / "locked.pdf").c_str(), 0444);
  const auto before = names_in(dir.path());

  EXPECT_THAT(refusal_of(dir / "pipe.pdf"), HasSubstr("not a regular file"));
  EXPECT_TRUE(S_ISFIFO(lstat_of(dir / "pipe.pdf").st_mode));
  // For root too, who could write it anyway: the user can still save under another name.
  EXPECT_THAT(refusal_of(dir / "locked.pdf"), HasSubstr("the file is read-only"));
  EXPECT_EQ(read(dir / "locked.pdf"), bytes_of("kept"));
  EXPECT_EQ(mode_of(dir / "locked.pdf"), 0444u);
  EXPECT_EQ(names_in(dir.path()), before);
}

// Needs root: only root makes device files and links owned by another user.
TEST(AtomicWrite, AsRootRefusesDevicesAndLinksPlantedByOthersInSharedFolders) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device and another user's link needs root";
  testpdf::TempDir dir;
  ASSERT_EQ(::mknod((dir / "null.pdf").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  EXPECT_THAT(refusal_of(dir / "null.pdf"), HasSubstr("not a regular file"));
  EXPECT_TRUE(S_ISCHR(lstat_of(dir / "null.pdf").st_mode));
  EXPECT_EQ(lstat_of(dir / "null.pdf").st_rdev, ::makedev(1, 3));

  // Another user plants a link in a sticky shared folder (/tmp) towards the victim's file.
  quorel::atomic_write(dir / "victim.pdf", bytes_of("victim's own"));
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  fs::create_symlink(dir / "victim.pdf", dir / "shared" / "report.pdf");
  ASSERT_EQ(::lchown((dir / "shared" / "report.pdf").c_str(), 4242, 4242), 0);
  EXPECT_THAT(refusal_of(dir / "shared" / "report.pdf"),
              HasSubstr("symbolic link owned by another user"));
  EXPECT_EQ(read(dir / "victim.pdf"), bytes_of("victim's own"));
  EXPECT_TRUE(S_ISLNK(lstat_of(dir / "shared" / "report.pdf").st_mode));
  EXPECT_THAT(names_in(dir / "shared"), ElementsAre("report.pdf"));
}

// The links that opening the file would follow under the system's protected-link rule.
TEST(AtomicWrite, AsRootFollowsTheLinksTheSystemWouldFollow) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  struct Case {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
  };
  const Case cases[] = {
      {"own link in a sticky shared folder", 01777, 0, 0},
      {"the folder owner's link", 01777, 4242, 4242},
      {"anyone's link where anyone may replace anything", 0777, 0, 4242},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testpdf::TempDir dir;
    quorel::atomic_write(dir / "real.pdf", bytes_of("old"));
    fs::create_directory(dir / "folder");
    ::chmod((dir / "folder").c_str(), c.folder_mode);
    ASSERT_EQ(::chown((dir / "folder").c_str(), c.folder_owner, 0), 0);
    fs::create_symlink(dir / "real.pdf", dir / "folder" / "link.pdf");
    ASSERT_EQ(::lchown((dir / "folder" / "link.pdf").c_str(), c.link_owner, 0), 0);
    quorel::atomic_write(dir / "folder" / "link.pdf", bytes_of("new"));
    EXPECT_EQ(read(dir / "real.pdf"), bytes_of("new"));
    EXPECT_TRUE(S_ISLNK(lstat_of(dir / "folder" / "link.pdf").st_mode));
  }
}

// What a save keeps of the file it replaces, for any user: the permission bits, the extended
// attributes and the access list, and the identity of a file that has several names.
TEST(AtomicWrite, KeepsAttributesAccessListsAndHardLinks) {
  testpdf::TempDir dir;
  const fs::path doc = dir / "doc.pdf";
  quorel::atomic_write(doc, bytes_of("old"));
  ::chmod(doc.c_str(), 0640);
  ASSERT_EQ(::setxattr(doc.c_str(), "user.origin", "scanner", 7, 0), 0)
      << "the test folder's file system takes no extended attributes: " << std::strerror(errno);
  // The acl package (scripts/install-deps.sh) provides setfacl.
  testsupport::tool_output({"setfacl", "-m", "u:4242:r", doc.string()});
  const auto attributes = xattrs_of(doc);
  ASSERT_TRUE(attributes.count("system.posix_acl_access"));
  const mode_t mode = mode_of(doc);

  quorel::atomic_write(doc, bytes_of("new"));
  EXPECT_EQ(read(doc), bytes_of("new"));
  EXPECT_EQ(xattrs_of(doc), attributes);
  EXPECT_EQ(mode_of(doc), mode);

  // Two names of one file: both see the new contents, longer and then shorter.
  fs::create_hard_link(doc, dir / "other name.pdf");
  const ino_t inode = lstat_of(doc).st_ino;
  quorel::atomic_write(dir / "other name.pdf", pattern(100000));
  EXPECT_EQ(read(doc), pattern(100000));
  quorel::atomic_write(doc, bytes_of("short"));
  EXPECT_EQ(read(dir / "other name.pdf"), bytes_of("short"));
  EXPECT_EQ(lstat_of(doc).st_ino, inode);
  EXPECT_EQ(lstat_of(doc).st_nlink, 2u);
  EXPECT_EQ(xattrs_of(doc), attributes);
  EXPECT_THAT(names_in(dir.path()), ElementsAre("doc.pdf", "other name.pdf"));
}

// Owner and group. Root gives the new file the old one's. A user who cannot — another user's
// file in a group-shared folder, played here by a child process that drops root — has the
// checked contents written into the file itself, so that owner and group both stay.
TEST(AtomicWrite, AsRootKeepsAnotherUsersOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users and a change of user need root";
  testpdf::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const fs::path shared = dir / "team";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0777);
  const fs::path doc = shared / "doc.pdf";
  quorel::atomic_write(doc, bytes_of("old"));
  ASSERT_EQ(::chown(doc.c_str(), 4242, 4343), 0);
  ::chmod(doc.c_str(), 0664);

  quorel::atomic_write(doc, bytes_of("root's"));
  EXPECT_EQ(read(doc), bytes_of("root's"));
  EXPECT_EQ(lstat_of(doc).st_uid, 4242u);
  EXPECT_EQ(lstat_of(doc).st_gid, 4343u);
  EXPECT_EQ(mode_of(doc), 0664u);

  const ino_t inode = lstat_of(doc).st_ino;
  const int status = as_user(4444, 4343, [&] {
    quorel::atomic_write(doc, bytes_of("a colleague's"));
    return true;
  });
  EXPECT_EQ(status, 0) << "the colleague's save failed";
  EXPECT_EQ(read(doc), bytes_of("a colleague's"));
  EXPECT_EQ(lstat_of(doc).st_uid, 4242u);
  EXPECT_EQ(lstat_of(doc).st_gid, 4343u);
  EXPECT_EQ(lstat_of(doc).st_ino, inode);
  EXPECT_THAT(names_in(shared), ElementsAre("doc.pdf"));
}

// A save cut short by SIGINT, SIGTERM or SIGHUP: the process ends as the signal says, the old
// file is whole and the temporary file is gone.
TEST(AtomicWrite, InterruptingSignalsRemoveTheTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    testpdf::TempDir dir;
    quorel::atomic_write(dir / "doc.pdf", bytes_of("old"));
    const pid_t pid = ::fork();
    if (pid == 0) {
      platform::FileReplacement replacement(dir / "doc.pdf");
      replacement.write_temporary(pattern(1 << 20));
      if (names_in(dir.path()).size() != 2) ::_exit(3);  // no temporary file to remove
      ::kill(::getpid(), sig);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_THAT(names_in(dir.path()), ElementsAre("doc.pdf"));
    EXPECT_EQ(read(dir / "doc.pdf"), bytes_of("old"));
  }
}

// A program that handles SIGTERM itself (the editor ends on its event loop): the signal goes to
// its handler, the process goes on, and so does the save, which keeps its temporary file and
// completes.
TEST(AtomicWrite, ASignalTheProgramHandlesLetsTheSaveGoOn) {
  testpdf::TempDir dir;
  quorel::atomic_write(dir / "doc.pdf", bytes_of("old"));
  const pid_t pid = ::fork();
  if (pid == 0) {
    static volatile sig_atomic_t heard = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { heard = 1; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    platform::FileReplacement replacement(dir / "doc.pdf");
    replacement.write_temporary(bytes_of("new"));
    ::kill(::getpid(), SIGTERM);
    if (!heard) ::_exit(3);
    if (names_in(dir.path()).size() != 2) ::_exit(4);  // the temporary file was taken away
    replacement.put_in_place();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THAT(names_in(dir.path()), ElementsAre("doc.pdf"));
  EXPECT_EQ(read(dir / "doc.pdf"), bytes_of("new"));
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

  // A file with two names is written in place once its temporary copy is complete: 40 KiB fit
  // beside the old 16 KiB, but the old file cannot grow to 40 KiB as well. It stays whole.
  quorel::atomic_write(disk / "doc.pdf", pattern(16 * 1024));
  fs::create_hard_link(disk / "doc.pdf", disk / "twin.pdf");
  try {
    quorel::atomic_write(disk / "twin.pdf", pattern(40 * 1024));
    ADD_FAILURE() << "40 KiB written twice into 64 KiB";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOSPC);
  }
  EXPECT_EQ(read(disk / "doc.pdf"), pattern(16 * 1024));
  EXPECT_THAT(names_in(disk), ElementsAre("doc.pdf", "twin.pdf"));
}

}  // namespace
