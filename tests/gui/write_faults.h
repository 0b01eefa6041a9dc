#pragma once
// What the failed save and merge tests share: a small disk that fills up or turns read-only,
// a hook run between the written temporary file and its rename, and a snapshot of a folder to
// show that a failure changed nothing in it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace gui_test {

// A small memory file system mounted on `folder` (created when missing), for the faults that
// root's permissions cannot give: a full disk and a folder that cannot be written. Mounting
// needs root and a system that allows it: `mounted()` says whether it worked, `why_not()` why
// not. Unmounted when the object goes, whatever path the test took.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

  // Fills the disk with the file `name` until `room` bytes (a multiple of 4096) are left.
  void fill(const std::string& name, size_t room) const;
  // Remounts it read-only, for root too; false when the system refuses.
  bool make_read_only() const;

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_not_;
};

// Runs `hook` once, inside the next rename onto `destination` and before it is done: the test
// program's own `rename` stands in front of the system's. Disarmed when the object goes.
class BeforeRename {
 public:
  BeforeRename(const std::filesystem::path& destination, std::function<void()> hook);
  ~BeforeRename();
  BeforeRename(const BeforeRename&) = delete;
  BeforeRename& operator=(const BeforeRename&) = delete;

  bool ran() const { return ran_; }

 private:
  friend struct RenameSeam;
  std::string destination_;
  std::function<void()> hook_;
  bool ran_ = false;
};

// Everything under `folder`, as relative path → contents ("<folder>" for a folder); empty
// when the folder is gone.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& folder);
// What changed from `before` to `after`, one name a line ("+" new, "-" gone, "~" other
// contents); empty when nothing did.
std::string differences(const Snapshot& before, const Snapshot& after);

}  // namespace gui_test
