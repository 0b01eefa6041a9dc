// The settings dialog (language, compression on save, credit with the web page link and the
// licences), the licence window, and the live language switch that relabels the whole
// interface.

#include <filesystem>

#include "gui/app/editor.h"
#include "gui/app/merge.h"
#include "model/resources.h"
#include "model/theme.h"
#include "platform/open_url.h"
#include "platform/utf8_path.h"

#ifndef QUOREL_WEBSITE
#define QUOREL_WEBSITE "https://quorel.example"
#endif

void PDFEditorV10::open_settings() {
  if (_settings && _settings->window().exists()) {
    _settings->focus();
    return;
  }
  _settings.reset();  // a window destroyed behind its back takes the dialog with it
  const std::string website = QUOREL_WEBSITE;
  _settings = std::make_unique<app::SettingsDialog>(
      root, get_t(), lang, website,
      app::SettingsDialog::Hooks{
          .language_chosen =
              [this](const std::string& choice) { _on_settings_lang_change(choice); },
          .open_web_page =
              [this, website] {
                if (_open_url)
                  _open_url(website);
                else
                  platform::open_url(website);
              },
          .open_licenses = [this] { open_licenses(); },
          .closed = [this] { _settings.reset(); }});
}

void PDFEditorV10::_on_settings_lang_change(const std::string& choice) {
  const quorel::TextTable old_table = get_t();
  lang = choice == quorel::tr(old_table, "language_en", "English") ? "en" : "fr";
  dialogs.set_language(lang);
  apply_language();
  if (_settings && _settings->window().exists()) {
    _settings.reset();
    open_settings();
  }
}

void PDFEditorV10::apply_language() {
  const quorel::TextTable t = get_t();
  _update_title();

  // Tabs: the program's renaming and showing run no hand-over.
  const bool merge_shown = tabview.get() == tab_names.merge;
  const TabNames renamed = _tab_names_for(t);
  if (renamed.merge == tab_names.edit && renamed.edit != tab_names.edit) {
    // The labels swap places: the editor tab steps aside first.
    const std::string aside = tab_names.edit + "\x01";
    tabview.rename(tab_names.edit, aside);
    tab_names.edit = aside;
  }
  tabview.rename(tab_names.merge, renamed.merge);
  tabview.rename(tab_names.edit, renamed.edit);
  tab_names = renamed;
  tabview.set(merge_shown ? tab_names.merge : tab_names.edit);

  if (merge_tab) merge_tab->update_language();

  // Edit tab: every widget as it was registered when built.
  labels.relabel(t);

  // The numbering choosers take the new labels of the corner and format they showed, so that
  // the numbering always compares their texts with the current table.
  edit_sidebar->reset_page_number_positions(t);
  if (!session.doc && start_screen) start_screen->draw();
}

void PDFEditorV10::open_licenses() {
  if (_licenses_win && _licenses_win.exists()) {
    _licenses_win.focus(true);
    return;
  }
  // The window manager may have closed the last one.
  _licenses_btn_close = {};
  _licenses_text = {};
  _licenses_win = {};
  // The notices name the project's licence first; its full text follows them.
  std::string shown;
  for (const char* name : {"THIRD_PARTY_NOTICES.txt", "LICENSE"}) {
    const std::filesystem::path path = quorel::resource_path(name);
    try {
      const pdf::Bytes bytes = pdf::read_file(path);
      if (!shown.empty()) shown += "\n\n";
      shown.append(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
      _show_error("err_license_missing", "Le fichier des licences est introuvable.", e.what());
      return;
    }
  }
  _licenses_win = ui::Toplevel(root, {.title = text("licenses", "Licences et mentions"),
                                      .width = 840,
                                      .height = 620,
                                      .transient_for = &root});
  _licenses_text =
      ui::TextView(_licenses_win, {.text = shown, .width_chars = 100, .height_lines = 30});
  _licenses_text.pack({"-side", "top", "-fill", "both", "-expand", 1, "-padx", 10, "-pady", 10});
  _licenses_btn_close = ui::Button(_licenses_win, {.text = text("close", "Fermer"),
                                                   .command = [this] { _licenses_win.destroy(); }});
  _licenses_btn_close.pack({"-side", "top", "-pady", tk::list({0, 10})});
}
