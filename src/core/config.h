#pragma once
// The preferences store: eleven named values in `preferences.json` under the per-user folder.
//
// Reading never fails: a missing, unreadable or malformed file gives the defaults. Storing
// never reports anything: a folder or file that cannot be written is ignored.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quorel {

// The eleven keys with their defaults, in the order they are written to the file.
const nlohmann::ordered_json& DEFAULTS();

// A preferences record: the stored values laid over the defaults, as they were read. Keys that
// nobody writes go back to the file exactly as they were; the typed readers give the default
// for a value of the wrong kind or out of range, for this run only.
struct Preferences {
  nlohmann::ordered_json values;  // all eleven keys, in the order of DEFAULTS

  std::string language() const;
  std::string theme() const;
  int window_width() const;   // a positive whole number, else 1300
  int window_height() const;  // a positive whole number, else 850
  double zoom_level() const;  // a number in [0.2, 4.0], else 1.0
  int max_undo() const;       // a whole number, else 50
  std::string default_tab() const;
  std::optional<std::string> last_directory() const;  // none when null, empty or not a text
  bool compress_on_save() const;                      // true unless stored as false
};

// `CONFIG_DIR`: `~/.config/quorel` (on Windows `%LOCALAPPDATA%\Quorel`).
std::filesystem::path config_dir();
// `CONFIG_FILE`: `preferences.json` in `config_dir()`.
std::filesystem::path config_file();

// Reads the file afresh at every call.
Preferences load_preferences();

// Stores the given entries (a JSON object; keys other than the eleven are dropped), keeping
// every other stored value, and rewrites the whole file. Never throws, reports nothing.
void save_preferences(const nlohmann::json& entries) noexcept;

// The user's home folder (`HOME`, or the password database when it is unset).
std::filesystem::path home_dir();

}  // namespace quorel
