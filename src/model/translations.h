#pragma once
// Interface texts: the built-in French and English tables and optional language files in
// `LANG_DIR` that override them.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace quorel {

using TextTable = std::map<std::string, std::string>;

// The built-in tables, "fr" and "en", with the same keys.
const std::map<std::string, TextTable>& TRANSLATIONS();

// `LANG_DIR`: the `lang` folder of the program's resources. Fixed at start: the installed
// data folder when the program runs installed, otherwise the source tree's `lang/`.
std::filesystem::path lang_dir();
// Tests point the lookup at a folder of their own.
void set_lang_dir(const std::filesystem::path& dir);

// The longest text a language file may give: the built-in texts stay well within both. A longer
// one, or one of more lines, is ignored and the built-in text stands for its key, so that no
// file can give a widget a size the display cannot hold (widgets also wrap long texts).
inline constexpr std::size_t MAX_FILE_TEXT_CHARS = 500;  // code points
inline constexpr std::size_t MAX_FILE_TEXT_LINES = 12;

// The table for `lang`, built afresh at every call (the language file is read again each
// time). Never throws: an unreadable or malformed language file counts as absent, and so does
// a text beyond the bounds above.
TextTable get_translations(const std::string& lang);

// A lookup with a fallback: the table's text for `key`, or `fallback` when it lacks the key.
std::string tr(const TextTable& table, const std::string& key, const std::string& fallback);
// A strict lookup (a key that both built-in tables hold): the table's text, or the key itself
// when a language file for a code without a built-in table lacks it.
std::string tr(const TextTable& table, const std::string& key);

// True for a code that may name a language file: non-empty, ASCII letters, digits, '_' and '-'
// only. Any other code (a path, an empty text) is looked up as a code without a file.
bool is_safe_language_code(const std::string& lang);

namespace detail {
// The two built-in tables, each in its own source file (texts_fr.cpp, texts_en.cpp).
TextTable builtin_fr();
TextTable builtin_en();
}  // namespace detail

}  // namespace quorel
