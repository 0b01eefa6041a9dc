#pragma once
// What the GUI tests reach inside the editor, each behind one function: the components, the
// document and the view state, and the members the tests call that the rest of the program
// keeps to itself (the underscore names). When such a member moves or becomes private, only
// this file changes, not the tests.
//
// The operation names the rest of the program knows the editor by (`annotations`, `undo`,
// `save_pdf_edit`, ...) are called on the editor directly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/editor.h"

namespace gui_test {

// --- Components of the edit tab ---------------------------------------------------------------
inline app::EditSidebar& sidebar_of(PDFEditorV10& a) {
  return *a.edit_sidebar;
}
inline ui::Canvas& canvas_of(PDFEditorV10& a) {
  return a.canvas;
}
inline app::PageView& page_view_of(PDFEditorV10& a) {
  return *a.page_view;
}
inline app::PointerGestures& gestures_of(PDFEditorV10& a) {
  return *a.gestures;
}
// The canvas pane and the loading panel over it.
inline ui::Frame& canvas_pane_of(PDFEditorV10& a) {
  return a.canvas_frame;
}
inline ui::Frame& loading_panel_of(PDFEditorV10& a) {
  return a.loading_overlay;
}
inline ui::Label& loading_label_of(PDFEditorV10& a) {
  return a.loading_label;
}

// --- The records, the selection and the history (the session's) ------------------------------
inline quorel::EditingModel& editing_of(PDFEditorV10& a) {
  return a.session.editing;
}

// --- The open document ------------------------------------------------------------------------
// None before a document is open.
inline std::optional<pdf::Document>& document_of(PDFEditorV10& a) {
  return a.session.doc;
}
inline int page_count_of(PDFEditorV10& a) {
  return a.session.total_pages;
}
// The file the document was opened from or last saved to; none for a document without a file.
inline std::optional<std::string>& file_path_of(PDFEditorV10& a) {
  return a.session.current_file_path;
}
// The whole file as the last save wrote it (null before the first save of this document).
inline std::shared_ptr<const pdf::Bytes>& last_saved_of(PDFEditorV10& a) {
  return a.session.last_saved_bytes;
}
// Whether the records changed since the document was opened or saved.
inline bool is_modified(PDFEditorV10& a) {
  return a._document_modified();
}
inline void mark_modified(PDFEditorV10& a, bool modified) {
  a._set_document_modified(modified);
}

// --- The view ---------------------------------------------------------------------------------
// The zoom the zoom label shows; a test may set it before `update_view`.
inline double& zoom_of(PDFEditorV10& a) {
  return a.state.zoom_level;
}
inline int current_page_of(PDFEditorV10& a) {
  return a.state.current_page;
}
// The page new and pasted objects go to.
inline int target_page_of(PDFEditorV10& a) {
  return a._target_page();
}
inline void bring_page_into_view(PDFEditorV10& a, int page) {
  a._bring_page_into_view(page);
}
inline void show_loading(PDFEditorV10& a, const std::string& text = "") {
  a._show_loading(text);
}
inline void hide_loading(PDFEditorV10& a) {
  a._hide_loading();
}
// The drawing's caches: pictures decoded, pictures of the last drawing, fonts and colours kept.
inline app::PictureCache& picture_cache_of(PDFEditorV10& a) {
  return a.state._picture_cache;
}
inline const std::vector<std::shared_ptr<tk::Photo>>& drawn_pictures_of(PDFEditorV10& a) {
  return a.state._annot_images;
}
inline app::ResourceKeeper& kept_resources_of(PDFEditorV10& a) {
  return a.state._tk_resources;
}

// --- Shell ------------------------------------------------------------------------------------
inline const ui::Frame& splash_of(PDFEditorV10& a) {
  return a._splash_frame;
}
inline void show_error_in(PDFEditorV10& a, const std::string& key, const std::string& fallback,
                          const std::string& details = "") {
  a._show_error(key, fallback, details);
}
// The window manager's close request (the unsaved-changes prompt first).
inline void request_close(PDFEditorV10& a) {
  a._on_close();
}
// The close itself, without a question.
inline void close_now(PDFEditorV10& a) {
  a._do_close();
}
// Writes the recovery copy now instead of after the delay.
inline void autosave_now(PDFEditorV10& a) {
  a._autosave_now();
}

// --- Settings and licences windows ------------------------------------------------------------
// Null while the dialog is closed.
inline app::SettingsDialog* settings_of(PDFEditorV10& a) {
  return a._settings.get();
}
inline const ui::Toplevel* settings_window_of(PDFEditorV10& a) {
  return a._settings_win();
}
inline ui::ComboBox* settings_language_of(PDFEditorV10& a) {
  return a._settings_lang_combo();
}
// What opens the maker's web page.
inline void set_url_opener(PDFEditorV10& a, std::function<bool(const std::string&)> open) {
  a._open_url = std::move(open);
}
inline ui::Toplevel& licenses_window_of(PDFEditorV10& a) {
  return a._licenses_win;
}
inline ui::TextView& licenses_text_of(PDFEditorV10& a) {
  return a._licenses_text;
}
inline ui::Button& licenses_close_of(PDFEditorV10& a) {
  return a._licenses_btn_close;
}

}  // namespace gui_test
