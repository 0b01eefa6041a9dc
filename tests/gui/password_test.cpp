// Protected PDFs: the password dialog (wrong password, retry, cancel) when opening in the
// editor and when adding to the Modify tab, and saves that keep the protection unless the save
// dialog's choice removes it.

#include <gtest/gtest.h>

#include "gui/platform/tk_dialogs.h"
#include "modify_fixture.h"
#include "saved_pdf.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using Strings = std::vector<std::string>;

class PasswordTest : public ModifyTest {
 protected:
  // "locked.pdf" with pages L1 … Ln, user password "secret", owner password "owner".
  std::string locked_file(int pages = 2) {
    testpdf::write_file(dir / "locked.pdf",
                        testpdf::encrypt(named_pages("L", pages), "secret", "owner"));
    return (dir / "locked.pdf").string();
  }
  std::vector<std::string> password_messages() const {
    std::vector<std::string> out;
    for (const auto& s : dialogs.of_kind(Kind::password)) out.push_back(s.message);
    return out;
  }
};

TEST_F(PasswordTest, TheEditorAsksAgainAfterAWrongPasswordAndSavesWithTheProtection) {
  write_prefs(R"({"default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  const std::string path = locked_file();
  dialogs.password_answers = {"wrong", "secret"};
  a.open_pdf_path(path);
  ASSERT_TRUE(document_of(a));
  EXPECT_EQ(page_words(*document_of(a)), (Strings{"L1", "L2"}));
  const Strings asked = password_messages();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Ce document est protégé par un mot de passe. Saisissez-le :\nlocked.pdf");
  EXPECT_EQ(asked[1], "Mot de passe incorrect. Réessayez :\nlocked.pdf");
  EXPECT_EQ(dialogs.of_kind(Kind::password)[0].title, "Document protégé");
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());

  // A plain save writes the file with its protection: the password is needed again.
  editing_of(a).set_annotations({quorel::create_text_annotation(
      0, 72, 300, [](quorel::Annotation& r) { r.text = "Ajout"; })});
  ASSERT_TRUE(a.save_pdf_edit(false));
  EXPECT_THROW(pdf::Document::open_file(path), pdf::PasswordError);
  pdf::Document saved = pdf::Document::open_file(path, "secret");
  EXPECT_EQ(quorel::get_page_words(saved, 0).back().text, "Ajout");
  const std::optional<std::string> shown = qpdf_encryption(path, "owner");
  ASSERT_TRUE(shown) << "qpdf is needed (scripts/install-deps.sh installs it)";
  EXPECT_NE(shown->find("R = 6"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("Supplied password is owner password"), std::string::npos) << *shown;

  // Save as asks whether to keep it; answering no writes an open file, and later plain saves
  // follow that choice.
  const std::string open_copy = (dir / "ouvert.pdf").string();
  dialogs.save_file_answers.push_back(open_copy);
  dialogs.choice_answers.push_back(false);
  ASSERT_TRUE(a.save_pdf_edit(true));
  EXPECT_EQ(dialogs.of_kind(Kind::save_file).back().message,
            "Conserver la protection par mot de passe dans le fichier enregistré ?");
  EXPECT_EQ(words_of(open_copy).front(), "L1");
  ASSERT_TRUE(a.save_pdf_edit(false));
  EXPECT_NO_THROW(pdf::Document::open_file(open_copy));
}

// Cancelling is the user's own choice: nothing opens and nothing is said.
TEST_F(PasswordTest, CancellingLeavesTheEditorAsItWasAndSaysNothing) {
  write_prefs(R"({"default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  dialogs.password_answers = {"wrong", std::nullopt};
  a.open_pdf_path(locked_file());
  EXPECT_FALSE(document_of(a));
  EXPECT_EQ(dialogs.of_kind(Kind::password).size(), 2u);
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  EXPECT_TRUE(dialogs.of_kind(Kind::warning).empty());
  EXPECT_TRUE(dialogs.of_kind(Kind::info).empty());
}

TEST_F(PasswordTest, TheModifyTabAsksWhenAddingAndUsesThePasswordForThumbnailsAndMerge) {
  const std::string locked = locked_file(3);
  const std::string other = pdf_file("b.pdf", "B", 1);
  dialogs.password_answers = {"owner"};
  add({locked, other});
  ASSERT_EQ(tab().sources.size(), 2u);
  EXPECT_EQ(dialogs.of_kind(Kind::password).size(), 1u);
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  tab()._remove_page(0, 1);  // the grid is rebuilt from the file: no second question
  EXPECT_EQ(dialogs.of_kind(Kind::password).size(), 1u);
  EXPECT_EQ(headers(), (Strings{"locked.pdf (2/3)", "b.pdf (1/1)"}));

  const std::string merged = (dir / "fusion.pdf").string();
  dialogs.save_file_answers.push_back(merged);
  ASSERT_TRUE(tab()._run_merge());
  finish_merge();
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  EXPECT_EQ(page_words(pdf::Document::open_file(merged)), (Strings{"L1", "L3", "B1"}));

  // The same into the editor.
  to_editor();
  ASSERT_TRUE(document_of(*app));
  EXPECT_EQ(page_words(*document_of(*app)), (Strings{"L1", "L3", "B1"}));
}

// The real dialog: typed text and Return give the password, Escape cancels; the window goes.
TEST_F(PasswordTest, TheTkPasswordDialogReturnsWhatIsTypedOrNothing) {
  start_app();
  platform::TkDialogs tk_dialogs(*interp);
  const platform::PasswordPrompt prompt{"Document protégé", "Mot de passe :", "OK", "Annuler"};
  struct Case {
    const char* typed;
    const char* key;
    std::optional<std::string> want;
  };
  for (const Case& c :
       {Case{"sécret 1", "Return", "sécret 1"}, Case{"abc", "Escape", std::nullopt}}) {
    SCOPED_TRACE(c.key);
    std::string field, shown_as;
    interp->after(100, [&] {
      for (const std::string& w : interp->split_list(interp->call({"winfo", "children", "."}))) {
        if (w.rfind(".password", 0) == 0) field = w + ".f.field";
      }
      ASSERT_FALSE(field.empty());
      interp->call({field, "insert", "end", c.typed});
      shown_as = interp->call({field, "cget", "-show"});
      interp->call({"focus", "-force", field});
      interp->update();
      interp->generate(field, "<KeyPress>", {"-keysym", c.key});
    });
    EXPECT_EQ(tk_dialogs.ask_password(prompt), c.want);
    EXPECT_EQ(shown_as, "\xE2\x80\xA2");
    EXPECT_EQ(interp->call({"winfo", "exists", field}), "0");
  }
}

}  // namespace
}  // namespace gui_test
