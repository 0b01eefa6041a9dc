#pragma once
// UTF-8 ↔ UTF-16 for the Windows calls: text is UTF-8 inside the program, UTF-16 at the system.

#include <string>
#include <string_view>

namespace platform::win {

// Invalid sequences become U+FFFD. Never throw except std::bad_alloc.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for a Windows error code, in UTF-8, without the trailing line break.
std::string error_text(unsigned long code);

}  // namespace platform::win
