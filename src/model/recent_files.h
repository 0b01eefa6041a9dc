#pragma once
// The editor's recent files: the documents last opened or saved, most recent first, kept in the
// preferences (`RECENT_FILES_KEY`, model/config.h). Paths are UTF-8 text, absolute.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorel {

// `list` with `path` made absolute in front, without another name of the same file (the same
// text, or the same file on disk), cut to RECENT_FILES_MAX entries. A path that cannot be
// stored (not UTF-8 text, empty, too long) leaves the list as it is.
std::vector<std::string> with_recent_file(std::vector<std::string> list, const std::string& path);

// The stored list with `path` in front, for `save_preferences` with the other values an
// opening or a save stores (the store reads the file afresh).
nlohmann::json recent_files_with(const std::string& path);

// Removes `path` from the stored list (a file that is gone). Reports nothing.
void forget_recent_file(const std::string& path) noexcept;

// Whether the entry still names a file that can be opened (a regular file). Never throws.
bool recent_file_exists(const std::string& path) noexcept;

}  // namespace quorel
