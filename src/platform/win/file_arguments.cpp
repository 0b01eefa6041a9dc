/*
 * Expands a wildcard in the last part of a file argument into the matching files' names, sorted
 * without regard to case. The argument is split into a folder, kept as typed, and a name pattern;
 * one without wildcards comes back unchanged, whether or not the file exists. Otherwise the folder
 * is listed and each file's name, upper-cased like the pattern, is tested against it. A wildcard
 * in the folder or a pattern without a match throws std::runtime_error.
 */
#include "platform/file_arguments.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/win/wide.h"

namespace platform {

namespace {

std::wstring upper(std::wstring s) {
  if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

// `*` any run, `?` one character; both texts already in upper case.
bool matches(std::wstring_view name, std::wstring_view pattern) {
  size_t n = 0, p = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      // The star first takes nothing; on a later mismatch it takes one character more and matching
      // restarts behind it. With "*AB" on "AAB", B fails against the second A, so the retry starts
      // at index 1 and succeeds.
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool has_wildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> expand_file_argument(const std::string& argument) {
  // `\\?\` and `\\.\` prefixes carry a '?' or '.' that is no wildcard.
  size_t prefix = 0;
  if (argument.starts_with("\\\\?\\") || argument.starts_with("\\\\.\\")) prefix = 4;
  const size_t slash = argument.find_last_of("\\/");
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  if (name_start == 0 && argument.size() >= 2 && argument[1] == ':') name_start = 2;  // C:*.pdf
  name_start = std::max(name_start, prefix);
  const std::string folder = argument.substr(0, name_start);
  const std::string pattern = argument.substr(name_start);
  if (has_wildcard(std::string_view(folder).substr(prefix)))
    throw std::runtime_error("wildcards may stand only in a file's name, not in its folder: " +
                             argument);
  if (!has_wildcard(pattern)) return {argument};

  const std::wstring wide_pattern = upper(win::widen(pattern));
  std::vector<std::pair<std::wstring, std::string>> found;  // sort key, name
  WIN32_FIND_DATAW data;
  // The system's own matching also looks at short 8.3 names ("*.pdf" would find "a.pdfx"):
  // every name of the folder is matched here instead.
  HANDLE h = FindFirstFileExW(win::widen(folder + "*").c_str(), FindExInfoBasic, &data,
                              FindExSearchNameMatch, nullptr, 0);
  // A folder that cannot be listed ends in the same "no file matches" error.
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::wstring key = upper(data.cFileName);
      if (matches(key, wide_pattern))
        found.emplace_back(std::move(key), win::narrow(data.cFileName));
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  if (found.empty()) throw std::runtime_error("no file matches " + argument);
  // The upper-case key decides the order; the real name only breaks ties.
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& [key, name] : found) out.push_back(folder + name);
  return out;
}

}  // namespace platform
