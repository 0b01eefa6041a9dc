// Work that survives a close or a kill: the close asks about the Modify tab's work too, the
// system's end request (SIGTERM) keeps the preferences and a recovery copy, and the recovery
// copy, written a few seconds after each change, brings the work back at the next start on
// the same files, and on no other.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <fstream>

#include "gui/app/merge.h"
#include "harness.h"
#include "model/config.h"
#include "model/recovery.h"
#include "pdf/document.h"
#include "pdf/ops/page_words.h"
#include "platform/utf8_path.h"
#include "support/pdf_builder.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
namespace fs = std::filesystem;

class RecoveryTest : public GuiTest {
 protected:
  // A file of `pages` pages holding the words prefix + 1 … prefix + pages.
  std::string pdf_file(const std::string& name, const std::string& prefix, int pages) {
    std::vector<testpdf::Page> list;
    for (int i = 1; i <= pages; ++i)
      list.push_back(testpdf::text_page({prefix + std::to_string(i)}));
    testpdf::write_file(dir / name, testpdf::build_pdf(list));
    return (dir / name).string();
  }
  PDFEditorV10& start() {
    PDFEditorV10& a = start_app();
    a.autosave_delay_ms = 20;  // the program waits seconds; the tests need not
    return a;
  }
  // A document open in the editor with two objects added, and a Modify list of two files
  // with a page struck.
  void make_work(PDFEditorV10& a) {
    a.open_pdf_path(pdf_file("doc.pdf", "D", 2));
    settle(*interp, a);
    a.add_text_object();
    a.add_shape_object("circle");
    a.merge_tab->_add_paths({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
    a.merge_tab->_remove_page(0, 1);
  }
  bool recovery_written() {
    return run_until(*interp, [] { return fs::exists(quorel::recovery_file()); });
  }
  std::vector<platform::ScriptedDialogs::Shown> questions() const {
    return dialogs.of_kind(Kind::question);
  }

  testpdf::TempDir dir;
};

TEST_F(RecoveryTest, TheCopyGoesToTheUsersDataFolder) {
#ifdef _WIN32
  EXPECT_EQ(quorel::recovery_file(), home / "Quorel" / "recovery.json");
#else
  EXPECT_EQ(quorel::recovery_file(), home / ".local" / "share" / "quorel" / "recovery.json");
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  EXPECT_EQ(quorel::recovery_file(), home / "data" / "quorel" / "recovery.json");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(quorel::recovery_file(), home / ".local" / "share" / "quorel" / "recovery.json");
  unsetenv("XDG_DATA_HOME");
#endif
}

// Files collected and pages struck in the Modify tab are work too: the close asks about them
// after the editor's own question, and merging or discarding them is the user's choice.
TEST_F(RecoveryTest, CloseWithModifyWorkAsksAboutIt) {
  PDFEditorV10& a = start();
  a.merge_tab->_add_paths({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
  a.merge_tab->_remove_page(0, 1);

  dialogs.question_answers.push_back(platform::Answer::cancel);
  request_close(a);
  EXPECT_FALSE(a.closed());
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0].title, "Fusionner les pages avant de quitter ?");

  // Yes merges first (the save dialog asks where); a cancelled merge keeps the window.
  dialogs.question_answers.push_back(platform::Answer::yes);
  request_close(a);
  EXPECT_FALSE(a.closed());
  dialogs.question_answers.push_back(platform::Answer::yes);
  dialogs.save_file_answers.push_back((dir / "merged.pdf").string());
  request_close(a);
  EXPECT_TRUE(a.closed());
  pdf::Document merged = pdf::Document::open_file(dir / "merged.pdf");
  EXPECT_EQ(merged.page_count(), 4);
}

TEST_F(RecoveryTest, CloseAfterTheMergeOrWithNoWorkAsksNothing) {
  PDFEditorV10& a = start();
  a.merge_tab->_add_paths({pdf_file("a.pdf", "A", 3)});
  a.merge_tab->_remove_page(0, 0);
  dialogs.save_file_answers.push_back((dir / "merged.pdf").string());
  ASSERT_TRUE(a.merge_tab->_run_merge());
  ASSERT_TRUE(run_until(*interp, [&] { return !a.merge_tab->merging(); }));
  request_close(a);
  EXPECT_TRUE(questions().empty());
  EXPECT_TRUE(a.closed());
}

TEST_F(RecoveryTest, CloseWithModifyWorkAnsweredNoDiscardsIt) {
  PDFEditorV10& a = start();
  make_work(a);
  autosave_now(a);
  ASSERT_TRUE(fs::exists(quorel::recovery_file()));
  dialogs.question_answers = {platform::Answer::no, platform::Answer::no};
  request_close(a);
  EXPECT_EQ(questions().size(), 2u);  // the editor's objects, then the Modify tab's list
  EXPECT_TRUE(a.closed());
  EXPECT_FALSE(fs::exists(quorel::recovery_file()));
}

#ifndef _WIN32
// The end of a session: no question, the preferences and the recovery copy are written, and
// the window goes.
TEST_F(RecoveryTest, SigtermWritesThePreferencesAndTheRecoveryCopy) {
  PDFEditorV10& a = start();
  a.autosave_delay_ms = 600000;  // the copy is the end request's to write
  make_work(a);
  a.change_zoom(0.5);
  const quorel::AnnotationList records = a.annotations().list();
  ASSERT_EQ(records.size(), 2u);
  ASSERT_FALSE(fs::exists(quorel::recovery_file()));

  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_TRUE(run_until(*interp, [&] { return a.closed(); }));
  EXPECT_FALSE(interp->main_window_exists());
  EXPECT_TRUE(questions().empty());

  const quorel::Preferences prefs = quorel::load_preferences();
  EXPECT_DOUBLE_EQ(prefs.zoom_level(), 1.5);
  EXPECT_EQ(prefs.window_width(), 1300);
  const std::optional<quorel::RecoveryCopy> copy = quorel::read_recovery();
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->editor);
  EXPECT_EQ(copy->editor->file.path, (dir / "doc.pdf").string());
  EXPECT_EQ(copy->editor->records, records);
  ASSERT_EQ(copy->modify.size(), 2u);
  EXPECT_EQ(copy->modify[0].pages_to_keep, (std::set<int>{0, 2}));
  EXPECT_EQ(copy->modify[1].pages_to_keep, (std::set<int>{0, 1}));
}
#endif

// Killed without a close: the copy written after the last change brings the objects back on
// the same document, and the Modify tab's list with its struck page.
TEST_F(RecoveryTest, ARecoveryAfterAKillBringsTheWorkBack) {
  {
    PDFEditorV10& a = start();
    make_work(a);
    ASSERT_TRUE(recovery_written()) << "no copy after the change";
  }
  const quorel::AnnotationList records = app->annotations().list();
  app.reset();  // gone without its close sequence, as a killed program
  ASSERT_TRUE(fs::exists(quorel::recovery_file()));

  PDFEditorV10& b = start();
  dialogs.question_answers.push_back(platform::Answer::yes);
  b.offer_recovery();
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_NE(questions()[0].message.find("doc.pdf (2 objets)"), std::string::npos)
      << questions()[0].message;
  EXPECT_NE(questions()[0].message.find("a.pdf, b.pdf"), std::string::npos);
  settle(*interp, b);
  EXPECT_EQ(file_path_of(b), (dir / "doc.pdf").string());
  EXPECT_EQ(b.annotations().list(), records);
  EXPECT_TRUE(is_modified(b));
  EXPECT_EQ(b.tabview.get(), b.tab_names.edit);
  ASSERT_EQ(b.merge_tab->sources.size(), 2u);
  EXPECT_EQ(b.merge_tab->sources[0].path, (dir / "a.pdf").string());
  EXPECT_EQ(b.merge_tab->sources[0].pages_to_keep, (std::set<int>{0, 2}));
  EXPECT_EQ(b.merge_tab->sources[1].pages_to_keep, (std::set<int>{0, 1}));
  // Still kept until the work is saved or discarded.
  EXPECT_TRUE(fs::exists(quorel::recovery_file()));
}

// Work after a save: the file holds the records drawn in, and the copy keeps the bytes they
// apply to, so that the recovered editor stands as it did and the next save draws each record
// once.
TEST_F(RecoveryTest, WorkAfterASaveComesBackOverTheBytesItAppliesTo) {
  const std::string path = pdf_file("doc.pdf", "D", 2);
  const pdf::Bytes original = pdf::read_file(platform::path_from_utf8(path));
  std::vector<std::string> first_save;
  {
    PDFEditorV10& a = start();
    a.open_pdf_path(path);
    settle(*interp, a);
    a.add_text_object();
    ASSERT_TRUE(a.save_pdf_edit());
    for (const auto& w :
         quorel::get_page_words(pdf::Document::open_file(platform::path_from_utf8(path)), 0))
      first_save.push_back(w.text);
    a.add_shape_object("rectangle");
    ASSERT_TRUE(recovery_written());
    EXPECT_TRUE(fs::exists(quorel::recovery_base_file()));
  }
  const quorel::AnnotationList records = app->annotations().list();
  app.reset();

  PDFEditorV10& b = start();
  dialogs.question_answers.push_back(platform::Answer::yes);
  b.offer_recovery();
  settle(*interp, b);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(file_path_of(b), path);
  EXPECT_EQ(b.annotations().list(), records);
  ASSERT_TRUE(document_of(b));
  EXPECT_EQ(*document_of(b)->bytes(), original);
  EXPECT_TRUE(is_modified(b));

  // Saved again, no question about a file changed meanwhile: the text once, as the first save.
  ASSERT_TRUE(b.save_pdf_edit());
  std::vector<std::string> second_save;
  for (const auto& w :
       quorel::get_page_words(pdf::Document::open_file(platform::path_from_utf8(path)), 0))
    second_save.push_back(w.text);
  EXPECT_EQ(second_save, first_save);
  EXPECT_TRUE(questions().size() == 1u);
  EXPECT_FALSE(fs::exists(quorel::recovery_file()));
  EXPECT_FALSE(fs::exists(quorel::recovery_base_file()));
}

// The editor's document made from the Modify tab's files has no file of its own: the copy
// keeps the list it was made from, and the document is made again from it.
TEST_F(RecoveryTest, ObjectsOnADocumentFromTheModifyTabComeBack) {
  auto first_words = [](const pdf::Document& doc) {
    std::vector<std::string> out;
    for (int p = 0; p < doc.page_count(); ++p) {
      const auto words = quorel::get_page_words(doc, p);
      out.push_back(words.empty() ? "" : words.front().text);
    }
    return out;
  };
  write_prefs(R"({"default_tab": "merge"})");
  std::vector<std::string> pages;
  {
    PDFEditorV10& a = start();
    a.merge_tab->_add_paths({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
    a.merge_tab->_remove_page(0, 1);
    a.merge_tab->_turn_page(1, 0, 1);  // a quarter turn clockwise
    click_button(a.tabview.button_path(a.tab_names.edit));
    pump();
    ASSERT_TRUE(document_of(a));
    pages = first_words(*document_of(a));
    ASSERT_EQ(pages, (std::vector<std::string>{"A1", "A3", "B1", "B2"}));
    a.add_text_object();
    a.add_shape_object("circle");
    ASSERT_TRUE(run_until(*interp, [] {
      const auto copy = quorel::read_recovery();
      return copy && copy->from_modify && copy->from_modify->records.size() == 2;
    }));
  }
  const quorel::AnnotationList records = app->annotations().list();
  app.reset();

  PDFEditorV10& b = start();
  dialogs.question_answers.push_back(platform::Answer::yes);
  b.offer_recovery();
  settle(*interp, b);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_NE(questions()[0].message.find("a.pdf, b.pdf (2 objets)"), std::string::npos)
      << questions()[0].message;
  ASSERT_TRUE(document_of(b));
  EXPECT_FALSE(file_path_of(b));
  EXPECT_EQ(first_words(*document_of(b)), pages);
  EXPECT_EQ(b.annotations().list(), records);
  EXPECT_TRUE(is_modified(b));
  EXPECT_EQ(b.tabview.get(), b.tab_names.edit);
  ASSERT_EQ(b.merge_tab->sources.size(), 2u);
  EXPECT_EQ(b.merge_tab->sources[0].pages_to_keep, (std::set<int>{0, 2}));
  // The turned page comes back turned, in the list and in the document made from it.
  EXPECT_EQ(b.merge_tab->sources[1].turns, (std::map<int, int>{{0, 90}}));
  EXPECT_DOUBLE_EQ(document_of(b)->page_size(2).width, 792);
  EXPECT_DOUBLE_EQ(document_of(b)->page_size(3).width, 612);
}

TEST_F(RecoveryTest, ACopyIsNotOfferedWhenItsFileChanged) {
  {
    PDFEditorV10& a = start();
    a.open_pdf_path(pdf_file("doc.pdf", "D", 2));
    settle(*interp, a);
    a.add_text_object();
    autosave_now(a);
    ASSERT_TRUE(fs::exists(quorel::recovery_file()));
  }
  app.reset();
  // Another program rewrote the file meanwhile: the records would land on other pages.
  pdf_file("doc.pdf", "E", 3);
  PDFEditorV10& b = start();
  b.offer_recovery();
  EXPECT_TRUE(questions().empty());
  EXPECT_TRUE(b.annotations().empty());
  EXPECT_FALSE(fs::exists(quorel::recovery_file()));
}

TEST_F(RecoveryTest, TheCopyGoesAfterASaveOrADiscard) {
  {
    PDFEditorV10& a = start();
    a.open_pdf_path(pdf_file("doc.pdf", "D", 2));
    settle(*interp, a);
    a.add_text_object();
    ASSERT_TRUE(recovery_written());
    ASSERT_TRUE(a.save_pdf_edit());
    EXPECT_FALSE(fs::exists(quorel::recovery_file()));
  }
  app.reset();

  // Declined at the next start: gone too, and nothing comes back.
  {
    PDFEditorV10& a = start();
    a.open_pdf_path(pdf_file("other.pdf", "O", 1));
    settle(*interp, a);
    a.add_text_object();
    autosave_now(a);
    ASSERT_TRUE(fs::exists(quorel::recovery_file()));
  }
  app.reset();
  PDFEditorV10& b = start();
  dialogs.question_answers.push_back(platform::Answer::no);
  b.offer_recovery();
  EXPECT_EQ(questions().size(), 1u);
  EXPECT_TRUE(b.annotations().empty());
  EXPECT_FALSE(document_of(b));
  EXPECT_FALSE(fs::exists(quorel::recovery_file()));
}

// A copy that is not one (damaged, of another kind) counts as absent and goes.
TEST_F(RecoveryTest, AnUnreadableCopyIsIgnored) {
  for (const std::string text : {"", "[1, 2]", R"({"version": 1, "editor": {"records": 5}})",
                                 R"({"version": 99, "modify": []})"}) {
    fs::create_directories(quorel::data_dir());
    std::ofstream(quorel::recovery_file(), std::ios::binary) << text;
    PDFEditorV10& a = start();
    a.offer_recovery();
    EXPECT_TRUE(questions().empty()) << text;
    EXPECT_FALSE(fs::exists(quorel::recovery_file())) << text;
    app.reset();
  }
}

}  // namespace
}  // namespace gui_test
