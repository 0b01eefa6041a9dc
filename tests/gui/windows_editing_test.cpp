// Windows only: the editor opens a file with an accented name, takes a text in other alphabets,
// saves it over the file and under a non-Latin name, and remembers the folder in
// LOCALAPPDATA\Quorel\preferences.json.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "pdf/ops/page_words.h"
#include "platform/utf8_path.h"
#include "support/pdf_builder.h"

namespace gui_test {
namespace {

namespace fs = std::filesystem;
using Kind = platform::ScriptedDialogs::Kind;
using platform::path_from_utf8;
using platform::utf8_of;

std::vector<std::string> saved_words(const fs::path& file) {
  std::vector<std::string> out;
  for (const quorel::Word& w : quorel::get_page_words(pdf::Document::open_file(file), 0))
    out.push_back(w.text);
  return out;
}

class WindowsEditingTest : public GuiTest {
 protected:
  testpdf::TempDir dir;
};

TEST_F(WindowsEditingTest, AnAccentedFileTakesANonLatinTextAndIsSavedUnderItsNames) {
  const fs::path file = dir.path() / path_from_utf8("relevé été Жук.pdf");
  testpdf::write_file(file, testpdf::build_pdf({testpdf::text_page({"Alpha"})}));
  PDFEditorV10& a = start_app();
  dialogs.open_file_answers.push_back(utf8_of(file));
  a.open_pdf_edit();
  ASSERT_TRUE(document_of(a)) << "the accented file did not open";
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - relevé été Жук.pdf");

  editing_of(a).set_annotations({quorel::create_text_annotation(
      0, 72, 200, [](quorel::Annotation& r) { r.text = "Привет Κόσμε 世界"; })});
  mark_modified(a, true);
  a.update_view();
  click_button(sidebar_of(a).btn_save().path());
  EXPECT_TRUE(dialogs.of_kind(Kind::save_file).empty());
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  // The word layer takes a script written without spaces character by character.
  const std::vector<std::string> want = {"Alpha", "Привет", "Κόσμε", "世", "界"};
  EXPECT_EQ(saved_words(file), want);

  const fs::path copy = dir.path() / path_from_utf8("копия 副本.pdf");
  dialogs.save_file_answers.push_back(utf8_of(copy));
  EXPECT_TRUE(a.save_pdf_edit(true));
  EXPECT_EQ(saved_words(copy), want);
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - копия 副本.pdf");

  // The preferences are in LOCALAPPDATA\Quorel, with the folder in UTF-8.
  ASSERT_EQ(prefs_path(), home / "Quorel" / "preferences.json");
  const std::optional<std::string> prefs = read_prefs();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(nlohmann::json::parse(*prefs).value("last_directory", ""), utf8_of(dir.path()));
}

}  // namespace
}  // namespace gui_test
