#include "model/translations.h"

#include <optional>
#include <system_error>

#include "model/config.h"
#include "model/resources.h"

namespace quorel {

namespace fs = std::filesystem;

const std::map<std::string, TextTable>& TRANSLATIONS() {
  static const std::map<std::string, TextTable> tables{{"fr", detail::builtin_fr()},
                                                       {"en", detail::builtin_en()}};
  return tables;
}

namespace {

std::optional<fs::path>& lang_dir_slot() {
  static std::optional<fs::path> dir;
  return dir;
}

fs::path find_lang_dir() {
  return resource_path("lang");
}

// Within MAX_FILE_TEXT_CHARS code points (the parser has checked the UTF-8) and
// MAX_FILE_TEXT_LINES lines.
bool within_bounds(const std::string& text) {
  std::size_t chars = 0, lines = 1;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    if (c == '\n') ++lines;
  }
  return chars <= MAX_FILE_TEXT_CHARS && lines <= MAX_FILE_TEXT_LINES;
}

}  // namespace

fs::path lang_dir() {
  auto& dir = lang_dir_slot();
  if (!dir) dir = find_lang_dir();
  return *dir;
}

void set_lang_dir(const fs::path& dir) {
  lang_dir_slot() = dir;
}

bool is_safe_language_code(const std::string& lang) {
  if (lang.empty()) return false;
  for (const char c : lang) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

TextTable get_translations(const std::string& lang) {
  const auto& builtins = TRANSLATIONS();
  const auto builtin = builtins.find(lang);

  // The code becomes part of a file name, so only plain codes are looked up as files: "../x"
  // must not reach outside the folder.
  TextTable overrides;
  if (is_safe_language_code(lang)) {
    if (const auto file = read_json_file(lang_dir() / (lang + ".json"));
        file && file->is_object()) {
      // A member whose value is not a text cannot be shown, and one too long to show would make
      // its widget wider than the screen: either is skipped, the rest stands.
      for (const auto& [key, value] : file->items()) {
        if (!value.is_string()) continue;
        std::string text = value.get<std::string>();
        if (within_bounds(text)) overrides[key] = std::move(text);
      }
    }
  }

  if (!overrides.empty()) {
    TextTable table = builtin != builtins.end() ? builtin->second : TextTable{};
    for (auto& [key, text] : overrides) table[key] = std::move(text);
    return table;
  }
  return builtin != builtins.end() ? builtin->second : builtins.at("fr");
}

std::string tr(const TextTable& table, const std::string& key, const std::string& fallback) {
  const auto it = table.find(key);
  return it != table.end() ? it->second : fallback;
}

std::string tr(const TextTable& table, const std::string& key) {
  return tr(table, key, key);
}

}  // namespace quorel
