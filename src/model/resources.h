#pragma once
// The program's resource folder: language files, the licence and the third-party notices.
// On Windows it is the program's own folder, always. Elsewhere a program finds it beside its
// binary (a build tree), else where it is installed (prefix/bin → prefix/share/quorel), else in
// the configured data folder. Nothing here throws.

#include <filesystem>

namespace quorel {

// `relative` in the first of those folders that holds it; in the data folder when none does
// (Windows: beside the program, whether it is there or not).
std::filesystem::path resource_path(const std::filesystem::path& relative);

}  // namespace quorel
