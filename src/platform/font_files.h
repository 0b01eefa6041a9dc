#pragma once
// The font files that draw characters the PDF standard fonts lack, best match first.

#include <string>
#include <vector>

namespace platform {

enum class FontFamily { sans, serif, mono };

// Files that exist now, as UTF-8 names that MuPDF opens; the face of `family` in the asked
// weight and slant first, then fonts with a wider repertoire (CJK, pictographs). Never throws
// for a missing font: it is left out. The program's own fonts are made known to the process's
// font lists at the first call, so that the screen draws in the faces the save uses.
std::vector<std::string> fallback_font_files(FontFamily family, bool bold, bool italic);

}  // namespace platform
