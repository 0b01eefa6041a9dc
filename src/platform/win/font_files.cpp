#include "platform/font_files.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/program_dir.h"
#include "platform/utf8_path.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

fs::path system_fonts() {
  wchar_t windows[MAX_PATH];
  // The call returns 0 on failure and the needed size when the buffer is too small; both fall back
  // to the usual folder.
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  return fs::path(n > 0 && n < MAX_PATH ? std::wstring(windows, n) : L"C:\\Windows") / L"Fonts";
}

// The Windows faces of the three families: regular, bold, italic, bold italic.
struct Faces {
  const wchar_t* files[4];
};
Faces faces_of(FontFamily family) {
  switch (family) {
    case FontFamily::serif:
      return {{L"times.ttf", L"timesbd.ttf", L"timesi.ttf", L"timesbi.ttf"}};
    case FontFamily::mono:
      return {{L"cour.ttf", L"courbd.ttf", L"couri.ttf", L"courbi.ttf"}};
    case FontFamily::sans:
      break;
  }
  return {{L"arial.ttf", L"arialbd.ttf", L"ariali.ttf", L"arialbi.ttf"}};
}

// The program's own fonts are not installed: made known to this process's font lists (once),
// so that the screen can name the faces the save draws with.
void make_known(const fs::path& shipped) {
  static const bool done = [&] {
    for (const wchar_t* name : {L"DejaVuSans.ttf", L"DroidSansFallbackFull.ttf"}) {
      const fs::path file = shipped / name;
      std::error_code ec;
      if (fs::is_regular_file(file, ec)) AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    }
    return true;
  }();
  (void)done;
}

}  // namespace

std::vector<std::string> fallback_font_files(FontFamily family, bool bold, bool italic) {
  const fs::path windows = system_fonts();
  const fs::path shipped = program_dir() / L"fonts";
  make_known(shipped);
  const Faces faces = faces_of(family);
  std::vector<fs::path> candidates;
  candidates.push_back(windows / faces.files[(bold ? 1 : 0) + (italic ? 2 : 0)]);
  candidates.push_back(windows / faces.files[0]);
  candidates.push_back(windows / L"arial.ttf");
  // The program's own fonts cover what a bare Windows (or Wine) may lack.
  candidates.push_back(shipped / L"DejaVuSans.ttf");
  candidates.push_back(shipped / L"DroidSansFallbackFull.ttf");
  candidates.push_back(windows / L"seguiemj.ttf");  // Segoe UI Emoji
  candidates.push_back(windows / L"seguisym.ttf");  // Segoe UI Symbol
  std::vector<std::string> files;
  for (const auto& c : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(c, ec)) continue;
    std::string name = utf8_of(c);
    bool seen = false;
    for (const auto& f : files) seen = seen || f == name;
    if (!seen) files.push_back(std::move(name));
  }
  return files;
}

}  // namespace platform
