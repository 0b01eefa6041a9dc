// Files given on the editor's command line (or by a file manager): one opens in the editor,
// several go to the Modify tab, and one that cannot be opened shows the usual error once.

#include <gtest/gtest.h>

#include "modify_fixture.h"
#include "support/bad_files.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using Strings = std::vector<std::string>;

class CommandLineTest : public ModifyTest {};

TEST_F(CommandLineTest, OneFileOpensInTheEditorWhicheverTabComesFirst) {
  PDFEditorV10& a = start_app();  // the Modify tab is shown first
  const std::string path = pdf_file("rapport.pdf", "R", 3);
  a.open_command_line_files({path});
  pump();
  EXPECT_EQ(a.tabview.get(), a.tab_names.edit);
  ASSERT_TRUE(document_of(a));
  EXPECT_EQ(page_words(*document_of(a)), (Strings{"R1", "R2", "R3"}));
  EXPECT_EQ(file_path_of(a), path);
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - rapport.pdf");
  EXPECT_TRUE(tab().sources.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CommandLineTest, SeveralFilesGoToTheModifyTabAndADamagedOneIsReportedOnce) {
  write_prefs(R"({"default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  const std::string damaged = (dir / "abime.pdf").string();
  testpdf::write_file(damaged, badfile::truncated(named_pages("X", 2)));
  a.open_command_line_files({pdf_file("a.pdf", "A", 2), damaged, pdf_file("b.pdf", "B", 1)});
  pump();
  EXPECT_EQ(a.tabview.get(), a.tab_names.merge);
  ASSERT_EQ(tab().sources.size(), 2u);
  EXPECT_EQ(tab().listbox.items(), (Strings{"a.pdf", "b.pdf"}));
  EXPECT_EQ(dialogs.of_kind(Kind::error).size(), 1u);
  EXPECT_FALSE(document_of(a)) << "the editor stays empty";
}

TEST_F(CommandLineTest, ADamagedSingleFileShowsTheOpenErrorAndOpensNothing) {
  write_prefs(R"({"default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  const std::string damaged = (dir / "abime.pdf").string();
  testpdf::write_file(damaged, badfile::random_bytes(500));
  a.open_command_line_files({damaged});
  a.open_command_line_files({(dir / "absent.pdf").string()});
  pump();
  const auto errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message.rfind("Ce fichier n'est pas un PDF.\n", 0), 0u) << errors[0].message;
  EXPECT_EQ(errors[1].message.rfind("Ce fichier ne peut pas être lu.\n", 0), 0u)
      << errors[1].message;
  EXPECT_FALSE(document_of(a));
}

}  // namespace
}  // namespace gui_test
