#pragma once
// Replacing a file with new contents, all or nothing.
//
// The bytes go to a temporary file in the destination's folder, which is flushed to the disk
// and then takes the destination's place, so a crash, a full disk, an interrupting signal or any
// error leaves either the old file byte for byte or the whole new one, never a mix. A new file
// gets the usual permissions (0666 less the umask); an existing one keeps its permission bits,
// owner, group, extended attributes and access lists, and a file with other hard links stays the
// same file. A symbolic link has its target replaced and stays a link, unless it is one that the
// system would not follow for this user (another user's link in a shared sticky folder).
// Refused: a destination that exists and is not a regular file, or that is read-only. The
// steps that differ between systems are platform::FileReplacement's.
//
// Throws `std::system_error` whose code is the system's error (or a platform::ReplaceRefusal)
// and whose message names the file and gives the reason (e.g. "cannot write /a/b.pdf: No space
// left on device", "… Permission denied", "… Is a directory", "… not a regular file", "… the file
// is read-only"). The temporary file never survives a failure.

#include <filesystem>
#include <functional>
#include <span>

namespace quorel {

void atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes);

// The same, asking `still_wanted` once the temporary file is written and before it takes the
// destination's place: when it says no, the temporary file is removed, the destination is left
// as it was, and the result is false.
bool atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes,
                  const std::function<bool()>& still_wanted);

}  // namespace quorel
