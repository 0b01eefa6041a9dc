#pragma once
// Windows error codes as std::system_error, with the system's message in UTF-8.

#include <string>
#include <system_error>

// Newer than mingw-w64's headers: "an operation is not supported on a directory".
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif

namespace platform::win {

// The category of GetLastError() codes; message() is the system's text in UTF-8, and a
// sharing violation says which program to close.
const std::error_category& windows_category() noexcept;

// "WHAT: the system's reason", with the code in windows_category().
std::system_error windows_error(unsigned long code, const std::string& what);

}  // namespace platform::win
