/*
 * Runs a file replacement in three steps: prepare, write the temporary file, put it in place.
 */
#include "model/atomic_write.h"

#include <system_error>

#include "platform/file_replace.h"
#include "platform/utf8_path.h"

namespace quorel {

// The empty function skips the question, so the result could only be true and is dropped.
void atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes) {
  atomic_write(destination, bytes, {});
}

bool atomic_write(const std::filesystem::path& destination, std::span<const unsigned char> bytes,
                  const std::function<bool()>& still_wanted) {
  try {
    platform::FileReplacement replacement(destination);
    replacement.write_temporary(bytes);
    if (still_wanted && !still_wanted()) return false;  // the replacement removes its file
    replacement.put_in_place();
  } catch (const std::system_error& e) {
    // The original code is kept, so callers can still tell the causes apart.
    throw std::system_error(e.code(), "cannot write " + platform::utf8_of(destination));
  }
  return true;
}

}  // namespace quorel
