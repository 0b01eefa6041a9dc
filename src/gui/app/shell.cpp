// The shell of the main window: start-up, title, error dialog, start folder of file dialogs
// and the close sequence.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "gui/app/editor.h"
#include "gui/app/merge.h"
#include "gui/ui/appearance.h"
#include "model/theme.h"
#include "platform/screen_dpi.h"
#include "platform/utf8_path.h"

PDFEditorV10::PDFEditorV10(tk::Interp& interp_, platform::Dialogs& dialogs_)
    : interp(interp_), dialogs(dialogs_) {
  ui::set_default_color_theme("blue");
  // The interface's scale, before any widget: from the system's resolution where it gives one
  // (Tk's points follow it), else from Tk's own reading of the X server's.
  if (const std::optional<double> dpi = platform::screen_dpi())
    interp.call({"tk", "scaling", *dpi / 72.0});
  ui::set_scale(ui::scale_for_dpi(tk::to_double(interp.call({"tk", "scaling"})) * 72.0));
  root = ui::Window(interp);

  // Preferences first: they choose the language, the palette and the texts.
  const quorel::Preferences prefs = quorel::load_preferences();
  lang = prefs.language();
  theme = prefs.theme();
  quorel::set_theme(theme);
  get_t = [this] { return quorel::get_translations(lang); };
  dialogs.set_language(lang == "en" ? "en" : "fr");
  const quorel::TextTable t = get_t();

  // The window's size and title.
  const auto [width, height] = _initial_window_size(prefs);
  root.set_geometry(width, height);
  root.set_title(quorel::tr(t, "title"));

  // The splash panel, on screen while the rest is built.
  _splash_frame = ui::Frame(root, {.fg_color = quorel::color("bg_dark"),
                                   .corner_radius = 12,
                                   .border_width = 1,
                                   .border_color = quorel::color("accent")});
  _splash_frame.place(
      {"-relx", 0.5, "-rely", 0.5, "-anchor", "center", "-relwidth", 0.85, "-relheight", 0.85});
  _splash_label = ui::Label(_splash_frame, {.text = quorel::tr(t, "loading", "Chargement..."),
                                            .font = ui::Font{"Arial", 18},
                                            .fg_color = "transparent"});
  _splash_label.place({"-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
  interp.update_idletasks();

  // The appearance mode.
  ui::set_appearance_mode(theme == "dark" ? "Dark" : "Light");

  // The top bar with the settings button at its right end.
  top_bar = ui::Frame(root, {.fg_color = "transparent"});
  top_bar.pack({"-fill", "x", "-padx", 20, "-pady", tk::list({20, 0})});
  top_bar.grid_columnconfigure(0, {"-weight", 1});
  btn_settings = ui::Button(top_bar, {.text = "⚙",
                                      .width = 40,
                                      .height = 40,
                                      .font = ui::Font{"Arial", 18},
                                      .fg_color = "transparent",
                                      .hover_color = quorel::color("hover"),
                                      .command = [this] { open_settings(); }});
  btn_settings.grid({"-row", 0, "-column", 1, "-padx", 5, "-pady", 5});

  // The tab view; selecting from here runs no hand-over.
  tab_names = _tab_names_for(t);
  tabview =
      ui::TabView(root, {.command = [this](const std::string& name) { _on_tab_changed(name); }});
  tabview.pack({"-fill", "both", "-expand", "1", "-padx", 20, "-pady", tk::list({10, 20})});
  tab_merge = &tabview.add(tab_names.merge);
  tab_edit = &tabview.add(tab_names.edit);
  tabview.set(prefs.default_tab() == "edit" ? tab_names.edit : tab_names.merge);

  // The two tabs and the shortcuts.
  build_modify_tab();
  setup_edit_tab(&prefs);
  install_shortcuts();

  // The close request, and the finished interface without the splash.
  root.on_close_request([this] { _on_close(); });
  _splash_label.destroy();
  _splash_frame.destroy();
  interp.update_idletasks();

  // Failures of bindings and timers reach the user; they still go on to the handler that was
  // there before (standard error by default). Last: the destructor takes it back.
  previous_background_error_ = interp.background_error_handler();
  interp.set_background_error_handler(
      [this](const std::string& message) { _on_background_error(message); });

  // The work is copied a few seconds after each change of the Modify tab's list, as of the
  // records (update_view), and the system's end request is heard on the event loop.
  merge_tab->on_change = [this] { _work_changed(); };
  _watch_termination();
}

std::pair<int, int> PDFEditorV10::_initial_window_size(const quorel::Preferences& prefs) const {
  int width = prefs.window_width(), height = prefs.window_height();
  const int default_width = quorel::DEFAULTS()["window_width"].get<int>();
  const int default_height = quorel::DEFAULTS()["window_height"].get<int>();
  // The default size is interface pixels: at 150 % the window keeps its share of the screen,
  // and stays on it. A size the user made is kept as it was stored.
  if (ui::scale() > 1 && width == default_width && height == default_height) {
    const int screen_width = tk::to_int(interp.call({"winfo", "screenwidth", "."}));
    const int screen_height = tk::to_int(interp.call({"winfo", "screenheight", "."}));
    width = std::max(width, std::min(ui::px(width), screen_width * 9 / 10));
    height = std::max(height, std::min(ui::px(height), screen_height * 9 / 10));
  }
  return {width, height};
}

PDFEditorV10::~PDFEditorV10() {
  // Gone without its close (a test, a failed start): the copy on disk stays for the next start.
  if (_autosave_job) interp.cancel(_autosave_job);
  _termination_watch.reset();
  if (merge_tab) merge_tab->on_change = nullptr;
  interp.set_background_error_handler(std::move(previous_background_error_));
}

void PDFEditorV10::_on_background_error(const std::string& message) {
  if (!closed_) _show_error("err_unexpected", "Une erreur inattendue s'est produite.", message);
  if (previous_background_error_) previous_background_error_(message);
}

void PDFEditorV10::run() {
  interp.main_loop();
}

PDFEditorV10::TabNames PDFEditorV10::_tab_names_for(const quorel::TextTable& t) {
  TabNames names{quorel::tr(t, "tab_merge"), quorel::tr(t, "tab_edit")};
  if (names.edit == names.merge) names.edit += " ";
  return names;
}

std::string PDFEditorV10::text(const std::string& key, const std::string& fallback) const {
  return quorel::tr(get_t(), key, fallback);
}

std::string PDFEditorV10::text(const std::string& key) const {
  return quorel::tr(get_t(), key);
}

void PDFEditorV10::_init_editor_state(const quorel::Preferences* prefs) {
  state = EditorState{};
  session = app::DocumentSession();
  state.zoom_level = prefs ? prefs->zoom_level() : 1.0;
  editing =
      quorel::EditingModel(prefs ? prefs->max_undo() : quorel::DEFAULTS()["max_undo"].get<int>());
  editing.on_modified([this] { _update_title(); });
  _build_censor_mode();
  _build_pointer_gestures();
}

std::string PDFEditorV10::get_initial_dir() const {
  return quorel::get_initial_dir();
}

void PDFEditorV10::_show_error(const std::string& msg_key, const std::string& fallback,
                               const std::string& details) {
  const quorel::TextTable t = get_t();
  std::string message = quorel::tr(t, msg_key, fallback);
  if (!details.empty()) message += "\n" + details;
  dialogs.show_error(quorel::tr(t, "error", "Erreur"), message);
}

void PDFEditorV10::_set_document_modified(bool modified) {
  editing.set_modified(modified);
}

void PDFEditorV10::_mark_saved_state() {
  editing.mark_saved();
}

void PDFEditorV10::_update_title() {
  if (closed_) return;
  std::string title = text("title");
  if (session.current_file_path && !session.current_file_path->empty()) {
    title +=
        " - " + platform::utf8_of(platform::path_from_utf8(*session.current_file_path).filename());
  }
  if (editing.modified()) title += " *";
  root.set_title(title);
}

bool PDFEditorV10::_settle_unsaved_changes(bool* saved) {
  if (saved) *saved = false;
  if (!editing.modified()) return true;
  const quorel::TextTable t = get_t();
  const platform::Answer answer = dialogs.ask_yes_no_cancel(
      quorel::tr(t, "save_changes", "Enregistrer les modifications ?"),
      quorel::tr(t, "unsaved_changes", "Ce document comporte des modifications non enregistrées."));
  if (answer == platform::Answer::cancel) return false;
  if (answer == platform::Answer::no) return true;
  if (!save_pdf_edit(false)) return false;
  if (saved) *saved = true;
  return true;
}

void PDFEditorV10::_on_close() {
  // A second close request while the prompt (or the save it starts) is up is ignored.
  if (closing_ || closed_) return;
  closing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_};
  if (!_settle_unsaved_changes() || closed_) return;
  if (!_settle_modify_work() || closed_) return;
  _do_close();
}

bool PDFEditorV10::_settle_modify_work() {
  // A merge under way writes its file first: what it holds is then no longer unsaved.
  if (merge_tab && merge_tab->merging()) merge_tab->_wait_for_merge();
  if (!_modify_has_unsaved_work()) return true;
  const quorel::TextTable t = get_t();
  const platform::Answer answer = dialogs.ask_yes_no_cancel(
      quorel::tr(t, "modify_unsaved_title", "Fusionner les pages avant de quitter ?"),
      quorel::tr(t, "modify_unsaved",
                 "Les fichiers rassemblés dans l'onglet Modifier et leurs pages barrées n'ont "
                 "pas été fusionnés.\n\nOui : les fusionner maintenant.\nNon : quitter sans "
                 "les fusionner."));
  if (answer == platform::Answer::cancel) return false;
  if (answer == platform::Answer::no) return true;
  // Shown, so that the merge's progress is seen; closed only once the file is written.
  tabview.set(tab_names.merge);
  return merge_tab->_run_merge() && merge_tab->_wait_for_merge();
}

void PDFEditorV10::_store_closing_preferences() {
  quorel::save_preferences({{"language", lang},
                            {"window_width", root.width()},
                            {"window_height", root.height()},
                            {"zoom_level", state.zoom_level}});
}

void PDFEditorV10::_do_close() {
  if (closed_) return;
  if (page_view) page_view->set_document(nullptr);  // no more rendering steps
  _store_closing_preferences();
  // Saved or discarded by the user's answers: nothing to recover. A copy this run did not
  // write (kept for a later decision at start) stays.
  if (_recovery_written) {
    _discard_recovery();
  } else if (_autosave_job) {
    interp.cancel(_autosave_job);
    _autosave_job = 0;
  }
  closed_ = true;
  interp.call({"destroy", "."});
}
