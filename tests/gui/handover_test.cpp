// The hand-over between the tabs, driven through the tab bar's buttons: the Modify tab's kept
// pages become the editor's document, the editor's document becomes the Modify tab's source,
// a round trip without changes keeps the editor's work, unsaved changes are asked about, and
// failures leave both sides as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "model/annotations.h"
#include "modify_fixture.h"
#include "pdf/ops/page_words.h"
#include "platform/utf8_path.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using Strings = std::vector<std::string>;

// The first word of every page, of a document in memory as well.
using gui_test::page_words;
Strings page_words(const std::shared_ptr<const pdf::Bytes>& bytes) {
  return page_words(pdf::Document::open_bytes(bytes));
}

class HandoverTest : public ModifyTest {
 protected:
  PDFEditorV10& start(const std::string& lang = "fr") {
    write_prefs(R"({"default_tab": "merge", "language": ")" + lang + R"("})");
    return start_app();
  }

  // Opens a file in the editor through its Open button (from the editor tab).
  void open_in_editor(const std::string& path) {
    dialogs.open_file_answers.push_back(path);
    click_button(sidebar_of(*app).btn_open().path());
    pump();
  }
  // An unsaved object on page 1, with its undo step.
  void add_unsaved_object(const std::string& text = "Nouveau texte") {
    editing_of(*app).edit([&](quorel::AnnotationStore& records, auto&) {
      records.push_back(quorel::create_text_annotation(
          0, 300, 400, [&](quorel::Annotation& r) { r.text = text; }));
    });
    mark_modified(*app, true);
    app->update_view();
  }

  // What the editor holds, to compare before and after a switch.
  struct Snapshot {
    const pdf::Bytes* bytes = nullptr;
    size_t annotations = 0, undo = 0;
    std::optional<std::string> path;
    std::string title;
    bool modified = false;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() const {
    const std::optional<pdf::Document>& doc = document_of(*app);
    return {doc ? doc->bytes().get() : nullptr,
            app->annotations().size(),
            app->undo_stack().size(),
            file_path_of(*app),
            app->root.title(),
            is_modified(*app)};
  }

  std::string title_text() { return app->text("title"); }
  // Exactly one question was asked, with these texts.
  void expect_asked(const std::string& title, const std::string& message) {
    auto questions = dialogs.of_kind(Kind::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, title);
    EXPECT_EQ(questions[0].message, message);
  }
  // Message boxes and questions shown so far (file dialogs aside).
  size_t messages() const {
    size_t n = 0;
    for (Kind k : {Kind::error, Kind::warning, Kind::info, Kind::question})
      n += dialogs.of_kind(k).size();
    return n;
  }
};

TEST_F(HandoverTest, KeptPagesOfEveryFileBecomeTheEditorsDocument) {
  PDFEditorV10& a = start();
  add({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
  tab()._remove_page(0, 1);
  a.change_zoom(0.25);

  to_editor();
  EXPECT_EQ(a.tabview.get(), a.tab_names.edit);
  ASSERT_TRUE(document_of(a));
  EXPECT_EQ(page_words(*document_of(a)), (Strings{"A1", "A3", "B1", "B2"}));
  EXPECT_EQ(page_count_of(a), 4);
  EXPECT_EQ(current_page_of(a), 0);
  EXPECT_EQ(sidebar_of(a).page_combo().values(), (Strings{"1", "2", "3", "4"}));
  EXPECT_EQ(sidebar_of(a).page_combo().get(), "1");
  EXPECT_EQ(state_of(sidebar_of(a).page_combo()), "normal");
  EXPECT_FALSE(file_path_of(a));
  EXPECT_FALSE(is_modified(a));
  EXPECT_EQ(a.root.title(), title_text());
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.25);
  EXPECT_EQ(messages(), 0u);
  // The Modify tab keeps its files.
  EXPECT_EQ(tab().sources.size(), 2u);
}

TEST_F(HandoverTest, SaveAsProposesTheFirstKeptSourcesName) {
  PDFEditorV10& a = start();
  add({pdf_file("a.pdf", "A", 1), pdf_file("b.pdf", "B", 2)});
  tab()._remove_page(0, 0);  // a.pdf keeps nothing: b.pdf comes first
  to_editor();
  ASSERT_TRUE(document_of(a));
  EXPECT_FALSE(a.save_pdf_edit(true));
  ASSERT_EQ(dialogs.of_kind(Kind::save_file).size(), 1u);
  EXPECT_EQ(dialogs.of_kind(Kind::save_file)[0].file_options.initial_file, "b.pdf");
}

TEST_F(HandoverTest, NothingToHandOverLeavesTheEditorAsItWas) {
  PDFEditorV10& a = start();
  // The first switch with no document in the editor leaves the Modify tab alone.
  to_editor();
  to_modify();
  EXPECT_TRUE(tab().sources.empty());
  EXPECT_EQ(tab().listbox.size(), 0);

  to_editor();
  open_in_editor(pdf_file("e.pdf", "E", 2));
  add_unsaved_object();
  const Snapshot before = snapshot();
  ASSERT_TRUE(before.bytes);

  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"no source", [this] { tab()._clear(); }},
      {"every page struck",
       [this] {
         tab()._clear();
         add({pdf_file("s.pdf", "S", 2)});
         tab()._remove_page(0, 0);
         tab()._remove_page(0, 1);
       }},
      {"file deleted from the disk",
       [this] {
         tab()._clear();
         add({pdf_file("gone.pdf", "G", 2)});
         std::filesystem::remove(dir / "gone.pdf");
       }},
      {"file damaged on the disk",
       [this] {
         tab()._clear();
         add({pdf_file("bad.pdf", "D", 2)});
         testpdf::write_file(dir / "bad.pdf", pdf::Bytes{'%', 'P', 'D', 'F', '-', 'x'});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    to_modify();
    c.prepare();
    dialogs.shown.clear();
    to_editor();
    EXPECT_EQ(a.tabview.get(), a.tab_names.edit);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(messages(), 0u);  // no prompt, no message
  }
}

TEST_F(HandoverTest, RoundTripWithoutChangesKeepsTheEditorsWork) {
  start();
  to_editor();
  const std::string path = pdf_file("e.pdf", "E", 3);
  open_in_editor(path);
  add_unsaved_object();
  const Snapshot before = snapshot();
  EXPECT_EQ(before.title, title_text() + " - e.pdf *");

  to_modify();
  ASSERT_EQ(tab().sources.size(), 1u);
  const ModifyTab::Source& s = tab().sources[0];
  EXPECT_TRUE(s.from_edit);
  EXPECT_FALSE(s.path);
  EXPECT_EQ(s.pages_to_keep, (std::set<int>{0, 1, 2}));
  ASSERT_TRUE(s.data);
  // The objects are not saved, so they do not travel.
  EXPECT_EQ(page_words(s.data), (Strings{"E1", "E2", "E3"}));
  EXPECT_EQ(tab().listbox.items(), Strings{"Document éditeur"});
  const pdf::Bytes* handed = s.data.get();

  to_editor();
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(dialogs.of_kind(Kind::question).empty());

  // Back again: the Modify tab already holds this document and keeps its copy.
  to_modify();
  ASSERT_EQ(tab().sources.size(), 1u);
  EXPECT_EQ(tab().sources[0].data.get(), handed);
  to_editor();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(HandoverTest, ReplacingUnsavedWorkAsksFirst) {
  struct Case {
    const char* name;
    platform::Answer answer;
    bool replaced;
  };
  // Yes saves first; the document has no file and the save dialog is cancelled, so nothing
  // is saved and nothing is replaced.
  const Case cases[] = {{"yes, save cancelled", platform::Answer::yes, false},
                        {"no", platform::Answer::no, true},
                        {"cancel", platform::Answer::cancel, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PDFEditorV10& a = start();
    add({pdf_file("a.pdf", "A", 3)});
    to_editor();  // the editor's document has no file now
    add_unsaved_object();
    const Snapshot before = snapshot();
    to_modify();
    tab()._remove_page(0, 0);
    dialogs.shown.clear();
    dialogs.question_answers.push_back(c.answer);

    to_editor();
    expect_asked("Enregistrer les modifications ?",
                 "Ce document comporte des modifications non enregistrées.");
    EXPECT_EQ(a.tabview.get(), a.tab_names.edit);
    EXPECT_TRUE(a.tab_edit->viewable());
    if (c.replaced) {
      EXPECT_EQ(page_words(*document_of(a)), (Strings{"A2", "A3"}));
      EXPECT_TRUE(a.annotations().empty());
      EXPECT_TRUE(a.undo_stack().empty());
      EXPECT_EQ(a.root.title(), title_text());
    } else {
      EXPECT_EQ(snapshot(), before);
      EXPECT_EQ(sidebar_of(a).page_combo().values(), (Strings{"1", "2", "3"}));
    }
    app.reset();
    dialogs = platform::ScriptedDialogs();
  }
}

// The files collected in the Modify tab and their struck pages are the user's work: entering
// the Modify tab with another document in the editor asks before replacing them (yes replaces,
// no shows the list as it is, cancel goes back to the editor).
TEST_F(HandoverTest, ReplacingCollectedFilesAsksFirst) {
  using platform::Answer;
  struct Case {
    const char* name;
    Answer answer;
    bool replaced;
    bool in_editor;
  };
  for (const Case& c : {Case{"yes", Answer::yes, true, false}, Case{"no", Answer::no, false, false},
                        Case{"cancel", Answer::cancel, false, true}}) {
    SCOPED_TRACE(c.name);
    PDFEditorV10& a = start();
    add({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
    tab()._remove_page(0, 1);
    to_editor();  // the editor takes the kept pages
    open_in_editor(pdf_file("e.pdf", "E", 2));
    dialogs.shown.clear();
    dialogs.question_answers.push_back(c.answer);

    to_modify();
    expect_asked("Remplacer la liste des fichiers ?",
                 "Les fichiers de l'onglet Modifier et leurs pages barrées vont être remplacés "
                 "par le document de l'éditeur. Continuer ?");
    EXPECT_EQ(a.tabview.get(), c.in_editor ? a.tab_names.edit : a.tab_names.merge);
    if (c.replaced) {
      EXPECT_EQ(tab().listbox.items(), Strings{"Document éditeur"});
    } else {
      EXPECT_EQ(tab().listbox.items(), (Strings{"a.pdf", "b.pdf"}));
      EXPECT_EQ(tab().sources.at(0).pages_to_keep, (std::set<int>{0, 2}));
    }
    EXPECT_EQ(file_path_of(a), (dir.path() / "e.pdf").string());
    app.reset();
    dialogs = platform::ScriptedDialogs();
  }
}

// Nothing to lose, nothing asked: an empty list, the editor's own copy, or the very list the
// editor's document was made from.
TEST_F(HandoverTest, ReplacingWhatTheEditorGotAsksNothing) {
  PDFEditorV10& a = start();
  to_editor();
  open_in_editor(pdf_file("e.pdf", "E", 2));
  to_modify();  // empty before
  ASSERT_EQ(tab().listbox.items(), Strings{"Document éditeur"});
  to_editor();
  to_modify();  // its own copy
  tab()._clear();
  add({pdf_file("a.pdf", "A", 3)});
  tab()._remove_page(0, 0);
  to_editor();  // takes A2, A3
  ASSERT_EQ(page_words(*document_of(a)), (Strings{"A2", "A3"}));
  add_unsaved_object();
  to_modify();  // what it took them from
  EXPECT_TRUE(dialogs.of_kind(Kind::question).empty());
  EXPECT_EQ(tab().listbox.items(), Strings{"Document éditeur"});
}

// Back from the editor with the document the list made and nothing done there, the list stays
// as the user left it: its files, struck pages with their restore buttons, turns; going to the
// editor again keeps its document. A change made in the editor is handed over as before.
TEST_F(HandoverTest, ARoundTripWithoutChangesKeepsTheModifyList) {
  PDFEditorV10& a = start();
  add({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 2)});
  tab()._remove_page(0, 1);
  tab()._turn_page(1, 0, 1);
  to_editor();
  ASSERT_EQ(page_words(*document_of(a)), (Strings{"A1", "A3", "B1", "B2"}));
  const pdf::Bytes* made = document_of(a)->bytes().get();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    to_modify();
    EXPECT_EQ(a.tabview.get(), a.tab_names.merge);
    EXPECT_EQ(tab().listbox.items(), (Strings{"a.pdf", "b.pdf"}));
    ASSERT_EQ(tab().sources.size(), 2u);
    EXPECT_EQ(tab().sources[0].pages_to_keep, (std::set<int>{0, 2}));
    EXPECT_EQ(tab().sources[1].turns, (std::map<int, int>{{0, 90}}));
    EXPECT_EQ(tab().grid->header_texts(), (Strings{"a.pdf (2/3)", "b.pdf (2/2)"}));
    ASSERT_GE(cards().size(), 4u);
    EXPECT_TRUE(cards()[1].struck);
    EXPECT_EQ(cards()[1].strike.text(), "↺");
    EXPECT_EQ(cards()[3].turn, 90);
    to_editor();
    EXPECT_EQ(document_of(a)->bytes().get(), made) << "the editor's document is kept";
  }
  EXPECT_EQ(messages(), 0u);

  add_unsaved_object();
  to_modify();
  EXPECT_EQ(tab().listbox.items(), Strings{"Document éditeur"});
}

TEST_F(HandoverTest, AfterASaveTheModifyTabGetsWhatWasSaved) {
  PDFEditorV10& a = start("en");
  to_editor();
  open_in_editor(pdf_file("e.pdf", "E", 2));
  // What a save wrote: the same pages with the objects drawn in.
  last_saved_of(a) = std::make_shared<const pdf::Bytes>(named_pages("Saved", 2));

  to_modify();
  ASSERT_EQ(tab().sources.size(), 1u);
  EXPECT_EQ(page_words(tab().sources[0].data), (Strings{"Saved1", "Saved2"}));
  EXPECT_EQ(tab().listbox.items(), Strings{"Document from editor"});
  EXPECT_EQ(messages(), 0u);
  // The editor's open document is untouched.
  EXPECT_EQ(page_words(*document_of(a)), (Strings{"E1", "E2"}));
}

TEST_F(HandoverTest, YesSavesTheObjectsThenHandsOver) {
  PDFEditorV10& a = start();
  to_editor();
  const std::string path = pdf_file("e.pdf", "E", 3);
  open_in_editor(path);
  add_unsaved_object("Stamped");
  to_modify();
  tab()._remove_page(0, 0);
  dialogs.question_answers.push_back(platform::Answer::yes);

  to_editor();
  ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  ASSERT_FALSE(is_modified(a)) << "the objects were saved before the hand-over";
  EXPECT_TRUE(dialogs.of_kind(Kind::save_file).empty());  // saved to its own file
  EXPECT_EQ(quorel::get_page_words(pdf::Document::open_file(platform::path_from_utf8(path)), 0)
                .back()
                .text,
            "Stamped");
  // Then handed over: the pages the Modify tab keeps, without a file.
  EXPECT_EQ(page_words(*document_of(a)), (Strings{"E2", "E3"}));
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_FALSE(file_path_of(a));
  EXPECT_EQ(a.root.title(), title_text());
}

TEST_F(HandoverTest, AfterARealSaveTheModifyTabShowsTheObjects) {
  PDFEditorV10& a = start();
  to_editor();
  open_in_editor(pdf_file("e.pdf", "E", 2));
  add_unsaved_object("Stamped");
  const bool saved = a.save_pdf_edit(false);
  ASSERT_TRUE(saved);

  to_modify();
  ASSERT_EQ(tab().sources.size(), 1u);
  std::vector<quorel::Word> words =
      quorel::get_page_words(pdf::Document::open_bytes(tab().sources[0].data), 0);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.back().text, "Stamped");
  // The round trip still keeps the editor's objects and file.
  to_editor();
  EXPECT_EQ(a.annotations().size(), 1u);
  EXPECT_TRUE(file_path_of(a));
}

TEST_F(HandoverTest, SavedBytesThatCannotBeReadKeepTheModifyList) {
  PDFEditorV10& a = start();
  add({pdf_file("m.pdf", "M", 2)});
  to_editor();  // the editor now holds M's pages
  last_saved_of(a) = std::make_shared<const pdf::Bytes>(pdf::Bytes{'n', 'o', 'p', 'e'});
  to_modify();
  auto errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "Erreur");
  EXPECT_EQ(errors[0].message.rfind("Fichier PDF corrompu ou invalide.\n", 0), 0u);
  EXPECT_GT(errors[0].message.size(), std::string("Fichier PDF corrompu ou invalide.\n").size());
  ASSERT_EQ(tab().sources.size(), 1u);
  EXPECT_EQ(tab().sources[0].path, (dir / "m.pdf").string());
  EXPECT_EQ(tab().listbox.items(), Strings{"m.pdf"});
}

}  // namespace
}  // namespace gui_test
