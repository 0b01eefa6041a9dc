// The settings dialog (language, compression on save, credit with the web page link and the
// licences), the licence window, and the live language switch that relabels the whole
// interface.

#include <filesystem>

#include "app/editor.h"
#include "app/merge.h"
#include "core/resources.h"
#include "core/theme.h"
#include "platform/open_url.h"
#include "platform/utf8_path.h"

#ifndef QUOREL_WEBSITE
// A default that the build can replace by defining the macro itself. The settings dialog uses it
// both as the link's target and, shortened by `bare_domain`, as its caption.
#define QUOREL_WEBSITE "https://quorel.example"
#endif

namespace {

const ui::Font kSmallFont{"Arial", 10};

// "https://quorel.example/about" → "quorel.example": the caption of the link.
std::string bare_domain(const std::string& url) {
  std::string s = url;
  // The 3 is the length of "://". Text without a scheme passes through unchanged.
  if (const auto scheme = s.find("://"); scheme != std::string::npos) s.erase(0, scheme + 3);
  // The path is cut before the '@' is looked for, since a path may hold one too:
  // "host.example/@me" becomes "host.example", whereas the other order would leave "me". A port,
  // as in "host.example:8080", stays in the caption.
  if (const auto end = s.find_first_of("/?#"); end != std::string::npos) s.erase(end);
  if (const auto at = s.rfind('@'); at != std::string::npos) s.erase(0, at + 1);
  return s;
}

// Drops the dialog and every widget in it, with their commands.
void drop_settings_widgets(PDFEditorV10& a) {
  // Children go before the frames that hold them, and the window goes last. A widget added to the
  // dialog needs its line here, placed before its parent's, or its object and command outlive the
  // dialog.
  a._settings_btn_close = {};
  a._settings_licenses = {};
  a._settings_link = {};
  a._settings_by = {};
  a._settings_link_row = {};
  a._settings_copyright = {};
  a._settings_credit = {};
  a._settings_chk_compress = {};
  a._settings_compress_row = {};
  a._settings_lang_combo = {};
  a._settings_lang_label = {};
  a._settings_lang_row = {};
  a._settings_heading = {};
  a._settings_win = {};
}

}  // namespace

void PDFEditorV10::open_settings() {
  // The two tests differ: the first asks whether the object holds a window at all, the second
  // whether Tk still has it. After the close button the object remains but the window is gone, so
  // the dialog is built anew rather than focused.
  if (_settings_win && _settings_win.exists()) {
    _settings_win.focus(true);
    return;
  }
  // The window manager may have closed the last one: its widget objects go now.
  drop_settings_widgets(*this);

  // One table serves the whole build, so the dialog's labels share one language. The `tr` helper
  // adds a French fallback for keys the table may lack.
  const quorel::TextTable t = get_t();
  auto tr = [&t](const std::string& key, const std::string& fallback) {
    return quorel::tr(t, key, fallback);
  };

  _settings_win = ui::Toplevel(
      root,
      {.title = quorel::tr(t, "settings"), .width = 420, .height = 380, .transient_for = &root});
  // Column 0 takes the spare width, which is what lets the rows gridded with "ew" stretch across
  // the window.
  _settings_win.grid_columnconfigure(0, {"-weight", 1});

  _settings_heading = ui::Label(
      _settings_win, {.text = quorel::tr(t, "settings"), .font = ui::Font{"Arial", 16, true}});
  _settings_heading.grid(
      {"-row", 0, "-column", 0, "-sticky", "w", "-padx", 20, "-pady", tk::list({15, 10})});

  // Language.
  _settings_lang_row = ui::Frame(_settings_win, {.fg_color = "transparent"});
  _settings_lang_row.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 20, "-pady", 5});
  _settings_lang_row.grid_columnconfigure(1, {"-weight", 1});
  _settings_lang_label = ui::Label(_settings_lang_row, {.text = quorel::tr(t, "language") + " :"});
  _settings_lang_label.grid({"-row", 0, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 10})});
  const std::string fr = tr("language_fr", "Français");
  const std::string en = tr("language_en", "English");
  // The chooser deals in translated labels, not language codes. `_on_settings_lang_change` turns
  // the label back into a code by looking up the same key with the same fallback, so the two
  // places must change together.
  _settings_lang_combo = ui::ComboBox(
      _settings_lang_row,
      {.values = {fr, en},
       .text = lang == "fr" ? fr : en,
       .width = 150,
       .command = [this](const std::string& choice) { _on_settings_lang_change(choice); }});
  _settings_lang_combo.grid({"-row", 0, "-column", 1, "-sticky", "w"});

  // Compression: stored the moment it is toggled; saving reads it from the file.
  _settings_compress_row = ui::Frame(_settings_win, {.fg_color = "transparent"});
  _settings_compress_row.grid({"-row", 2, "-column", 0, "-sticky", "ew", "-padx", 20, "-pady", 5});
  // The tick starts from the stored preference, and the command reads the member when clicked, so
  // it writes the state after the toggle. No confirmation step follows; closing the dialog neither
  // saves nor reverts anything.
  _settings_chk_compress = ui::CheckBox(
      _settings_compress_row,
      {.text = tr("compress_on_save", "Compresser à la sauvegarde"),
       .checked = quorel::load_preferences().compress_on_save(),
       .command = [this] {
         quorel::save_preferences({{"compress_on_save", _settings_chk_compress.get()}});
       }});
  // `pack` is used inside the row frame, while the window's direct children use `grid`. Tk refuses
  // to mix the two managers within one parent, so a new row must be gridded in the window.
  _settings_chk_compress.pack({"-side", "left"});

  // Credit box with the link to the web page.
  _settings_credit = ui::Frame(
      _settings_win,
      {.fg_color = "#2a2a2a", .corner_radius = 6, .border_width = 1, .border_color = "#444444"});
  _settings_credit.grid({"-row", 3, "-column", 0, "-sticky", "ew", "-padx", 20, "-pady", 20});
  _settings_credit.grid_columnconfigure(0, {"-weight", 1});
  _settings_copyright = ui::Label(_settings_credit, {.text = quorel::tr(t, "copyright"),
                                                     .font = kSmallFont,
                                                     .anchor = "w",
                                                     .justify = "left",
                                                     .wraplength = 360});
  _settings_copyright.pack(
      {"-side", "top", "-anchor", "w", "-padx", 15, "-pady", tk::list({12, 2})});
  _settings_link_row = ui::Frame(_settings_credit, {.fg_color = "transparent"});
  _settings_link_row.pack(
      {"-side", "top", "-anchor", "w", "-padx", 15, "-pady", tk::list({0, 12})});
  _settings_by =
      ui::Label(_settings_link_row, {.text = tr("copyright_by", "Par "), .font = kSmallFont});
  _settings_by.pack({"-side", "left"});
  const std::string website = QUOREL_WEBSITE;
  // The command holds its own copy of the address, because the click comes after this method has
  // returned and its local is gone. `_open_url`, when set, takes the place of the platform's
  // opener.
  _settings_link = ui::Button(_settings_link_row, {.text = bare_domain(website),
                                                   .width = 0,
                                                   .font = kSmallFont,
                                                   .fg_color = "transparent",
                                                   .hover_color = quorel::color("hover"),
                                                   .text_color = quorel::color("accent"),
                                                   .command = [this, website] {
                                                     if (_open_url)
                                                       _open_url(website);
                                                     else
                                                       platform::open_url(website);
                                                   }});
  _settings_link.pack({"-side", "left"});
  // Where Tk refuses the cursor, the default pointer stays.
  _settings_link.set_cursor("hand2");
  _settings_licenses =
      ui::Button(_settings_link_row, {.text = tr("licenses", "Licences et mentions"),
                                      .width = 0,
                                      .font = kSmallFont,
                                      .fg_color = "transparent",
                                      .hover_color = quorel::color("hover"),
                                      .text_color = quorel::color("accent"),
                                      .command = [this] { open_licenses(); }});
  _settings_licenses.pack({"-side", "left", "-padx", tk::list({12, 0})});
  _settings_licenses.set_cursor("hand2");

  // The widget objects stay until the next opening drops them: this button is one of them.
  _settings_btn_close = ui::Button(_settings_win, {.text = quorel::tr(t, "close"),
                                                   .command = [this] { _settings_win.destroy(); }});
  _settings_btn_close.grid({"-row", 4, "-column", 0, "-padx", 20, "-pady", 15});
}

void PDFEditorV10::_on_settings_lang_change(const std::string& choice) {
  // The table is read before `lang` changes, because `choice` is a label in the language the
  // dialog was built in. A label other than the English one selects "fr".
  const quorel::TextTable old_table = get_t();
  lang = choice == quorel::tr(old_table, "language_en", "English") ? "en" : "fr";
  dialogs.set_language(lang);
  // It must follow the assignment to `lang`, since it fetches its table afresh through `get_t`.
  apply_language();
  if (_settings_win && _settings_win.exists()) {
    // Destroying the window first makes the existence test in `open_settings` fail, so the dialog
    // is rebuilt with the new labels; otherwise the call would merely focus the old one.
    _settings_win.destroy();
    open_settings();
  }
}

// Relabels the live widgets in place from the current table, keeping the shown tab and the open or
// folded sections. A new widget with translated text needs a line here, or it keeps its old
// language after a switch.
void PDFEditorV10::apply_language() {
  const quorel::TextTable t = get_t();
  auto tr = [&t](const std::string& key) { return quorel::tr(t, key); };
  // The arrow is part of the button's text, so it is put back with each new label according to the
  // section's state.
  auto header = [&tr](const std::string& key, bool expanded) {
    return std::string(expanded ? "▼ " : "▶ ") + tr(key);
  };

  _update_title();

  // Tabs: the program's renaming and showing run no hand-over.
  const bool merge_shown = tabview.get() == tab_names.merge;
  const TabNames renamed = _tab_names_for(t);
  // With edit "A" and merge "B" becoming edit "B" and merge "A", renaming merge directly would
  // give two tabs the name "A". Instead edit becomes "A\x01", merge takes "A", and edit then takes
  // "B".
  if (renamed.merge == tab_names.edit && renamed.edit != tab_names.edit) {
    // The labels swap places: the editor tab steps aside first.
    const std::string aside = tab_names.edit + "\x01";
    tabview.rename(tab_names.edit, aside);
    tab_names.edit = aside;
  }
  // Merge is renamed first, so the editor tab may take the name merge has just left. The opposite
  // clash, merge wanting the editor's name, is what the step aside handles.
  tabview.rename(tab_names.merge, renamed.merge);
  tabview.rename(tab_names.edit, renamed.edit);
  tab_names = renamed;
  tabview.set(merge_shown ? tab_names.merge : tab_names.edit);

  if (merge_tab) merge_tab->update_language();

  // Edit tab.
  btn_open.set_text(tr("open_pdf"));
  btn_save.set_text(tr("save"));
  btn_save_as.set_text(tr("save_as"));
  lbl_target_page.set_text(tr("target_page"));
  btn_toggle_add.set_text(header("add_section", add_section_expanded));
  btn_add_text.set_text(tr("add_text"));
  btn_add_censure.set_text(tr("add_censure"));
  // The label follows the mode as well as the language, so a switch made while the mode is on
  // keeps the active wording.
  btn_select_mode.set_text(tr(state.is_text_mode ? "censure_active" : "censure_select"));
  btn_toggle_shapes.set_text(header("shapes", shapes_section_expanded));
  btn_add_rect.set_text(tr("rect"));
  btn_add_circle.set_text(tr("circle"));
  btn_add_triangle.set_text(tr("triangle"));
  btn_add_line.set_text(tr("line"));
  btn_add_image.set_text(tr("add_image"));
  btn_toggle_prop.set_text(header("properties", prop_section_expanded));
  btn_color.set_text(tr("color"));
  lbl_thickness_title.set_text(tr("thickness"));
  chk_filled.set_text(tr("filled"));
  btn_delete_obj.set_text(tr("delete"));
  btn_bring_front.set_text(tr("bring_front"));
  btn_send_back.set_text(tr("send_back"));
  float_btn_color.set_text(tr("color"));
  float_chk_filled.set_text(tr("filled"));
  lbl_page_numbers.set_text(quorel::tr(t, "page_numbers", "Numérotation") + ":");
  btn_add_page_numbers.set_text(quorel::tr(t, "add_page_numbers", "Ajouter numéros"));

  // The position chooser takes the new labels and goes back to bottom left, so that the
  // numbering always compares its text with the current table.
  const std::string bottom_left = quorel::tr(t, "pos_bottom_left", "bas gauche");
  page_num_combo.set_values({bottom_left, quorel::tr(t, "pos_bottom_right", "bas droite"),
                             quorel::tr(t, "pos_top_left", "haut gauche"),
                             quorel::tr(t, "pos_top_right", "haut droite")});
  page_num_combo.set(bottom_left);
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
  // Both files are read before any window is created. If either fails, the error is shown and
  // `_licenses_win` stays empty, so the next request starts over instead of focusing a half-filled
  // window.
  for (const char* name : {"THIRD_PARTY_NOTICES.txt", "LICENSE"}) {
    const std::filesystem::path path = quorel::resource_path(name);
    try {
      const pdf::Bytes bytes = pdf::read_file(path);
      // The blank line goes between the two texts only; nothing precedes the first.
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
  // Closing destroys the Tk window but leaves the three objects in place; the next opening finds
  // the window gone and resets them before building again.
  _licenses_btn_close = ui::Button(_licenses_win, {.text = text("close", "Fermer"),
                                                   .command = [this] { _licenses_win.destroy(); }});
  _licenses_btn_close.pack({"-side", "top", "-pady", tk::list({0, 10})});
}
