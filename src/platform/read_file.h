#pragma once
// Reading a whole regular file at once.

#include <filesystem>
#include <vector>

namespace platform {

// The bytes of the regular file at `path`. Throws std::runtime_error (std::system_error when
// the system gave a reason) whose message is "cannot open NAME: reason" or "cannot read NAME:
// reason" (a folder, a device, no permission, a file another program holds without sharing).
std::vector<unsigned char> read_file(const std::filesystem::path& path);

}  // namespace platform
