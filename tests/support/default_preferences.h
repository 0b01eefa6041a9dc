#pragma once
// The preferences file as the program writes it with every default, byte for byte: the
// preference tests compare what is saved with it, the start-up tests what a first start leaves.

namespace testsupport {

inline constexpr const char* DEFAULT_PREFERENCES_FILE = R"({
  "language": "fr",
  "theme": "dark",
  "window_width": 1300,
  "window_height": 850,
  "zoom_level": 1.0,
  "zoom_min": 0.2,
  "zoom_max": 4.0,
  "max_undo": 50,
  "default_tab": "edit",
  "last_directory": null,
  "compress_on_save": true
})";

}  // namespace testsupport
