#pragma once
// Where the running program's own files are (language files, fonts, Tcl/Tk's scripts).

#include <filesystem>

namespace platform {

// The folder of the running executable; empty when the system does not say. Never throws.
std::filesystem::path program_dir() noexcept;

}  // namespace platform
