#pragma once
// The preferences store: eleven named values in `preferences.json` under the per-user folder,
// and the list of recent files, a key that a file written before it simply lacks.
//
// Reading never fails: a missing, unreadable or malformed file gives the defaults. Storing
// never reports anything: a folder or file that cannot be written is ignored.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quorel {

// The eleven keys with their defaults, in the order they are written to the file.
const nlohmann::ordered_json& DEFAULTS();

// The optional key of the documents last opened or saved in the editor: a list of UTF-8 paths,
// most recent first. The file comes from outside, so the reader bounds what it takes: at most
// `RECENT_FILES_MAX` entries, each a text of at most `RECENT_FILE_MAX_BYTES`.
inline constexpr const char* RECENT_FILES_KEY = "recent_files";
inline constexpr std::size_t RECENT_FILES_MAX = 10;
inline constexpr std::size_t RECENT_FILE_MAX_BYTES = 32 * 1024;

// A preferences record: the stored values laid over the defaults, as they were read. Keys that
// nobody writes go back to the file exactly as they were; the typed readers give the default
// for a value of the wrong kind or out of range, for this run only.
struct Preferences {
  nlohmann::ordered_json values;  // all eleven keys, in the order of DEFAULTS, then the
                                  // recent files when the file holds them

  std::string language() const;
  std::string theme() const;
  int window_width() const;   // a positive whole number, else 1300
  int window_height() const;  // a positive whole number, else 850
  double zoom_level() const;  // a number in [0.2, 4.0], else 1.0
  int max_undo() const;       // a whole number, else 50
  std::string default_tab() const;
  std::optional<std::string> last_directory() const;  // none when null, empty or not a text
  bool compress_on_save() const;                      // true unless stored as false
  // The stored list's usable entries in their order: texts, not empty, without NUL, not too
  // long, each once, the first RECENT_FILES_MAX of them. Empty when the key is absent or is not
  // a list.
  std::vector<std::string> recent_files() const;
};

// `CONFIG_DIR`: `~/.config/quorel` (on Windows `%LOCALAPPDATA%\Quorel`).
std::filesystem::path config_dir();
// The user's data folder, for what the program keeps between runs other than preferences
// (the recovery copy): `$XDG_DATA_HOME/quorel` when that variable holds an absolute path, else
// `~/.local/share/quorel` (on Windows `%LOCALAPPDATA%\Quorel`, as `config_dir()`).
std::filesystem::path data_dir();
// `CONFIG_FILE`: `preferences.json` in `config_dir()`.
std::filesystem::path config_file();

// Reads the file afresh at every call.
Preferences load_preferences();

// Stores the given entries (a JSON object; keys other than the eleven and the recent files are
// dropped), keeping
// every other stored value, and rewrites the whole file. Never throws, reports nothing.
void save_preferences(const nlohmann::json& entries) noexcept;

// The user's home folder (`HOME`, or the password database when it is unset; "/" when neither
// gives one). On Windows `USERPROFILE`.
std::filesystem::path home_dir();

// The folder every file dialog opens in: `last_directory` as stored when it is a non-empty text
// (whether or not it still exists), else the home folder. Reads the preferences afresh.
std::string get_initial_dir();

// Reads a small JSON file that comes from outside (preferences, language files). Gives nothing,
// and never throws, when the path is not a regular file, the file cannot be read, is larger than
// `max_bytes` (`MAX_JSON_FILE_BYTES` unless given), is not valid UTF-8 JSON, or nests deeper
// than `MAX_JSON_DEPTH` (deeper values would overflow the stack when copied or written back).
inline constexpr std::uintmax_t MAX_JSON_FILE_BYTES = 1024 * 1024;
inline constexpr int MAX_JSON_DEPTH = 64;
std::optional<nlohmann::ordered_json> read_json_file(
    const std::filesystem::path& path, std::uintmax_t max_bytes = MAX_JSON_FILE_BYTES) noexcept;

}  // namespace quorel
