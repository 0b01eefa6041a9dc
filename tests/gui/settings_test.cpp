// The settings dialog and the live language switch: one dialog at most, the whole interface
// relabelled with the shown tab kept and no hand-over, the position chooser reset, the censor
// and section labels following their flags, the compression choice stored at once, the
// language stored only at close, and the link.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gui/app/merge.h"
#include "harness.h"
#include "model/config.h"
#include "modify_fixture.h"
#include "widget_tree.h"

namespace gui_test {
namespace {

// Runs the application with chosen preferences, works its settings dialog with clicks, picks and
// toggles, then compares the widgets, the window list and the preferences file with what the
// action should have left. The preferences go to disk before the app starts, because its language
// and first tab come from them. After a click, pump() lets Tk handle the events before the result
// is read. A language pick replaces the dialog, so its widgets are fetched again through the app
// after each switch and not kept in variables.
class SettingsTest : public ModifyTest {
 protected:
  PDFEditorV10& start(const std::string& prefs) {
    write_prefs(prefs);
    return start_app();
  }
  // The toplevel windows other than the main window.
  int dialogs_open() {
    // Counts the direct children of the main window whose Tk class is Toplevel. The main window is
    // not its own child, so it never adds to the number, and a toplevel nested deeper would not be
    // seen.
    int n = 0;
    for (const std::string& w : interp->call_list({"winfo", "children", "."}))
      if (interp->call({"winfo", "class", w}) == "Toplevel") ++n;
    return n;
  }
  // Reads the preferences anew on each call and does not ask the app, so it tells what is stored
  // even while the interface shows another language, and still works after the app has closed. A
  // missing key gives an empty string, which fails the comparison instead of throwing.
  std::string stored_language() {
    return quorel::load_preferences().values.value("language", std::string());
  }
};

TEST_F(SettingsTest, OneDialogAtMostTransientAndNotModal) {
  PDFEditorV10& a = start(R"({"language": "fr"})");
  click_button(a.btn_settings.path());
  pump();
  ASSERT_TRUE(settings_window_of(a) && settings_window_of(a)->exists());
  const std::string first = settings_window_of(a)->path();
  click_button(a.btn_settings.path());
  pump();
  EXPECT_EQ(dialogs_open(), 1);
  EXPECT_EQ(settings_window_of(a)->path(), first);
  EXPECT_EQ(settings_window_of(a)->title(), "Paramètres");
  EXPECT_EQ(settings_of(a)->heading().text(), "Paramètres");
  EXPECT_EQ(settings_of(a)->language_label().text(), "Langue :");
  EXPECT_EQ(interp->call({"wm", "transient", first}), ".");
  EXPECT_EQ(interp->call({"grab", "current"}), "");
  EXPECT_EQ(interp->call_list({"wm", "geometry", first})[0].substr(0, 7), "420x380");
  EXPECT_EQ(settings_language_of(a)->values(), (std::vector<std::string>{"Français", "English"}));
  EXPECT_EQ(settings_of(a)->close_button().text(), "Fermer");

  // Closed by the window manager, it opens anew.
  interp->call({"destroy", first});
  pump();
  click_button(a.btn_settings.path());
  pump();
  EXPECT_EQ(dialogs_open(), 1);
  EXPECT_TRUE(settings_window_of(a) && settings_window_of(a)->exists());
  // Its Close button closes it.
  click_button(settings_of(a)->close_button().path());
  pump();
  EXPECT_EQ(dialogs_open(), 0);
  EXPECT_EQ(settings_window_of(a), nullptr) << "the dialog goes with its window";

  // So does the window manager's close request.
  a.open_settings();
  pump();
  ASSERT_NE(settings_window_of(a), nullptr);
  const std::string path = settings_window_of(a)->path();
  interp->call({interp->call({"wm", "protocol", path, "WM_DELETE_WINDOW"})});
  pump();
  EXPECT_EQ(settings_window_of(a), nullptr);
  EXPECT_EQ(dialogs_open(), 0);
}

TEST_F(SettingsTest, EnglishWhileTheModifyTabIsShownRelabelsEverythingAndKeepsTheTab) {
  PDFEditorV10& a = start(R"({"language": "fr", "default_tab": "merge"})");
  const std::string source = pdf_file("a.pdf", "A", 2);
  add({source});
  a.open_settings();
  pump();
  settings_language_of(a)->pick("English");
  pump();

  const quorel::TextTable en = quorel::get_translations("en");
  EXPECT_EQ(a.lang, "en");
  EXPECT_EQ(a.root.title(), en.at("title"));
  EXPECT_EQ(a.tabview.names(), (std::vector<std::string>{"📄 MODIFY", "🎨 EDITOR STUDIO"}));
  EXPECT_EQ(a.tabview.get(), "📄 MODIFY");
  EXPECT_EQ(a.tab_names.merge, "📄 MODIFY");
  EXPECT_EQ(a.tab_names.edit, "🎨 EDITOR STUDIO");
  // No hand-over: the Modify tab still holds the file it was given.
  ASSERT_EQ(tab().sources.size(), 1u);
  EXPECT_EQ(tab().sources[0].path, source);
  EXPECT_FALSE(document_of(a));
  EXPECT_EQ(tab().lbl_heading.text(), en.at("tab_merge"));
  EXPECT_EQ(tab().btn_add.text(), en.at("add_pdf"));
  EXPECT_EQ(tab().btn_merge.text(), en.at("merge"));

  const std::pair<const ui::Button*, const char*> keyed[] = {
      {&sidebar_of(a).btn_open(), "open_pdf"},
      {&sidebar_of(a).btn_save(), "save"},
      {&sidebar_of(a).btn_save_as(), "save_as"},
      {&sidebar_of(a).btn_add_text(), "add_text"},
      {&sidebar_of(a).btn_add_censure(), "add_censure"},
      {&sidebar_of(a).btn_select_mode(), "censure_select"},
      {&sidebar_of(a).btn_add_rect(), "rect"},
      {&sidebar_of(a).btn_add_circle(), "circle"},
      {&sidebar_of(a).btn_add_triangle(), "triangle"},
      {&sidebar_of(a).btn_add_line(), "line"},
      {&sidebar_of(a).btn_add_image(), "add_image"},
      {&sidebar_of(a).btn_color(), "color"},
      {&sidebar_of(a).btn_delete_obj(), "delete"},
      {&sidebar_of(a).btn_bring_front(), "bring_front"},
      {&sidebar_of(a).btn_send_back(), "send_back"},
      {&sidebar_of(a).float_btn_color(), "color"},
      {&sidebar_of(a).btn_add_page_numbers(), "add_page_numbers"}};
  for (const auto& [button, key] : keyed) EXPECT_EQ(button->text(), en.at(key)) << key;
  EXPECT_EQ(sidebar_of(a).btn_toggle_add().text(), "▼ ADD");
  EXPECT_EQ(sidebar_of(a).btn_toggle_shapes().text(), "▶ Shapes");
  EXPECT_EQ(sidebar_of(a).btn_toggle_prop().text(), "▶ PROPERTIES");
  EXPECT_EQ(sidebar_of(a).lbl_target_page().text(), en.at("target_page"));
  EXPECT_EQ(sidebar_of(a).lbl_thickness_title().text(), en.at("thickness"));
  EXPECT_EQ(sidebar_of(a).lbl_page_numbers().text(), "Page numbers:");
  EXPECT_EQ(sidebar_of(a).chk_filled().text(), en.at("filled"));
  EXPECT_EQ(sidebar_of(a).float_chk_filled().text(), en.at("filled"));
  EXPECT_EQ(sidebar_of(a).lbl_zoom().text(), "100%");

  // The dialog came back in English, showing the choice.
  EXPECT_EQ(dialogs_open(), 1);
  EXPECT_EQ(settings_window_of(a)->title(), "Settings");
  EXPECT_EQ(settings_language_of(a)->get(), "English");
  EXPECT_EQ(settings_of(a)->compress_check().text(), "Compress on save");
  EXPECT_EQ(settings_of(a)->close_button().text(), "Close");
  EXPECT_EQ(settings_of(a)->language_label().text(), "Language:")
      << "no French blank before the colon";

  // The file learns the language at close only.
  EXPECT_EQ(stored_language(), "fr");
  close_now(a);
  EXPECT_EQ(stored_language(), "en");
}

// Every widget registered with the label table takes its text in the new language, whatever
// it showed before, and was built with the text of the language at start.
TEST_F(SettingsTest, ALanguageSwitchRelabelsEveryRegisteredWidget) {
  PDFEditorV10& a = start(R"({"language": "fr", "default_tab": "edit"})");
  const auto& entries = a.labels.entries();
  ASSERT_GE(entries.size(), 25u);
  const quorel::TextTable fr = quorel::get_translations("fr");
  const quorel::TextTable en = quorel::get_translations("en");
  for (const auto& e : entries) {
    EXPECT_EQ(e.shown(), e.text(fr));
    e.set("stale");
  }
  a.open_settings();
  settings_language_of(a)->pick("English");
  for (const auto& e : entries) EXPECT_EQ(e.shown(), e.text(en));
  EXPECT_EQ(sidebar_of(a).lbl_page_numbers().text(), "Page numbers:");
}

// After a switch, every text the Modify tab and the settings dialog show is made of the new
// language's texts, file names, numbers and signs: none is left in the old language, in the
// empty state as with files, struck pages, a file with every page struck and the editor's
// document in the list.
TEST_F(SettingsTest, EveryTextOfTheModifyTabAndTheDialogFollowsASwitch) {
  PDFEditorV10& a = start(R"({"language": "fr", "default_tab": "merge"})");
  const std::vector<std::string> kept = {"a.pdf", "b.pdf", "quorel.example"};
  // Every text of both windows, with what is not from `lang`'s table.
  auto check = [&](const char* lang) -> size_t {
    SCOPED_TRACE(lang);
    const quorel::TextTable table = quorel::get_translations(lang);
    std::vector<ShownText> texts = shown_texts(*interp, a.tab_merge->path());
    EXPECT_TRUE(settings_window_of(a));
    if (settings_window_of(a))
      for (ShownText& t : shown_texts(*interp, settings_window_of(a)->path())) texts.push_back(t);
    for (const ShownText& t : texts)
      EXPECT_EQ(words_not_from(t.text, table, kept), "") << t.path << ": " << t.text;
    return texts.size();
  };
  auto pick = [&](const char* language) {
    settings_language_of(a)->pick(language);
    pump();
  };
  a.open_settings();
  pump();
  check("fr");
  pick("English");
  check("en");

  pick("Français");
  auto editors = std::make_shared<const pdf::Bytes>(named_pages("E", 2));
  const pdf::Document doc = pdf::Document::open_bytes(editors);
  ASSERT_TRUE(tab().load_document_from_edit(&doc));
  add({pdf_file("a.pdf", "A", 3), pdf_file("b.pdf", "B", 1)});
  tab()._remove_page(1, 1);
  tab()._remove_page(2, 0);
  pump();
  const size_t french = check("fr");
  pick("English");
  EXPECT_EQ(check("en"), french) << "the same widgets show a text";
}

TEST_F(SettingsTest, RelabellingFollowsTheFlagsAndKeepsTheNumberingChoices) {
  PDFEditorV10& a = start(R"({"language": "fr", "default_tab": "edit"})");
  sidebar_of(a).page_num_combo().set("haut droite");
  sidebar_of(a).page_num_format_combo().set("N sur total");
  a.toggle_text_selection();
  ASSERT_TRUE(a.is_text_mode());
  a.toggle_shapes_section();
  a.open_settings();
  settings_language_of(a)->pick("English");
  EXPECT_EQ(a.tabview.get(), "🎨 EDITOR STUDIO");
  EXPECT_EQ(sidebar_of(a).btn_select_mode().text(), "🚫 Mode Active");
  EXPECT_EQ(sidebar_of(a).btn_toggle_shapes().text(), "▼ Shapes");
  // The chosen corner and format are shown by the new language's labels.
  EXPECT_EQ(a.page_num_pos_var(), "top right");
  EXPECT_EQ(sidebar_of(a).page_num_combo().values(),
            (std::vector<std::string>{"bottom left", "bottom right", "top left", "top right"}));
  EXPECT_EQ(sidebar_of(a).page_num_format_combo().get(), "N of total");
  EXPECT_EQ(sidebar_of(a).page_num_format_combo().values(),
            (std::vector<std::string>{"N", "N/total", "Page N", "N of total"}));

  // The language already active: everything set again, the position kept, the dialog rebuilt.
  const std::string dialog = settings_window_of(a)->path();
  sidebar_of(a).page_num_combo().set("top left");
  a.toggle_text_selection();
  ASSERT_FALSE(a.is_text_mode());
  sidebar_of(a).btn_select_mode().set_text(
      "stale");  // the switch, not the toggle, must give the label
  settings_language_of(a)->pick("English");
  EXPECT_EQ(a.lang, "en");
  EXPECT_EQ(sidebar_of(a).btn_select_mode().text(), "🚫 Censor by selection");
  EXPECT_EQ(a.page_num_pos_var(), "top left");
  EXPECT_NE(settings_window_of(a)->path(), dialog);
  EXPECT_EQ(dialogs_open(), 1);

  // And back to French.
  settings_language_of(a)->pick("Français");
  EXPECT_EQ(a.lang, "fr");
  EXPECT_EQ(sidebar_of(a).btn_open().text(), "📂 Ouvrir PDF");
  EXPECT_EQ(a.tabview.get(), "🎨 ÉDITEUR STUDIO");
  EXPECT_EQ(settings_language_of(a)->get(), "Français");
  EXPECT_EQ(a.page_num_pos_var(), "haut gauche");
  EXPECT_EQ(sidebar_of(a).page_num_format_combo().get(), "N sur total");
}

// Every widget of the dialog gets the room it asks for, in both languages and with a language
// file's longer texts: no text is cut at the window's edge or by its row.
TEST_F(SettingsTest, EveryTextFitsTheDialogInBothLanguages) {
  struct Case {
    const char* lang;
    const char* file;  // a language file's texts, or none
  };
  const Case cases[] = {
      {"fr", nullptr},
      {"en", nullptr},
      {"fr",
       R"({"copyright": "© 2026 Quorel — éditeur PDF libre, pour censurer, annoter, numéroter )"
       R"(et assembler des documents sans rien envoyer hors de l'ordinateur",
                 "compress_on_save": "Compresser les flux et les images à chaque sauvegarde du document"})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.file ? " with a language file" : ""));
    if (c.file) {
      std::filesystem::create_directories(home / "lang");
      std::ofstream(home / "lang" / (std::string(c.lang) + ".json")) << c.file;
    }
    PDFEditorV10& a = start(std::string(R"({"language": ")") + c.lang + R"("})");
    a.open_settings();
    pump(5);
    const std::string top = settings_window_of(a)->path();
    const int right = tk::to_int(interp->call({"winfo", "rootx", top})) +
                      tk::to_int(interp->call({"winfo", "width", top}));
    const int bottom = tk::to_int(interp->call({"winfo", "rooty", top})) +
                       tk::to_int(interp->call({"winfo", "height", top}));
    const std::vector<std::string> tree = widget_tree(*interp, top);
    ASSERT_NE(std::find(tree.begin(), tree.end(), settings_of(a)->copyright().path()), tree.end());
    for (const std::string& w : tree) {
      SCOPED_TRACE(w + " " + interp->call({"winfo", "class", w}));
      auto n = [&](const char* what) { return tk::to_int(interp->call({"winfo", what, w})); };
      EXPECT_GE(n("width"), n("reqwidth"));
      EXPECT_GE(n("height"), n("reqheight"));
      EXPECT_LE(n("rootx") + n("width"), right);
      EXPECT_LE(n("rooty") + n("height"), bottom);
    }
    EXPECT_EQ(settings_of(a)->copyright().text(), quorel::get_translations(c.lang).at("copyright"));
    app.reset();
  }
}

TEST_F(SettingsTest, CompressionIsStoredAtOnceAndShownAtTheNextOpening) {
  PDFEditorV10& a = start(R"({"language": "fr"})");
  a.open_settings();
  EXPECT_TRUE(settings_of(a)->compress_check().get());  // no stored value: true
  settings_of(a)->compress_check().toggle();
  EXPECT_FALSE(quorel::load_preferences().compress_on_save());
  EXPECT_EQ(read_prefs()->find("\"compress_on_save\": false") != std::string::npos, true);
  click_button(settings_of(a)->close_button().path());
  pump();
  a.open_settings();
  EXPECT_FALSE(settings_of(a)->compress_check().get());
  settings_of(a)->compress_check().toggle();
  EXPECT_TRUE(quorel::load_preferences().compress_on_save());
}

TEST_F(SettingsTest, TheComboShowsTheLanguageInUse) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  for (const Case& c : {Case{"fr", "Français"}, Case{"en", "English"}, Case{"de", "English"}}) {
    SCOPED_TRACE(c.stored);
    PDFEditorV10& a = start(std::string(R"({"language": ")") + c.stored + R"("})");
    a.open_settings();
    EXPECT_EQ(settings_language_of(a)->get(), c.shown);
    EXPECT_EQ(a.lang, c.stored);
  }
}

TEST_F(SettingsTest, TheLinkShowsTheDomainAndOpensTheAddress) {
  PDFEditorV10& a = start(R"({"language": "en"})");
  std::vector<std::string> opened;
  set_url_opener(a, [&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  a.open_settings();
  pump();
  EXPECT_EQ(settings_of(a)->link_button().text(), "quorel.example");
  EXPECT_EQ(settings_of(a)->by_label().text(), "By ");
  EXPECT_EQ(settings_of(a)->link_button().cget("-cursor"), "hand2");
  click_button(settings_of(a)->link_button().path());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://quorel.example"}));
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

// The credit box leads to the licence and the notices of every third-party part, in one
// window at a time, in the interface language.
TEST_F(SettingsTest, TheCreditBoxShowsTheLicenceAndTheThirdPartyNotices) {
  PDFEditorV10& a = start(R"({"language": "en"})");
  a.open_settings();
  pump();
  ASSERT_TRUE(settings_of(a) && settings_of(a)->licenses_button().exists());
  EXPECT_EQ(settings_of(a)->licenses_button().text(), "Licences and notices");
  click_button(settings_of(a)->licenses_button().path());
  pump();
  ASSERT_TRUE(licenses_window_of(a).exists());
  EXPECT_EQ(licenses_window_of(a).title(), "Licences and notices");
  const std::string shown = licenses_text_of(a).text();
  for (const char* part : {"AGPL-3.0-or-later", "GNU AFFERO GENERAL PUBLIC LICENSE", "MuPDF",
                           "FreeType", "HarfBuzz", "OpenJPEG", "jbig2dec", "Tcl", "Tk", "pixman",
                           "nlohmann-json", "DejaVu", "SIL Open Font License", "Apache License"}) {
    EXPECT_NE(shown.find(part), std::string::npos) << part;
  }
  const std::string first = licenses_window_of(a).path();
  a.open_licenses();
  EXPECT_EQ(licenses_window_of(a).path(), first) << "one window at a time";
  click_button(licenses_close_of(a).path());
  pump();
  EXPECT_FALSE(licenses_window_of(a).exists());
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace gui_test
