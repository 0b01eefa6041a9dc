#pragma once
// The program's resource folder: language files, the licence and the third-party notices.
// An installed program finds it beside its own binary (prefix/bin → prefix/share/quorel); a
// program run from a build tree uses the configured data folder when it was installed there,
// else the source tree. Nothing here throws.

#include <filesystem>

namespace quorel {

// `relative` in the first of those folders that holds it; in the source tree when none does.
std::filesystem::path resource_path(const std::filesystem::path& relative);

}  // namespace quorel
