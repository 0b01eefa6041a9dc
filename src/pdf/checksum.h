#pragma once
// Checksums of file contents, to tell whether a file is still the one some work was made on.

#include <filesystem>
#include <span>
#include <string>

namespace pdf {

// The SHA-256 of `bytes` in lower-case hexadecimal (64 characters). Never throws except
// std::bad_alloc.
std::string sha256_hex(std::span<const unsigned char> bytes);
// The same of the file at `path`, read as pdf::read_file reads it (and throwing as it does).
std::string file_sha256_hex(const std::filesystem::path& path);

}  // namespace pdf
