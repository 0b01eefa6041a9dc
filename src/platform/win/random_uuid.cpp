/*
 * Formats 16 bytes from the system's random generator as a lowercase version 4 UUID, or throws
 * when it gets none.
 */
#include "platform/random_uuid.h"

#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include <stdexcept>

namespace platform {

std::string random_uuid() {
  unsigned char raw[16];
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, raw, sizeof raw, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    throw std::runtime_error("the system gives no random numbers");
  // Keeps the low four bits: 0xA7 becomes 0x47.
  raw[6] = static_cast<unsigned char>((raw[6] & 0x0f) | 0x40);  // version 4
  raw[8] = static_cast<unsigned char>((raw[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before these bytes give groups of 8-4-4-4-12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[raw[i] >> 4];
    text += digits[raw[i] & 15];
  }
  return text;
}

}  // namespace platform
