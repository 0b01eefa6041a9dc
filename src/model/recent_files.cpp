/*
 * Maintains the recent files list held in the preferences. with_recent_file does the list work on
 * a copy, recent_files_with feeds it the stored list, and neither saves the result.
 * forget_recent_file loads, edits and saves by itself.
 */
#include "model/recent_files.h"

#include <algorithm>
#include <system_error>

#include "model/config.h"
#include "platform/file_replace.h"
#include "platform/full_path.h"
#include "platform/utf8_path.h"

namespace quorel {

namespace fs = std::filesystem;

namespace {

// What the preferences file can hold and give back: UTF-8 text (JSON refuses the rest).
bool storable(const std::string& path) {
  if (path.empty() || path.size() > RECENT_FILE_MAX_BYTES || path.find('\0') != std::string::npos)
    return false;
  // The dump is the UTF-8 test: by default nlohmann::json throws on invalid bytes while
  // serializing.
  try {
    (void)nlohmann::json(path).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

std::vector<std::string> with_recent_file(std::vector<std::string> list, const std::string& path) {
  std::string full;
  try {
    full = platform::utf8_of(platform::full_path(platform::path_from_utf8(path)));
  } catch (const std::exception&) {
    return list;
  }
  if (!storable(full)) return list;
  const fs::path file = platform::path_from_utf8(full);
  std::erase_if(list, [&](const std::string& entry) {
    // The text is compared first, so an identical entry needs no file comparison.
    return entry == full || platform::same_file(platform::path_from_utf8(entry), file);
  });
  list.insert(list.begin(), full);
  // Cutting after the insertion drops entries from the old end and keeps the new one.
  if (list.size() > RECENT_FILES_MAX) list.resize(RECENT_FILES_MAX);
  return list;
}

nlohmann::json recent_files_with(const std::string& path) {
  return with_recent_file(load_preferences().recent_files(), path);
}

void forget_recent_file(const std::string& path) noexcept {
  try {
    std::vector<std::string> list = load_preferences().recent_files();
    // Matches the exact text, so `path` must be spelled as it is stored.
    std::erase(list, path);
    save_preferences({{RECENT_FILES_KEY, list}});
  } catch (...) {
    // Like every store of preferences: nothing to report.
  }
}

bool recent_file_exists(const std::string& path) noexcept {
  try {
    // With the error code, a failed lookup gives false without an exception; the catch covers the
    // path conversion.
    std::error_code ec;
    return fs::is_regular_file(platform::path_from_utf8(path), ec);
  } catch (...) {
    return false;
  }
}

}  // namespace quorel
