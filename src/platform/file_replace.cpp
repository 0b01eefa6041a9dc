// What every system's file replacement shares: the reasons a save refuses a destination.

#include "platform/file_replace.h"

#include <string>

namespace platform {

namespace {

// Lets a ReplaceRefusal travel as a std::error_code, in the same std::system_error as a system's
// own error, and compares two paths through file_stamp.
class ReplaceCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file replacement"; }
  std::string message(int value) const override {
    switch (static_cast<ReplaceRefusal>(value)) {
      case ReplaceRefusal::not_regular_file:
        return "not a regular file";
      case ReplaceRefusal::untrusted_link:
        return "a symbolic link owned by another user in a shared folder (not followed)";
      case ReplaceRefusal::read_only:
        return "the file is read-only";
      case ReplaceRefusal::changed_meanwhile:
        return "the file was replaced by another while it was being saved";
    }
    return "cannot replace the file";
  }
};

}  // namespace

const std::error_category& replace_category() noexcept {
  // Error categories compare by address, so every refusal must share this one instance for equal
  // codes to compare equal.
  static const ReplaceCategory category;
  return category;
}

std::error_code make_error_code(ReplaceRefusal r) noexcept {
  // The enumerators start at 1 because a code of 0 tests as no error.
  return {static_cast<int>(r), replace_category()};
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
  const std::optional<FileStamp> x = file_stamp(a), y = file_stamp(b);
  // Two missing files give two empty stamps, which must not count as a match.
  return x && y && x->device == y->device && x->file == y->file;
}

}  // namespace platform
