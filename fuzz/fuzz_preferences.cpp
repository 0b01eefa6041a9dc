// Fuzzes the preferences store with arbitrary bytes as `preferences.json`: reading must give
// the defaults or the stored values, the typed readers must stay in their ranges, and a store
// must rewrite the file whole, keeping every value it was not given.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/config.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The record as the file should give it: the stored entries of the eleven keys over the
// defaults, or the defaults alone when the file is not an object.
ordered_json expected_values(const std::optional<ordered_json>& file) {
  ordered_json values = quorel::DEFAULTS();
  if (file && file->is_object())
    for (const auto& [key, fallback] : quorel::DEFAULTS().items())
      if (const auto it = file->find(key); it != file->end()) values[key] = *it;
  return values;
}

bool same_key_order(const ordered_json& values) {
  if (!values.is_object() || values.size() != quorel::DEFAULTS().size()) return false;
  auto it = values.begin();
  for (const auto& [key, fallback] : quorel::DEFAULTS().items())
    if ((it++).key() != key) return false;
  return true;
}

void check_typed_readers(const quorel::Preferences& prefs) {
  FUZZ_CHECK(prefs.window_width() > 0);
  FUZZ_CHECK(prefs.window_height() > 0);
  const double zoom = prefs.zoom_level();
  FUZZ_CHECK(zoom >= 0.2 && zoom <= 4.0);
  (void)prefs.max_undo();
  (void)prefs.language();
  (void)prefs.theme();
  (void)prefs.default_tab();
  (void)prefs.compress_on_save();
  const auto last = prefs.last_directory();
  FUZZ_CHECK(!last || !last->empty());
  FUZZ_CHECK(quorel::get_initial_dir() == last.value_or(quorel::home_dir().string()));
}

// After a store the folder holds the one file, well formed, with exactly `values`.
void check_stored(const ordered_json& values) {
  const fs::path file = quorel::config_file();
  const std::string text = fuzz::read_file(file);
  FUZZ_CHECK(text == values.dump(2, ' ', false));
  FUZZ_CHECK(quorel::load_preferences().values == values);
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(quorel::config_dir())) {
    (void)e;
    ++entries;
  }
  FUZZ_CHECK(entries == 1);  // no temporary file left behind
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fuzz::scratch_dir();
  fs::create_directories(quorel::config_dir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path file = quorel::config_file();
  fuzz::write_file(file, input);

  // Text that is not JSON, or JSON that is not an object, gives the defaults.
  const quorel::Preferences prefs = quorel::load_preferences();
  FUZZ_CHECK(same_key_order(prefs.values));
  if (!ordered_json::accept(input)) FUZZ_CHECK(prefs.values == quorel::DEFAULTS());
  const auto parsed = quorel::read_json_file(file);
  FUZZ_CHECK(prefs.values == expected_values(parsed));
  check_typed_readers(prefs);

  // A store with the file's own entries as the given ones: the eleven keys merged, the rest
  // dropped.
  ordered_json merged = prefs.values;
  nlohmann::json entries = nlohmann::json::object();
  if (parsed && parsed->is_object()) {
    entries = nlohmann::json::parse(parsed->dump());
    for (const auto& [key, fallback] : quorel::DEFAULTS().items())
      if (const auto it = parsed->find(key); it != parsed->end()) merged[key] = *it;
  }
  quorel::save_preferences(entries);
  check_stored(merged);

  // A store of a text that may not be valid UTF-8 (a folder name from a foreign file system):
  // such an entry is dropped, the rest of the file stays.
  const std::string folder(input.substr(0, 64));
  nlohmann::json text_entry = nlohmann::json::object();
  text_entry["last_directory"] = folder;
  text_entry["language"] = "en";
  bool valid_text = true;
  try {
    (void)text_entry["last_directory"].dump();
  } catch (const nlohmann::json::exception&) {
    valid_text = false;
  }
  if (valid_text) merged["last_directory"] = folder;
  merged["language"] = "en";
  quorel::save_preferences(text_entry);
  check_stored(merged);
  check_typed_readers(quorel::load_preferences());
  return 0;
}
