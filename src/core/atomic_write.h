#pragma once
// Replacing a file with new contents, all or nothing.
//
// The bytes go to a temporary file in the destination's folder, which is flushed to the disk
// and then renamed over the destination, so a crash, a full disk or any error leaves either
// the old file byte for byte or the whole new one, never a mix. An existing destination keeps
// its permission bits; a new file gets the usual ones (0666 less the umask). A destination
// that is a symbolic link has its target replaced, and the link stays.
//
// Throws `std::system_error` whose code is the system's error and whose message names the
// file and gives the system's reason (e.g. "cannot write /a/b.pdf: No space left on device",
// "… Permission denied", "… Is a directory", "… Not a directory"). The temporary file never
// survives a failure.

#include <filesystem>
#include <span>

namespace quorel {

void atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes);

}  // namespace quorel
