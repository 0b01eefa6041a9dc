// Object commands and the undo history: adding, deleting, copying, pasting, layering and
// restyling the annotation records. Each command changes only the records and the selection,
// then rebuilds the view; the rebuild draws the objects and the selection display.

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/editor.h"
#include "app/focus_guard.h"
#include "core/constants.h"
#include "core/object_commands.h"
#include "pdf/image_file.h"
#include "platform/utf8_path.h"

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// ---- Undo history

void PDFEditorV10::_save_undo_state() {
  _push_undo_state(state.annotations);
}

void PDFEditorV10::_push_undo_state(quorel::AnnotationList snapshot) {
  state.undo_stack.push_back(std::move(snapshot));
  state.redo_stack.clear();
  const size_t limit = static_cast<size_t>(std::max(state.max_undo, 0));
  if (state.undo_stack.size() > limit) {
    state.undo_stack.erase(
        state.undo_stack.begin(),
        state.undo_stack.begin() + static_cast<std::ptrdiff_t>(state.undo_stack.size() - limit));
  }
  _set_document_modified(true);
}

tk::Flow PDFEditorV10::undo(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (state.undo_stack.empty()) return tk::Flow::proceed;
  state.redo_stack.push_back(state.annotations.take());
  state.annotations = std::move(state.undo_stack.back());
  state.undo_stack.pop_back();
  state.selected_annot_ids.clear();
  // Undone back to the saved records the document is no longer modified; past them it is.
  _refresh_modified();
  update_view();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::redo(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (state.redo_stack.empty()) return tk::Flow::proceed;
  state.undo_stack.push_back(state.annotations.take());
  state.annotations = std::move(state.redo_stack.back());
  state.redo_stack.pop_back();
  _refresh_modified();
  update_view();
  return tk::Flow::stop;
}

// ---- Adding

int PDFEditorV10::_target_page() const {
  return quorel::target_page_index(target_page_var(), state.total_pages);
}

namespace {

// Appends a new record as the only selected object; the caller has taken the snapshot.
void append_selected(EditorState& s, quorel::Annotation record) {
  s.selected_annot_ids = {record.id};
  s.annotations.push_back(std::move(record));
}

}  // namespace

void PDFEditorV10::add_text_object() {
  if (!state.doc) return;
  if (state.is_text_mode) toggle_text_selection();
  quorel::Annotation record = quorel::create_text_annotation(_target_page());
  _save_undo_state();
  append_selected(state, std::move(record));
  update_view();
  _bring_page_into_view(state.annotations.back().page);
}

void PDFEditorV10::add_shape_object(const std::string& kind) {
  if (!state.doc) return;
  if (state.is_text_mode) toggle_text_selection();
  quorel::Annotation record = quorel::create_shape_annotation(_target_page(), kind);
  _save_undo_state();
  append_selected(state, std::move(record));
  update_view();
  _bring_page_into_view(state.annotations.back().page);
}

void PDFEditorV10::add_censure_object() {
  if (!state.doc) return;
  if (state.is_text_mode) toggle_text_selection();
  quorel::Annotation record = quorel::create_censure_annotation(_target_page());
  _save_undo_state();
  append_selected(state, std::move(record));
  update_view();
  _bring_page_into_view(state.annotations.back().page);
}

void PDFEditorV10::add_image_object() {
  if (!state.doc) return;
  if (state.is_text_mode) toggle_text_selection();
  // The labels of the filter rows are the same in every language.
  std::optional<std::string> path =
      dialogs.open_file({.title = "",
                         .initial_dir = get_initial_dir(),
                         .filetypes = {{"Images", "*.png *.jpg *.jpeg *.gif *.bmp"},
                                       {"PNG", "*.png"},
                                       {"JPEG", "*.jpg *.jpeg"},
                                       {"Tous", "*.*"}},
                         .default_extension = "",
                         .initial_file = ""});
  if (!path) return;
  try {
    const int page = _target_page();
    // The header gives the object's size; a huge picture is refused from it alone.
    const pdf::ImageSize pixels = pdf::read_image_size(platform::path_from_utf8(*path));
    const quorel::ObjectSize size = quorel::image_object_size(pixels.width, pixels.height);
    // A picture that cannot be decoded (beyond the limits, or a sound header over damaged
    // pixel data) would only ever show as a grey placeholder and fail at saving: refuse it
    // now. A large JPEG passes (it is decoded at a reduced size).
    (void)pdf::load_scaled_image(platform::path_from_utf8(*path), size.width, size.height);
    quorel::Annotation record =
        quorel::create_image_annotation(page, 50, 50, *path, size.width, size.height);
    _save_undo_state();
    append_selected(state, std::move(record));
    quorel::save_preferences(
        {{"last_directory", platform::utf8_of(platform::path_from_utf8(*path).parent_path())}});
    update_view();
    _bring_page_into_view(page);
  } catch (const std::exception& e) {
    _show_error("err_image_load", "Impossible de charger l'image.", e.what());
  }
}

// ---- Deleting

void PDFEditorV10::delete_selected_object() {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  const std::vector<std::string>& selected = state.selected_annot_ids;
  state.annotations.erase_if([&](const quorel::Annotation& a) { return contains(selected, a.id); });
  state.selected_annot_ids.clear();
  update_view();
}

tk::Flow PDFEditorV10::on_key_delete(const tk::Event&) {
  // Never consumed: a focused field still gets its Delete.
  if (state.selected_annot_ids.empty() || app::text_field_has_focus(interp))
    return tk::Flow::proceed;
  delete_selected_object();
  return tk::Flow::proceed;
}

// ---- Object clipboard

tk::Flow PDFEditorV10::copy_annotations(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (!state.selected_annot_ids.empty()) {
    quorel::AnnotationList copies;
    for (const std::string& id : state.selected_annot_ids)
      if (const quorel::Annotation* record = _find_annotation(id)) copies.push_back(*record);
    state.clipboard_annotations = std::move(copies);
  }
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::paste_annotations(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (state.clipboard_annotations.empty() || !state.doc) return tk::Flow::proceed;
  const int page = _target_page();
  _save_undo_state();
  quorel::AnnotationList copies = quorel::duplicate_annotations(state.clipboard_annotations, page);
  state.selected_annot_ids.clear();
  for (quorel::Annotation& c : copies) {
    state.selected_annot_ids.push_back(c.id);
    state.annotations.push_back(std::move(c));
  }
  update_view();
  _bring_page_into_view(page);
  return tk::Flow::stop;
}

// ---- Keyboard selection and nudging

tk::Flow PDFEditorV10::clear_selection(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (state.selected_annot_ids.empty()) return tk::Flow::proceed;
  state.selected_annot_ids.clear();
  update_selection_box();
  update_ui_state();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::nudge_selection(double dx, double dy) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (!state.doc || state.selected_annot_ids.empty()) return tk::Flow::proceed;
  // A gesture under way owns the records until its release.
  if (state.drag_data.item || state.resize_data.active || state.rotation_data.active)
    return tk::Flow::stop;
  _save_undo_state();
  for (quorel::Annotation& a : state.annotations) {
    if (contains(state.selected_annot_ids, a.id)) {
      a.x += dx;
      a.y += dy;
    }
  }
  update_view();
  // Moved objects scrolled out of view come back to be seen moving.
  _reveal_selection(true);
  return tk::Flow::stop;
}

// ---- Layer order

void PDFEditorV10::bring_to_front() {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  state.annotations = quorel::layered(state.annotations, state.selected_annot_ids, true);
  update_view();
}

void PDFEditorV10::send_to_back() {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  state.annotations = quorel::layered(state.annotations, state.selected_annot_ids, false);
  update_view();
}

// ---- Properties

void PDFEditorV10::change_color() {
  // A censure box is saved black whatever its colour: it keeps its own.
  const quorel::AnnotationList& records = state.annotations;
  const bool any = std::any_of(records.begin(), records.end(), [&](auto& a) {
    return !a.is_redaction && contains(state.selected_annot_ids, a.id);
  });
  if (!any) return;
  // Taken before the dialog: a cancelled dialog leaves an undo step of an unchanged list.
  _save_undo_state();
  std::optional<std::string> chosen =
      dialogs.choose_color("", text("choose_color", "Choisir une couleur"));
  if (!chosen) return;
  for (quorel::Annotation& a : state.annotations)
    if (!a.is_redaction && contains(state.selected_annot_ids, a.id)) a.color = *chosen;
  update_view();
}

void PDFEditorV10::change_font_family(const std::string& name) {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  const std::string key(quorel::font_key_for_display_name(name));
  for (quorel::Annotation& a : state.annotations)
    if (a.type == "text" && contains(state.selected_annot_ids, a.id)) a.font = key;
  update_view();
}

void PDFEditorV10::change_font_size(int step) {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  for (quorel::Annotation& a : state.annotations) {
    if (a.type == "text" && contains(state.selected_annot_ids, a.id)) {
      a.fontsize = std::max(quorel::MIN_FONT_SIZE, a.fontsize + step);
      break;  // the first selected text in list order only
    }
  }
  update_view();
}

void PDFEditorV10::change_thickness(int step) {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  for (quorel::Annotation& a : state.annotations)
    if (a.type == "shape" && contains(state.selected_annot_ids, a.id))
      a.thickness = std::max(quorel::MIN_THICKNESS, a.thickness + step);
  update_view();
}

void PDFEditorV10::toggle_filled() {
  if (state.selected_annot_ids.empty()) return;
  _save_undo_state();
  for (quorel::Annotation& a : state.annotations)
    if (a.type == "shape" && contains(state.selected_annot_ids, a.id)) a.filled = !a.filled;
  update_view();
}
