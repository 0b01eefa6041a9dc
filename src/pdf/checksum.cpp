#include "pdf/checksum.h"

#include <mupdf/fitz.h>

#include "pdf/document.h"

namespace pdf {

std::string sha256_hex(std::span<const unsigned char> bytes) {
  // Plain arithmetic on caller memory: no context, nothing that can throw.
  fz_sha256 state;
  fz_sha256_init(&state);
  fz_sha256_update(&state, bytes.data(), bytes.size());
  unsigned char digest[32];
  fz_sha256_final(&state, digest);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string file_sha256_hex(const std::filesystem::path& path) {
  return sha256_hex(pdf::read_file(path));
}

}  // namespace pdf
