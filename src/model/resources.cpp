#include "model/resources.h"

#include <system_error>

#ifdef _WIN32
#include "platform/program_dir.h"
#endif

namespace quorel {

namespace fs = std::filesystem;

fs::path resource_path(const fs::path& relative) {
#ifdef _WIN32
  // The Windows folder of the program holds its resources beside quorel.exe, wherever it was
  // unzipped; nothing of the system that built it means anything there.
  return platform::program_dir() / relative;
#else
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // A build tree holds them beside the program, as the Windows folder does.
    const fs::path beside = exe.parent_path() / relative;
    if (fs::exists(beside, ec)) return beside;
    const fs::path installed = exe.parent_path().parent_path() / "share" / "quorel" / relative;
    if (fs::exists(installed, ec)) return installed;
  }
  return fs::path(QUOREL_DATA_DIR) / relative;
#endif
}

}  // namespace quorel
