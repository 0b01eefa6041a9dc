// The editor's side of censoring by text selection: the mode wired to the canvas, the session
// and the editor's view, and the editor's names for it.

#include "gui/app/editor.h"

// Each hook captures the editor and looks up its canvas, layout and zoom when called, so the mode
// can be built before them. The functions below dereference `censor`, so this has to run before
// any of them.
void PDFEditorV10::_build_censor_mode() {
  censor = std::make_unique<app::CensorMode>(
      session,
      app::CensorMode::Hooks{
          .canvas = [this] { return canvas.ops(); },
          .table = [this] { return get_t(); },
          .layout = [this]() -> const std::vector<quorel::PagePos>& { return page_positions(); },
          .zoom = [this] { return state.view_zoom(); },
          .placed_pages = [this] { return page_view->placed_pages(); },
          .show_mode =
              [this](bool on) {
                edit_sidebar->show_censor_mode(on, get_t());
                canvas.set_cursor(on ? "xterm" : "");
              },
          .selection_changed = [this] { update_selection_box(); },
          .state_changed = [this] { update_ui_state(); },
          .rebuild = [this] { update_view(); },
          .show_info = [this](const std::string& title,
                              const std::string& text) { dialogs.show_info(title, text); },
      });
}

// The editor's names for the mode.

bool PDFEditorV10::is_text_mode() const {
  return censor->on();
}
// A reference to the mode's live list: a press, a release or a toggle empties it, so copy it to
// keep the items.
const std::vector<int>& PDFEditorV10::selected_word_items() const {
  return censor->selected_word_items();
}
const std::map<int, std::string>& PDFEditorV10::word_rect_to_text() const {
  return censor->word_rect_to_text();
}
const std::map<int, int>& PDFEditorV10::word_rect_to_page() const {
  return censor->word_rect_to_page();
}
// The commands that add an object call this only while the mode is on, so there it always switches
// off.
void PDFEditorV10::toggle_text_selection() {
  censor->toggle();
}
// Forgets the known items without deleting them from the canvas, hence its place after a view
// rebuild.
void PDFEditorV10::_build_selectable_word_layer() {
  censor->build_layer();
}
void PDFEditorV10::select_word_under_cursor(const tk::Event& event) {
  censor->select_word_under_cursor(event);
}
void PDFEditorV10::censor_selected_text() {
  censor->censor_selected_text();
}
