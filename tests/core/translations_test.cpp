/*
 * Checks the interface texts: the built-in French and English tables, the JSON language files laid
 * over them, and the lookup of a single key. The built-in tests read TRANSLATIONS() directly. The
 * file tests fill a throwaway folder, name it with set_lang_dir, and compare what get_translations
 * returns with a built-in table that laid_over has updated with the accepted members. The folder
 * set this way stays in force after a test ends, so a test that reads language files must set its
 * own first.
 */
#include "model/translations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "posix_shim.h"

namespace fs = std::filesystem;
using quorel::get_translations;
using quorel::TextTable;
using quorel::TRANSLATIONS;

namespace {

// The reference list for both built-in tables. A key added to or removed from the tables has to
// change here too, together with the count checked in BothTablesHoldTheSameKeys. The order has no
// effect, since the list is compared as a set.
const std::vector<std::string> ALL_KEYS = {"title",
                                           "tab_merge",
                                           "tab_edit",
                                           "add_pdf",
                                           "remove",
                                           "clear_all",
                                           "merge",
                                           "open_pdf",
                                           "save",
                                           "save_as",
                                           "target_page",
                                           "add_section",
                                           "add_text",
                                           "add_censure",
                                           "censure_select",
                                           "censure_active",
                                           "sweep_no_text",
                                           "modify_unsaved_title",
                                           "modify_unsaved",
                                           "recovery_title",
                                           "recovery_offer",
                                           "recovery_question",
                                           "recovery_objects",
                                           "shapes",
                                           "rect",
                                           "circle",
                                           "triangle",
                                           "line",
                                           "properties",
                                           "color",
                                           "thickness",
                                           "filled",
                                           "delete",
                                           "bring_front",
                                           "send_back",
                                           "settings",
                                           "language",
                                           "language_fr",
                                           "language_en",
                                           "close",
                                           "copyright",
                                           "copyright_by",
                                           "theme",
                                           "theme_dark",
                                           "theme_light",
                                           "page_numbers",
                                           "page_num_position",
                                           "add_page_numbers",
                                           "export",
                                           "export_images",
                                           "pos_bottom_left",
                                           "pos_bottom_right",
                                           "pos_top_left",
                                           "pos_top_right",
                                           "num_format",
                                           "num_from",
                                           "num_to",
                                           "num_first",
                                           "num_fmt_n",
                                           "num_fmt_n_total",
                                           "num_fmt_page_n",
                                           "num_fmt_n_of_total",
                                           "num_page_word",
                                           "num_of_word",
                                           "err_page_range",
                                           "page",
                                           "success",
                                           "page_numbers_added",
                                           "export_done",
                                           "error",
                                           "loading",
                                           "merge_success",
                                           "save_success",
                                           "choose_color",
                                           "all_files",
                                           "delete_pages",
                                           "open_for_delete",
                                           "keep_pages",
                                           "delete_selected",
                                           "pages_deleted",
                                           "delete_hint",
                                           "pages_deleted_title",
                                           "restore",
                                           "doc_from_editor",
                                           "save_changes",
                                           "unsaved_changes",
                                           "replace_sources_title",
                                           "replace_sources",
                                           "shortcuts",
                                           "about",
                                           "about_text",
                                           "add_image",
                                           "compress_on_save",
                                           "shortcut_delete",
                                           "shortcut_undo",
                                           "shortcut_redo",
                                           "shortcut_save",
                                           "shortcut_open",
                                           "shortcut_copy",
                                           "shortcut_paste",
                                           "shortcut_deselect",
                                           "shortcut_nudge",
                                           "shortcut_go_to_page",
                                           "shortcut_find",
                                           "go_to_page",
                                           "page_out_of_range",
                                           "search",
                                           "search_match_case",
                                           "search_whole_words",
                                           "search_ignore_accents",
                                           "search_pages_of",
                                           "search_pages",
                                           "search_no_hit",
                                           "search_censor_all",
                                           "search_censor_title",
                                           "search_censor_question",
                                           "search_hits",
                                           "search_on_pages",
                                           "bookmarks",
                                           "start_hint",
                                           "recent_files",
                                           "recent_none",
                                           "recent_missing_mark",
                                           "recent_gone",
                                           "shortcut_next_tab",
                                           "beyond_pages_note",
                                           "place_hidden_layers",
                                           "place_document_information",
                                           "place_xmp_metadata",
                                           "place_outlines",
                                           "place_form_fields",
                                           "place_annotations",
                                           "place_attachments",
                                           "place_named_destinations",
                                           "place_structure_tree",
                                           "place_other_objects",
                                           "place_marked_content",
                                           "place_page_labels",
                                           "place_page_actions",
                                           "place_thumbnails",
                                           "place_private_data",
                                           "place_removed_attachments",
                                           "place_image_metadata",
                                           "place_font_maps",
                                           "place_type_3_glyphs",
                                           "shortcut_zoom_in",
                                           "shortcut_zoom_out",
                                           "shortcut_zoom_reset",
                                           "zoom_fit_width",
                                           "zoom_fit_page",
                                           "label_colon",
                                           "shortcut_previous_tab",
                                           "password_title",
                                           "password_prompt",
                                           "password_wrong",
                                           "ok",
                                           "cancel",
                                           "keep_protection",
                                           "licenses",
                                           "err_license_missing",
                                           "cli_help",
                                           "warning",
                                           "pdf_repaired",
                                           "pdf_repair_lost",
                                           "err_open_damaged",
                                           "err_open_protected",
                                           "err_open_not_pdf",
                                           "err_open_too_large",
                                           "err_open_no_memory",
                                           "err_open_unreadable",
                                           "err_pdf_open",
                                           "err_pdf_corrupt",
                                           "err_save_failed",
                                           "file_changed_title",
                                           "file_changed_on_disk",
                                           "copies_review_title",
                                           "copies_review_intro",
                                           "copies_review_question",
                                           "err_image_load",
                                           "err_merge_failed",
                                           "err_file_not_found",
                                           "err_no_pages_merge",
                                           "err_page_render",
                                           "err_unexpected",
                                           "move_up",
                                           "move_down",
                                           "all_pages_struck",
                                           "page_struck",
                                           "merging"};

// A folder of its own for one test or one case, deleted with its contents when the object goes out
// of scope. Whatever reads files from it has to run while the object is alive.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the six X's in place with a unique suffix and creates the folder, so it
    // needs a writable buffer and not a literal. The pointer it returns leads into this string;
    // assigning it to path copies the name before the string is gone.
    std::string tmpl = (fs::temp_directory_path() / "quorel-texts-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // The overload with an error code does not throw on a file system error, which matters because
    // an exception leaving a destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Writes the bytes exactly as given, replacing a file already there. Parent folders are created
// first, so a case can name a nested path such as "lang/a/b.json".
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps line breaks from being translated on Windows. The stream is a temporary,
  // closed at the end of the statement, so the content is on file before the next lookup reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the expected result of a lookup: members replace the texts of the same key, and keys that
// base lacks are added. base is taken by value, so the built-in table passed in stays unchanged.
TextTable laid_over(TextTable base, const TextTable& members) {
  for (const auto& [key, text] : members) base[key] = text;
  return base;
}

}  // namespace

TEST(BuiltinTexts, BothTablesHoldTheSameKeys) {
  const std::set<std::string> expected(ALL_KEYS.begin(), ALL_KEYS.end());
  // A key listed twice would collapse in the set and make it smaller, so this count also catches
  // duplicates in ALL_KEYS. It is an ASSERT because the comparisons below mean nothing against a
  // wrong reference.
  ASSERT_EQ(expected.size(), 189u);
  ASSERT_EQ(TRANSLATIONS().size(), 2u);
  for (const char* lang : {"fr", "en"}) {
    const TextTable& table = TRANSLATIONS().at(lang);
    std::set<std::string> keys;
    for (const auto& [key, text] : table) {
      keys.insert(key);
      EXPECT_FALSE(text.empty()) << lang << " " << key;
    }
    // Equality of the sets fails in both directions: on a key the table lacks and on one that
    // ALL_KEYS does not name.
    EXPECT_EQ(keys, expected) << lang;
  }
}

// A language file is held to bounds the built-in texts keep well within.
TEST(BuiltinTexts, StayWithinTheBoundsOfLanguageFiles) {
  for (const auto& [lang, table] : TRANSLATIONS()) {
    for (const auto& [key, text] : table) {
      // size() counts bytes, and a UTF-8 text never has fewer bytes than code points, so accented
      // letters make this check stricter, not looser. Half the limit leaves room for a translation
      // that runs longer than the built-in text.
      EXPECT_LE(text.size(), quorel::MAX_FILE_TEXT_CHARS / 2) << lang << " " << key;
      // A text has one line more than it has line breaks: none gives 1, two give 3. The limit is
      // cast to a signed type because std::count returns a signed number.
      EXPECT_LE(std::count(text.begin(), text.end(), '\n') + 1,
                static_cast<long>(quorel::MAX_FILE_TEXT_LINES) / 2)
          << lang << " " << key;
    }
  }
}

// The pictographs are easy to lose in an editor: check the exact bytes of the delicate ones.
TEST(BuiltinTexts, ExactStrings) {
  // The expected texts are spelled as UTF-8 bytes wherever they leave ASCII, so a lost variation
  // selector or a changed accent shows up as a difference even where both forms look alike on
  // screen.
  struct Case {
    const char* lang;
    const char* key;
    const char* text;
  };
  // Some literals are cut in two because a hex escape takes in as many hex digits as follow it.
  // Written in one piece, "\x89" and "DITEUR" would read as the escape \x89D; the break ends the
  // escape after 89. The same goes for \xA9 before "diteur" and "es", and \xA7 before "ais". Where
  // a space follows, as in "\x8F Supprimer", no cut is needed.
  const Case cases[] = {
      {"fr", "title", "Quorel : Texte + Formes"},
      {"en", "title", "Quorel : Text + Shapes"},
      {"fr", "delete", "\xF0\x9F\x97\x91\xEF\xB8\x8F Supprimer"},  // U+1F5D1 U+FE0F
      {"en", "delete", "\xF0\x9F\x97\x91\xEF\xB8\x8F Delete"},
      {"fr", "add_image", "\xF0\x9F\x96\xBC Image"},  // U+1F5BC, no selector
      {"en", "add_image", "\xF0\x9F\x96\xBC Image"},
      {"fr", "tab_edit",
       "\xF0\x9F\x8E\xA8 \xC3\x89"
       "DITEUR STUDIO"},
      {"fr", "copyright_by", "Par "},
      {"en", "copyright_by", "By "},
      {"fr", "copyright",
       "\xC2\xA9 2026 Quorel \xE2\x80\x94 \xC3\xA9"
       "diteur PDF libre"},
      {"en", "copyright", "\xC2\xA9 2026 Quorel \xE2\x80\x94 free PDF editor"},
      {"fr", "language_fr",
       "Fran\xC3\xA7"
       "ais"},
      {"en", "language_fr",
       "Fran\xC3\xA7"
       "ais"},
      {"fr", "unsaved_changes",
       "Ce document comporte des modifications non enregistr\xC3\xA9"
       "es."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TRANSLATIONS().at(c.lang).at(c.key), c.text) << c.lang << " " << c.key;
}

// Each case gets a fresh folder, writes its files there and compares the complete table returned
// for one code. The expected table is base with members laid over it, so a text wrongly taken from
// a file fails as surely as a missing one.
TEST(Translations, LanguageFiles) {
  struct Case {
    const char* name;
    // Paths start at the temp dir and not at its "lang" folder, which lets a case put a file
    // outside the folder that lookups are meant to stay in.
    std::vector<std::pair<std::string, std::string>> files;  // path under the temp dir → bytes
    std::string lang;                                        // "@TMP@" stands for the temp dir
    // With "" the result must hold the file's members alone: the gaps in a language that has no
    // built-in table are not filled with French or English texts.
    std::string base;  // built-in table the result starts from: "fr", "en" or "" (none)
    TextTable members;
  };
  // The 200 opening brackets are matched by 200 closing ones, so the JSON is well formed and depth
  // is its one oddity. "save" comes first and is a valid text, yet the case expects plain French:
  // such a file is dropped as a whole, including what precedes the deep part.
  const std::string deep =
      "{\"save\": \"S\", \"x\": " + std::string(200, '[') + std::string(200, ']') + "}";
  // Well-formed JSON whose single text alone is 10 bytes over 1 MiB, before the key and braces are
  // counted. The expected result is the untouched French table.
  const std::string huge = "{\"save\": \"" + std::string(1024 * 1024 + 10, 'a') + "\"}";
  // `n` lines as a JSON string's contents: n - 1 escaped line breaks.
  auto json_lines = [](int n) {
    std::string t;
    // Counting starts at 1 because a text without breaks is already one line. Each step adds a
    // backslash and an "n", as a JSON string may not hold a raw line break. json_lines(12) thus
    // gives 11 escapes, read back as the std::string(11, '\n') expected below, while
    // json_lines(13) gives 12 and its text is refused.
    for (int i = 1; i < n; ++i) t += "\\n";
    return t;
  };
  std::string longest;  // 500 code points of two bytes each
  // The result is 1000 bytes long for 500 code points, so a length check that counted bytes would
  // measure twice the intended length. The case that uses it expects the text to be kept.
  for (int i = 0; i < 500; ++i) longest += "é";
  // Two kinds of failure are told apart. A file that is malformed, not an object, too large or too
  // deep counts for nothing, while a bad member is skipped alone: of "save": 1, "close": null and
  // "title": "T", the title survives. A code without a built-in table falls back to French once no
  // text is left: "de" with just 5 and true gives the French table, but "de" with three texts
  // gives those three.
  const std::vector<Case> cases = {
      {"english without file", {}, "en", "en", {}},
      {"unknown code without file", {}, "de", "fr", {}},
      {"one member over english",
       {{"lang/en.json", R"({"save": "Keep"})"}},
       "en",
       "en",
       {{"save", "Keep"}}},
      {"empty object", {{"lang/fr.json", "{}"}}, "fr", "fr", {}},
      {"a list", {{"lang/fr.json", R"(["save", "x"])"}}, "fr", "fr", {}},
      {"malformed", {{"lang/fr.json", R"({"save": )"}}, "fr", "fr", {}},
      {"empty file", {{"lang/fr.json", ""}}, "fr", "fr", {}},
      {"invalid utf-8", {{"lang/fr.json", "{\"save\": \"\xFF\xFE\"}"}}, "fr", "fr", {}},
      {"too large", {{"lang/fr.json", huge}}, "fr", "fr", {}},
      {"nested too deep", {{"lang/fr.json", deep}}, "fr", "fr", {}},
      {"a folder named like the file", {{"lang/fr.json/x", "{}"}}, "fr", "fr", {}},
      {"code without built-in table",
       {{"lang/de.json", R"({"save": "Speichern", "close": "Schließen", "title": "Titel"})"}},
       "de",
       "",
       {{"save", "Speichern"}, {"close", "Schließen"}, {"title", "Titel"}}},
      {"code with a hyphen",
       {{"lang/pt-BR.json", R"({"save": "Salvar"})"}},
       "pt-BR",
       "",
       {{"save", "Salvar"}}},
      {"key outside the tables is added",
       {{"lang/fr.json", R"({"extra_key": "Plus"})"}},
       "fr",
       "fr",
       {{"extra_key", "Plus"}}},
      {"members that are not texts are skipped",
       {{"lang/fr.json",
         R"({"save": 1, "close": null, "merge": {"a": "b"}, "title": "T", "error": ["E"]})"}},
       "fr",
       "fr",
       {{"title", "T"}}},
      // A text too long or of too many lines to show is skipped: the built-in one stands.
      {"a text too long to show",
       {{"lang/fr.json", "{\"loading\": \"" + std::string(5000, 'x') + "\", \"save\": \"S\"}"}},
       "fr",
       "fr",
       {{"save", "S"}}},
      {"a text of too many lines",
       {{"lang/en.json", "{\"loading\": \"" + json_lines(13) + "\"}"}},
       "en",
       "en",
       {}},
      {"texts at the bounds are kept",
       {{"lang/fr.json",
         "{\"loading\": \"" + json_lines(12) + "\", \"save\": \"" + longest + "\"}"}},
       "fr",
       "fr",
       {{"loading", std::string(11, '\n')}, {"save", longest}}},
      {"only non-text members",
       {{"lang/de.json", R"({"save": 5, "close": true})"}},
       "de",
       "fr",
       {}},
      // Codes that would leave the folder or name no file are looked up as codes without a file.
      {"parent path in code", {{"x.json", R"({"save": "Escaped"})"}}, "../x", "fr", {}},
      {"separator in code", {{"lang/a/b.json", R"({"save": "Escaped"})"}}, "a/b", "fr", {}},
      {"empty code", {{"lang/.json", R"({"save": "Escaped"})"}}, "", "fr", {}},
      {"absolute path in code", {{"abs.json", R"({"save": "Escaped"})"}}, "@TMP@/abs", "fr", {}},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that the folder is removed after each case; a "lang/fr.json"
    // left by one case would otherwise change the result of the next.
    TempDir tmp;
    // Created even for cases without files, so that they test a folder lacking the language file
    // and not a missing folder.
    fs::create_directories(tmp.path / "lang");
    quorel::set_lang_dir(tmp.path / "lang");
    // For "lang/fr.json/x" this turns fr.json itself into a folder, which the lookup must treat
    // like an absent file. For "../x" the file lands beside "lang", exactly where a code joined to
    // the path without a check would lead; its text "Escaped" would then show up in the result.
    for (const auto& [rel, bytes] : c.files) write_file(tmp.path / rel, bytes);
    // The empty name is handled apart because at() throws for a key the map lacks. The built-in
    // table is copied, not referenced.
    const TextTable base = c.base.empty() ? TextTable{} : TRANSLATIONS().at(c.base);
    std::string lang = c.lang;
    // The temp path is known only now, so the case holds a five-character mark that substr(5) cuts
    // off: "@TMP@/abs" becomes the temp path followed by "/abs". Joining an absolute path to a
    // folder with std::filesystem discards the folder, so an unchecked code would reach abs.json
    // in the temp dir.
    if (lang.starts_with("@TMP@")) lang = tmp.path.string() + lang.substr(5);
    EXPECT_EQ(get_translations(lang), laid_over(base, c.members)) << c.name;
  }
}

// Changes the file between lookups without calling set_lang_dir again, so a table kept from an
// earlier read would show as an outdated text.
TEST(Translations, LanguageFileIsReadAgainAtEveryLookup) {
  TempDir tmp;
  // Here the temp dir itself is the language folder, so en.json lies directly in it.
  quorel::set_lang_dir(tmp.path);
  write_file(tmp.path / "en.json", R"({"save": "First"})");
  EXPECT_EQ(get_translations("en").at("save"), "First");
  write_file(tmp.path / "en.json", R"({"save": "Second"})");
  EXPECT_EQ(get_translations("en").at("save"), "Second");
  fs::remove(tmp.path / "en.json");
  // With the file gone the built-in text must return. It is read from TRANSLATIONS() so that
  // rewording it does not break this test.
  EXPECT_EQ(get_translations("en").at("save"), TRANSLATIONS().at("en").at("save"));
}

// Covers the three outcomes of tr: the table's own text wins over the fallback, a missing key
// gives the fallback, and without a fallback the key itself comes back, so a label is never blank
// for want of an entry. Partial tables do occur, as a language file without a built-in counterpart
// yields just its own members.
TEST(Translations, LookupsOnATableThatLacksAKey) {
  const TextTable partial = {{"save", "Speichern"}};
  EXPECT_EQ(quorel::tr(partial, "save", "Enregistrer"), "Speichern");
  EXPECT_EQ(quorel::tr(partial, "error", "Erreur"), "Erreur");
  EXPECT_EQ(quorel::tr(partial, "error"), "error");
}
