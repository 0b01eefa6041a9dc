#pragma once
// Replacing a file's contents on this system: what differs between desktops in a save (how links
// are followed, what the replaced file keeps, how the new file takes its place, what happens on
// an interrupting signal). The UI-free core's `atomic_write` runs the steps in order; each system
// supplies this interface in its own source file (file_replace_posix.cpp, …).
//
// Errors are `std::system_error` carrying only the reason (the system's error or a
// `ReplaceRefusal`); the caller adds the file's name.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <system_error>

namespace platform {

// Destinations a save refuses although the system would let it write them.
enum class ReplaceRefusal {
  not_regular_file = 1,  // a device, a named pipe, a socket…
  untrusted_link,        // a symbolic link the system's protected-link rule would not follow
  read_only,             // the file does not allow writing (Save as still can)
  changed_meanwhile,     // the file was swapped for another while the save ran
};
const std::error_category& replace_category() noexcept;
std::error_code make_error_code(ReplaceRefusal r) noexcept;

// What identifies a file's contents on disk: a save compares the stamp taken when a document was
// read with the file's stamp now, to notice another program's change.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t modified_ns = 0;  // last modification, in nanoseconds of the system's clock
  std::uint64_t device = 0;      // with `file`: the file's identity (a replaced file has another)
  std::uint64_t file = 0;
  bool operator==(const FileStamp&) const = default;
};
// None when the file is missing or cannot be looked at. Never throws.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path) noexcept;
// Whether two paths name one file by its identity (device and inode; on Windows volume serial
// and file index), whatever the names: "A.pdf" and "a.PDF" on Windows, a link, a junction or a
// hard link. False when either cannot be looked at. Never throws.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) noexcept;

// One replacement of a file by new contents, all or nothing:
//   FileReplacement r(destination);   // looks at the destination, refuses what must not be written
//   r.write_temporary(bytes);         // the whole new file beside it, durable and checked
//   r.put_in_place();                 // the new contents take the old file's place
// The old file stays byte for byte as it was until `put_in_place` succeeds, and the temporary
// file never survives: not a failure, not the object's end, not SIGINT, SIGTERM or SIGHUP.
class FileReplacement {
 public:
  // Follows a symbolic link only where the system's protected-link rule would let opening the
  // file follow it; refuses an existing destination that is not a regular file or that the
  // user may not write. Throws std::system_error.
  explicit FileReplacement(const std::filesystem::path& destination);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The file really replaced (a followed link's target).
  const std::filesystem::path& target() const;

  // Writes `bytes` into a new temporary file in the target's folder, makes them durable and
  // checks the written size. Throws std::system_error.
  void write_temporary(std::span<const unsigned char> bytes);

  // Puts the temporary file's contents in place. A file that did not exist gets the usual
  // permissions. An existing one keeps what it had: its permission bits, owner, group,
  // extended attributes and access lists, and — when it has other hard links, or when the new
  // file cannot be given all of that — its very identity: the checked contents are then written
  // into the old file itself. Throws std::system_error; the old file is as it was on failure.
  void put_in_place();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::ReplaceRefusal> : std::true_type {};
