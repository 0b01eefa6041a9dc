// Fuzzes the language-file reader with arbitrary bytes as the language files of a built-in
// language ("fr") and of a code without a built-in table ("de"), and with the input's first
// line as a language code: the built-in tables must always stay whole, a file that is not a
// JSON object must count as absent, and a code must never name a file outside the folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/config.h"
#include "model/translations.h"

namespace {

namespace fs = std::filesystem;
using quorel::TextTable;

// The members of the file that are texts, as the reader should take them.
TextTable text_members(const fs::path& path) {
  TextTable members;
  const auto file = quorel::read_json_file(path);
  if (file && file->is_object())
    for (const auto& [key, value] : file->items())
      if (value.is_string()) members[key] = value.get<std::string>();
  return members;
}

// A file one folder above the language folder; no code may reach it.
const char* const OUTSIDE_TEXT = "outside the language folder";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path lang = fuzz::scratch_dir() / "lang";
  fs::create_directories(lang);
  quorel::set_lang_dir(lang);
  nlohmann::json outside = {{"title", OUTSIDE_TEXT}};
  fuzz::write_file(fuzz::scratch_dir() / "outside.json", outside.dump());
  fuzz::write_file(lang / "outside.json", nlohmann::json::object().dump());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path lang = quorel::lang_dir();
  const TextTable& fr = quorel::TRANSLATIONS().at("fr");

  // A built-in language: every built-in key stays, the file's texts win.
  fuzz::write_file(lang / "fr.json", input);
  const TextTable members = text_members(lang / "fr.json");
  const TextTable table = quorel::get_translations("fr");
  for (const auto& [key, text] : fr) FUZZ_CHECK(table.count(key) == 1);
  for (const auto& [key, text] : table) {
    const auto m = members.find(key);
    FUZZ_CHECK(m != members.end() ? text == m->second : text == fr.at(key));
  }
  FUZZ_CHECK(quorel::tr(table, "title") ==
             (members.count("title") ? members.at("title") : fr.at("title")));
  // A language without a file of its own is untouched by another language's file.
  FUZZ_CHECK(quorel::get_translations("en") == quorel::TRANSLATIONS().at("en"));

  // A code without a built-in table: just the file's texts, else the French table.
  fuzz::write_file(lang / "de.json", input);
  const TextTable de = quorel::get_translations("de");
  FUZZ_CHECK(de == (members.empty() ? fr : members));
  FUZZ_CHECK(quorel::tr(de, "no_such_key", "fallback") ==
             (de.count("no_such_key") ? de.at("no_such_key") : "fallback"));
  fs::remove(lang / "fr.json");
  fs::remove(lang / "de.json");

  // The first line as a code. Only "outside.json" (an empty object) is left in the folder, so
  // every code gives its built-in table or the French one, and nothing outside the folder is
  // ever read.
  const std::string code(input.substr(0, input.find('\n')));
  const TextTable by_code = quorel::get_translations(code);
  const auto builtin = quorel::TRANSLATIONS().find(code);
  FUZZ_CHECK(by_code == (builtin != quorel::TRANSLATIONS().end() ? builtin->second : fr));
  for (const auto& [key, text] : by_code) FUZZ_CHECK(text != OUTSIDE_TEXT);
  return 0;
}
