#pragma once
// The few POSIX calls that the tests use for their environment (setenv, unsetenv, mkdtemp),
// given to the Windows build of the tests. The program itself never uses them.

#include <cstdlib>

#ifdef _WIN32
#include <direct.h>

#include <random>
#include <string>

#include "platform/utf8_path.h"

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  const std::filesystem::path n = platform::path_from_utf8(name);
  const std::filesystem::path v = platform::path_from_utf8(value);
  return _wputenv_s(n.c_str(), v.c_str()) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
  const std::filesystem::path n = platform::path_from_utf8(name);
  return _wputenv_s(n.c_str(), L"") == 0 ? 0 : -1;
}

// Replaces the trailing XXXXXX with random letters and makes the folder.
inline char* mkdtemp(char* pattern) {
  std::string p = pattern;
  if (p.size() < 6 || p.compare(p.size() - 6, 6, "XXXXXX") != 0) return nullptr;
  static std::mt19937 random{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = p.size() - 6; i < p.size(); ++i) p[i] = letters[random() % 36];
    std::error_code ec;
    if (std::filesystem::create_directory(platform::path_from_utf8(p), ec)) {
      p.copy(pattern, p.size());
      return pattern;
    }
  }
  return nullptr;
}
#else
#include <unistd.h>
#endif

#include <optional>
#include <string>

// An environment variable in UTF-8, the form setenv takes back. On Windows getenv gives the ANSI
// code page, which a user folder with an accent (in every profile path) is already outside of.
inline std::optional<std::string> getenv_utf8(const char* name) {
#ifdef _WIN32
  const wchar_t* v = _wgetenv(platform::path_from_utf8(name).c_str());
  if (!v) return std::nullopt;
  return platform::utf8_of(std::filesystem::path(v));
#else
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
#endif
}
