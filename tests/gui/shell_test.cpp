// The main window's shell: start-up, title, default tab, error dialog, close sequence.

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "gui/ui/appearance.h"
#include "harness.h"
#include "model/theme.h"
#include "support/default_preferences.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class ShellTest : public GuiTest {};

// A start without a preferences file must leave the disk untouched, so the last check on it looks
// for the folder that would hold the file, not just the file.
TEST_F(ShellTest, FirstStartShowsTheDefaultWindowAndWritesNothing) {
  PDFEditorV10& a = start_app();
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes");
  EXPECT_EQ(a.root.width(), 1300);
  EXPECT_EQ(a.root.height(), 850);
  EXPECT_EQ(ui::appearance_mode(), "Dark");
  EXPECT_EQ(quorel::color("bg_dark"), "#2B2B2B");
  EXPECT_FALSE(splash_of(a));
  // Tk lists here the widgets laid over the main window with the place manager; an empty answer
  // means that no overlay was left behind.
  EXPECT_EQ(interp->call({"place", "slaves", "."}), "");
  EXPECT_EQ(a.tabview.names(), (std::vector<std::string>{"📄 MODIFIER", "🎨 ÉDITEUR STUDIO"}));
  EXPECT_EQ(a.tabview.get(), "🎨 ÉDITEUR STUDIO");
  EXPECT_TRUE(a.tab_edit->viewable());
  EXPECT_FALSE(a.tab_merge->viewable());
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.0);
  EXPECT_FALSE(std::filesystem::exists(prefs_path().parent_path()));
  // The settings button sits at the right end of the top bar.
  EXPECT_EQ(a.btn_settings.text(), "⚙");
  EXPECT_GT(tk::to_int(interp->call({"winfo", "rootx", a.btn_settings.path()})), 1000);
}

// The value "edit" picks the editor and "merge" the other tab; "autre", which names neither, falls
// to the merge side.
TEST_F(ShellTest, DefaultTabPicksTheShownTab) {
  struct Case {
    const char* value;
    bool edit;
  };
  for (const Case& c : {Case{"edit", true}, Case{"merge", false}, Case{"autre", false}}) {
    SCOPED_TRACE(c.value);
    write_prefs(std::string(R"({"default_tab": ")") + c.value + "\"}");
    PDFEditorV10& a = start_app();
    EXPECT_EQ(a.tabview.get(), c.edit ? a.tab_names.edit : a.tab_names.merge);
    EXPECT_EQ(a.tab_edit->viewable(), c.edit);
    EXPECT_EQ(a.tab_merge->viewable(), !c.edit);
    // The editor is destroyed so that the next round starts a fresh one on the newly written file.
    // The reference taken in this round is dangling from here on.
    app.reset();
  }
}

// A language file's texts cannot make the window unusable: one too long to show at all leaves
// the built-in text (a label as wide as 5000 letters ended the program with an X error), and
// long ones that are kept wrap, so that no widget is wider than the screen.
TEST_F(ShellTest, LongTextsOfALanguageFileKeepEveryWidgetWithinTheScreen) {
  // Ninety groups of five characters plus the final run make 490 characters. The spaces offer
  // places to wrap, while the last 40 letters offer none.
  const std::string long_text = [] {
    std::string t;
    for (int i = 0; i < 90; ++i) t += "WWWW ";
    return t + std::string(40, 'W');  // a run too long for any line, too
  }();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the application starts and reads the file.
  std::ofstream(home / "lang" / "fr.json")
      << "{\"loading\": \"" << std::string(5000, 'x') << "\", \"add_text\": \"" << long_text
      << "\", \"tab_merge\": \"" << long_text << "\", \"compress_on_save\": \"" << long_text
      << "\", \"save\": \"" << long_text << "\", \"target_page\": \"" << long_text << "\"}";
  write_prefs(R"({"language": "fr", "default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  // Refusal works per key: the 5000-letter text falls back to the built-in one, while the
  // 490-character texts of the same file are kept.
  EXPECT_EQ(a.text("loading"), "Chargement...");
  EXPECT_EQ(a.text("add_text"), long_text);
  a.open_settings();  // the compression check box
  pump();

  const int screen = tk::to_int(interp->call({"winfo", "screenwidth", "."}));
  // A depth-first walk with an explicit stack, starting at the main window. Tk counts top-level
  // windows among the children, so the open settings dialog is visited too.
  std::vector<std::string> todo{"."};
  int seen = 0;
  while (!todo.empty()) {
    // The path is copied because pop_back destroys the element it came from.
    const std::string w = todo.back();
    todo.pop_back();
    ++seen;
    // The requested width is compared, not the actual one: a widget that its parent clips would
    // look narrow enough while still asking for too much room.
    EXPECT_LE(tk::to_int(interp->call({"winfo", "reqwidth", w})), screen) << w;
    for (const std::string& child : interp->split_list(interp->call({"winfo", "children", w})))
      todo.push_back(child);
  }
  // Guards against a walk that ends early and so passes without having measured much.
  EXPECT_GT(seen, 50);
  // The long button text shows, wrapped on several lines.
  EXPECT_EQ(sidebar_of(a).btn_add_text().text(), long_text);
}

// Tab labels must differ because the tab view selects by label. The second of two equal labels
// gets a trailing space, giving "Pages" for the merge tab and "Pages " for the editor.
TEST_F(ShellTest, ALanguageFileGivingBothTabsOneLabelStillGivesTwoTabs) {
  std::ofstream(home / "lang" / "fr.json") << R"({"tab_merge": "Pages", "tab_edit": "Pages"})";
  write_prefs(R"({"language": "fr", "default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  const std::vector<std::string> twin_labels{"Pages", "Pages "};
  EXPECT_EQ(a.tabview.names(), twin_labels);
  EXPECT_EQ(a.tabview.get(), "Pages ");
  EXPECT_TRUE(a.tab_edit->viewable());
  EXPECT_FALSE(a.tab_merge->viewable());

  // A live switch away and back relabels both tabs each time; the editor's stays shown.
  a.open_settings();
  settings_language_of(a)->pick("English");
  EXPECT_EQ(a.tabview.names(), (std::vector<std::string>{"📄 MODIFY", "🎨 EDITOR STUDIO"}));
  // Coming back must give exactly the same pair as at start-up, with no further space added by the
  // second relabelling.
  settings_language_of(a)->pick("Français");
  EXPECT_EQ(a.tabview.names(), twin_labels);
  // Compared with the stored name, not a literal, so the switch must also have updated the names
  // that other code uses to select a tab.
  EXPECT_EQ(a.tabview.get(), a.tab_names.edit);
  EXPECT_TRUE(a.tab_edit->viewable());
}

// The title is built from up to three parts: the translated base, " - " with the file name
// stripped of its folders, and " *" when modified. Without a path the mark follows the base
// directly.
TEST_F(ShellTest, TitleFollowsLanguagePathAndMark) {
  struct Case {
    const char* lang;
    std::optional<std::string> path;
    bool modified;
    const char* title;
  };
  const Case cases[] = {
      {"fr", std::nullopt, false, "Quorel : Texte + Formes"},
      {"fr", "/tmp/dossier/rapport.pdf", true, "Quorel : Texte + Formes - rapport.pdf *"},
      {"fr", std::nullopt, true, "Quorel : Texte + Formes *"},
      {"en", "/tmp/dossier/rapport.pdf", true, "Quorel : Text + Shapes - rapport.pdf *"},
      {"en", "/tmp/dossier/rapport.pdf", false, "Quorel : Text + Shapes - rapport.pdf"},
  };
  PDFEditorV10& a = start_app();
  for (const Case& c : cases) {
    a.lang = c.lang;
    file_path_of(a) = c.path;
    // This call comes last because language and path are set directly on the editor; the title is
    // checked after the mark has been applied with both in place.
    mark_modified(a, c.modified);
    EXPECT_EQ(a.root.title(), c.title);
    EXPECT_EQ(interp->call({"wm", "title", "."}), c.title);
  }
}

TEST_F(ShellTest, LightThemeAndStoredZoom) {
  write_prefs(R"({"theme": "light", "zoom_level": 2.5, "language": "en"})");
  PDFEditorV10& a = start_app();
  EXPECT_EQ(ui::appearance_mode(), "Light");
  EXPECT_EQ(quorel::color("bg_dark"), "#E8E8E8");
  EXPECT_EQ(a.root.title(), "Quorel : Text + Shapes");
  EXPECT_EQ(a.tabview.names(), (std::vector<std::string>{"📄 MODIFY", "🎨 EDITOR STUDIO"}));
  EXPECT_DOUBLE_EQ(zoom_of(a), 2.5);
}

TEST_F(ShellTest, ShowErrorPutsDetailsOnASecondLine) {
  PDFEditorV10& a = start_app();
  show_error_in(a, "err_pdf_open", "Impossible d'ouvrir le PDF.", "cannot open file");
  // The key has no text, so the fallback given by the caller is shown. Without details the message
  // must end there, with no empty second line.
  show_error_in(a, "no_such_key", "Repli.");
  auto errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].title, "Erreur");
  EXPECT_EQ(errors[0].message, "Impossible d'ouvrir le PDF.\ncannot open file");
  EXPECT_EQ(errors[1].message, "Repli.");
}

// A failure in a binding or a timer that nothing caught shows the error dialog with its
// description, in the current language, and still reaches the handler that was there before.
TEST_F(ShellTest, ErrorsOfBindingsAndTimersReachTheUser) {
  PDFEditorV10& a = start_app();
  tk::Binding binding =
      interp->bind(canvas_of(a).path(), "<<Fail>>",
                   [](const tk::Event&) -> tk::Flow { throw std::runtime_error("binding broke"); });
  interp->generate(canvas_of(a).path(), "<<Fail>>");
  // The first failure must be shown before the language changes; the second dialog then proves
  // that the language is looked up when the error occurs, not when the editor starts.
  pump();
  a.lang = "en";
  interp->after(0, [] { throw std::runtime_error("timer broke"); });
  pump();
  const auto errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].title, "Erreur");
  EXPECT_EQ(errors[0].message, "Une erreur inattendue s'est produite.\nbinding broke");
  EXPECT_EQ(errors[1].title, "Error");
  EXPECT_EQ(errors[1].message, "An unexpected error occurred.\ntimer broke");
  EXPECT_EQ(background_errors, (std::vector<std::string>{"binding broke", "timer broke"}));
  // Emptied so that the last check sees only what arrives after the editor is destroyed.
  background_errors.clear();

  // Once the editor is gone the errors go to the handler it found.
  app.reset();
  interp->after(0, [] { throw std::runtime_error("later"); });
  pump();
  // The count stays at the two earlier dialogs, so the third error opened none.
  EXPECT_EQ(dialogs.of_kind(Kind::error).size(), 2u);
  EXPECT_EQ(background_errors, std::vector<std::string>{"later"});
  background_errors.clear();
}

// The preferences change while the editor is running and the next call sees them, so the folder is
// not fixed at start-up. An empty stored folder counts as none.
TEST_F(ShellTest, InitialDirIsTheLastFolderOrHome) {
  PDFEditorV10& a = start_app();
  EXPECT_EQ(a.get_initial_dir(), home.string());
  write_prefs(R"({"last_directory": "/srv/dossier"})");
  EXPECT_EQ(a.get_initial_dir(), "/srv/dossier");
  write_prefs(R"({"last_directory": ""})");
  EXPECT_EQ(a.get_initial_dir(), home.string());
}

TEST_F(ShellTest, CloseWithoutChangesWritesExactlyTheDefaultFile) {
  PDFEditorV10& a = start_app();
  // No file exists yet, so the one compared at the end can only come from closing.
  EXPECT_FALSE(read_prefs());
  EXPECT_NE(interp->call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}), "");
  request_close(a);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(a.closed());
  EXPECT_FALSE(interp->main_window_exists());
  EXPECT_EQ(read_prefs().value_or(""), testsupport::DEFAULT_PREFERENCES_FILE);
}

// Closing merges into the stored values: the width 900 becomes 1000, the folder is kept and the
// unknown key "x" is dropped. The language "de" survives although the window showed French texts.
TEST_F(ShellTest, CloseStoresLanguageSizeAndZoomOverOtherValues) {
  write_prefs(R"({"language": "de", "window_width": 900, "last_directory": "/srv", "x": 1})");
  PDFEditorV10& a = start_app();
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes");  // no table for "de": French texts
  interp->call({"wm", "geometry", ".", "1000x700"});
  // The new geometry has to take effect before closing, which stores the window's current size.
  pump();
  zoom_of(a) = 1.5;
  request_close(a);
  auto stored = nlohmann::json::parse(read_prefs().value_or("{}"));
  EXPECT_EQ(stored["language"], "de");
  EXPECT_EQ(stored["window_width"], 1000);
  EXPECT_EQ(stored["window_height"], 700);
  EXPECT_EQ(stored["zoom_level"], 1.5);
  EXPECT_EQ(stored["last_directory"], "/srv");
  EXPECT_FALSE(stored.contains("x"));
}

TEST_F(ShellTest, CloseWithChangesAnsweredCancelLeavesEverything) {
  const std::string before = R"({"language": "en"})";
  write_prefs(before);
  PDFEditorV10& a = start_app();
  mark_modified(a, true);
  // The answer is queued before the close request because the scripted dialog needs it as soon as
  // the question is asked.
  dialogs.question_answers = {platform::Answer::cancel};
  // The window manager's close request runs the close sequence.
  interp->call({interp->call({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
  auto questions = dialogs.of_kind(Kind::question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, "Save changes?");
  EXPECT_EQ(questions[0].message, "This document has unsaved changes.");
  EXPECT_FALSE(a.closed());
  EXPECT_TRUE(interp->main_window_exists());
  // The text is identical, not merely equivalent, so nothing was written before the question was
  // answered.
  EXPECT_EQ(read_prefs().value_or(""), before);
}

// With no document open, answering Yes completes no save, and closing is abandoned: the mark stays
// and no preferences are written. Otherwise the changes would be lost despite the answer.
TEST_F(ShellTest, CloseWithChangesAnsweredYesWithoutASaveStaysOpen) {
  PDFEditorV10& a = start_app();
  mark_modified(a, true);
  dialogs.question_answers = {platform::Answer::yes};
  request_close(a);
  EXPECT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
  EXPECT_EQ(dialogs.of_kind(Kind::question)[0].title, "Enregistrer les modifications ?");
  EXPECT_FALSE(a.closed());
  EXPECT_TRUE(is_modified(a));
  EXPECT_FALSE(read_prefs());
  // Asked again and answered No, the window closes without saving.
  dialogs.question_answers = {platform::Answer::no};
  request_close(a);
  EXPECT_TRUE(a.closed());
  EXPECT_TRUE(read_prefs());
}

}  // namespace
}  // namespace gui_test
