#include "model/config.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "model/atomic_write.h"
#include "platform/utf8_path.h"

#ifdef _WIN32
#include <cwchar>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace quorel {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

const ordered_json& DEFAULTS() {
  static const ordered_json defaults = [] {
    ordered_json d = ordered_json::object();
    d["language"] = "fr";
    d["theme"] = "dark";
    d["window_width"] = 1300;
    d["window_height"] = 850;
    d["zoom_level"] = 1.0;
    d["zoom_min"] = 0.2;
    d["zoom_max"] = 4.0;
    d["max_undo"] = 50;
    d["default_tab"] = "edit";
    d["last_directory"] = nullptr;
    d["compress_on_save"] = true;
    return d;
  }();
  return defaults;
}

namespace {

// The stored value of `key`; the default when a hand-built record lacks it.
const ordered_json& stored(const Preferences& prefs, const char* key) {
  if (prefs.values.is_object()) {
    const auto it = prefs.values.find(key);
    if (it != prefs.values.end()) return *it;
  }
  return DEFAULTS()[key];
}

// A whole number, whether written as 1300 or 1300.0; clamped to the range of long long.
std::optional<long long> whole_number(const ordered_json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
  }
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    if (d >= 9.2e18) return LLONG_MAX;
    if (d <= -9.2e18) return LLONG_MIN;
    return static_cast<long long>(d);
  }
  return std::nullopt;
}

std::string text_or_default(const Preferences& prefs, const char* key) {
  const ordered_json& v = stored(prefs, key);
  return v.is_string() ? v.get<std::string>() : DEFAULTS()[key].get<std::string>();
}

int window_size(const Preferences& prefs, const char* key) {
  const auto n = whole_number(stored(prefs, key));
  if (n && *n > 0 && *n <= INT_MAX) return static_cast<int>(*n);
  return DEFAULTS()[key].get<int>();
}

// Text that is not valid UTF-8 (a file name from a foreign file system) cannot be written as
// JSON; such an entry is dropped so that the rest of the store still happens.
bool serialisable(const ordered_json& v) {
  try {
    (void)v.dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

std::string Preferences::language() const {
  return text_or_default(*this, "language");
}
std::string Preferences::theme() const {
  return text_or_default(*this, "theme");
}
std::string Preferences::default_tab() const {
  return text_or_default(*this, "default_tab");
}
int Preferences::window_width() const {
  return window_size(*this, "window_width");
}
int Preferences::window_height() const {
  return window_size(*this, "window_height");
}

double Preferences::zoom_level() const {
  const ordered_json& v = stored(*this, "zoom_level");
  if (v.is_number()) {
    const double z = v.get<double>();
    if (z >= 0.2 && z <= 4.0) return z;
  }
  return DEFAULTS()["zoom_level"].get<double>();
}

int Preferences::max_undo() const {
  const auto n = whole_number(stored(*this, "max_undo"));
  if (!n) return DEFAULTS()["max_undo"].get<int>();
  // A huge limit means "unbounded"; zero or less keeps no history.
  if (*n > INT_MAX) return INT_MAX;
  if (*n < INT_MIN) return INT_MIN;
  return static_cast<int>(*n);
}

std::optional<std::string> Preferences::last_directory() const {
  const ordered_json& v = stored(*this, "last_directory");
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) return std::nullopt;
  return v.get<std::string>();
}

bool Preferences::compress_on_save() const {
  const ordered_json& v = stored(*this, "compress_on_save");
  return !(v.is_boolean() && !v.get<bool>());
}

std::vector<std::string> Preferences::recent_files() const {
  std::vector<std::string> list;
  if (!values.is_object()) return list;
  const auto it = values.find(RECENT_FILES_KEY);
  if (it == values.end() || !it->is_array()) return list;
  for (const ordered_json& entry : *it) {
    if (list.size() == RECENT_FILES_MAX) break;
    if (!entry.is_string()) continue;
    const std::string& path = entry.get_ref<const std::string&>();
    if (path.empty() || path.size() > RECENT_FILE_MAX_BYTES || path.find('\0') != std::string::npos)
      continue;
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
  }
  return list;
}

fs::path home_dir() {
#ifdef _WIN32
  if (const wchar_t* p = _wgetenv(L"USERPROFILE"); p && *p) return fs::path(p);
  return fs::path(L"C:\\");
#else
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buf(static_cast<std::size_t>(size));
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return fs::path(found->pw_dir);
  return fs::path("/");
#endif
}

fs::path config_dir() {
#ifdef _WIN32
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  return (local && *local ? fs::path(local) : home_dir()) / L"Quorel";
#else
  return home_dir() / ".config" / "quorel";
#endif
}

fs::path data_dir() {
#ifdef _WIN32
  return config_dir();
#else
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "quorel";
  return home_dir() / ".local" / "share" / "quorel";
#endif
}

fs::path config_file() {
  return config_dir() / "preferences.json";
}

std::optional<ordered_json> read_json_file(const fs::path& path,
                                           std::uintmax_t max_bytes) noexcept {
  try {
    // Only a regular file: a FIFO or a device under the expected name would block or never end.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > max_bytes) return std::nullopt;

    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than announced tells a file that grew past the limit meanwhile.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return std::nullopt;
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > max_bytes) return std::nullopt;
    text.resize(got);

    // The parser itself validates UTF-8 and does not recurse; the depth check guards the
    // recursive copy and dump of the values read.
    struct TooDeep {};
    const ordered_json::parser_callback_t limit_depth = [](int depth, ordered_json::parse_event_t,
                                                           ordered_json&) {
      if (depth > MAX_JSON_DEPTH) throw TooDeep{};
      return true;
    };
    return ordered_json::parse(text, limit_depth);
  } catch (...) {
    return std::nullopt;
  }
}

Preferences load_preferences() {
  Preferences prefs;
  prefs.values = DEFAULTS();
  try {
    const auto file = read_json_file(config_file());
    if (file && file->is_object()) {
      // Values are kept as stored, of whatever kind: the typed readers judge them, and keys
      // nobody writes go back to the file unchanged.
      for (const auto& [key, fallback] : DEFAULTS().items()) {
        const auto it = file->find(key);
        if (it != file->end()) prefs.values[key] = *it;
      }
      if (const auto it = file->find(RECENT_FILES_KEY); it != file->end())
        prefs.values[RECENT_FILES_KEY] = *it;
    }
  } catch (...) {
    prefs.values = DEFAULTS();
  }
  return prefs;
}

void save_preferences(const nlohmann::json& entries) noexcept {
  try {
    const fs::path dir = config_dir();
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure shows up as a failed write below

    ordered_json values = load_preferences().values;
    if (entries.is_object()) {
      for (const auto& [key, fallback] : DEFAULTS().items()) {
        const auto it = entries.find(key);
        if (it == entries.end()) continue;
        ordered_json value(*it);
        if (serialisable(value)) values[key] = std::move(value);
      }
      if (const auto it = entries.find(RECENT_FILES_KEY); it != entries.end()) {
        ordered_json value(*it);
        if (serialisable(value)) values[RECENT_FILES_KEY] = std::move(value);
      }
    }
    // The one atomic write of the program: a link to the file stays a link, and the file keeps
    // what it had.
    const std::string text = values.dump(2, ' ', false);
    atomic_write(config_file(),
                 std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  } catch (...) {
    // Storing preferences must never stop the operation that asked for it.
  }
}

std::string get_initial_dir() {
  return load_preferences().last_directory().value_or(platform::utf8_of(home_dir()));
}

}  // namespace quorel
