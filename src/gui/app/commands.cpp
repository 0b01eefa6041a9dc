// Object commands and the undo history: adding, deleting, copying, pasting, layering and
// restyling the annotation records. Each command changes only the records and the selection,
// then rebuilds the view; the rebuild draws the objects and the selection display.

#include <algorithm>
#include <exception>
#include <filesystem>

#include "gui/app/editor.h"
#include "gui/app/focus_guard.h"
#include "model/constants.h"
#include "model/object_commands.h"
#include "pdf/image_file.h"
#include "platform/utf8_path.h"

namespace {

using Selection = quorel::EditingModel::Selection;

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// ---- Undo history

void PDFEditorV10::_save_undo_state() {
  editing.save_undo_state();
}

void PDFEditorV10::_edit(const quorel::EditingModel::Change& change) {
  editing.edit(change);
  update_view();
}

tk::Flow PDFEditorV10::undo(const tk::Event&) {
  if (app::text_field_has_focus(interp) || !editing.undo()) return tk::Flow::proceed;
  update_view();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::redo(const tk::Event&) {
  if (app::text_field_has_focus(interp) || !editing.redo()) return tk::Flow::proceed;
  update_view();
  return tk::Flow::stop;
}

// ---- Adding

int PDFEditorV10::_target_page() const {
  return quorel::target_page_index(target_page_var(), session.total_pages);
}

void PDFEditorV10::_add_object(quorel::Annotation record) {
  const int page = record.page;
  editing.add(std::move(record));
  update_view();
  _bring_page_into_view(page);
}

void PDFEditorV10::add_text_object() {
  if (!session.doc) return;
  if (is_text_mode()) toggle_text_selection();
  _add_object(quorel::create_text_annotation(_target_page()));
}

void PDFEditorV10::add_shape_object(const std::string& kind) {
  if (!session.doc) return;
  if (is_text_mode()) toggle_text_selection();
  _add_object(quorel::create_shape_annotation(_target_page(), kind));
}

void PDFEditorV10::add_censure_object() {
  if (!session.doc) return;
  if (is_text_mode()) toggle_text_selection();
  _add_object(quorel::create_censure_annotation(_target_page()));
}

void PDFEditorV10::add_image_object() {
  if (!session.doc) return;
  if (is_text_mode()) toggle_text_selection();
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
    editing.add(std::move(record));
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
  if (editing.selection().empty()) return;
  _edit([](quorel::AnnotationStore& records, Selection& selected) {
    records.erase_if([&](const quorel::Annotation& a) { return contains(selected, a.id); });
    selected.clear();
  });
}

tk::Flow PDFEditorV10::on_key_delete(const tk::Event&) {
  // Never consumed: a focused field still gets its Delete.
  if (editing.selection().empty() || app::text_field_has_focus(interp)) return tk::Flow::proceed;
  delete_selected_object();
  return tk::Flow::proceed;
}

// ---- Object clipboard

tk::Flow PDFEditorV10::copy_annotations(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  editing.copy_selection();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::paste_annotations(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (!session.doc) return tk::Flow::proceed;
  const int page = _target_page();
  if (!editing.paste(page)) return tk::Flow::proceed;
  update_view();
  _bring_page_into_view(page);
  return tk::Flow::stop;
}

// ---- Keyboard selection and nudging

tk::Flow PDFEditorV10::clear_selection(const tk::Event&) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (editing.selection().empty()) return tk::Flow::proceed;
  editing.select({});
  update_selection_box();
  update_ui_state();
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::nudge_selection(double dx, double dy) {
  if (app::text_field_has_focus(interp)) return tk::Flow::proceed;
  if (!session.doc || editing.selection().empty()) return tk::Flow::proceed;
  // A gesture under way owns the records until its release.
  if (gestures->under_way()) return tk::Flow::stop;
  _edit([&](quorel::AnnotationStore& records, Selection& selected) {
    for (quorel::Annotation& a : records) {
      if (contains(selected, a.id)) {
        a.x += dx;
        a.y += dy;
      }
    }
  });
  // Moved objects scrolled out of view come back to be seen moving.
  _reveal_selection(true);
  return tk::Flow::stop;
}

// ---- Layer order

void PDFEditorV10::bring_to_front() {
  if (editing.selection().empty()) return;
  _edit([](quorel::AnnotationStore& records, Selection& selected) {
    records = quorel::layered(records, selected, true);
  });
}

void PDFEditorV10::send_to_back() {
  if (editing.selection().empty()) return;
  _edit([](quorel::AnnotationStore& records, Selection& selected) {
    records = quorel::layered(records, selected, false);
  });
}

// ---- Properties

void PDFEditorV10::change_color() {
  // A censure box is saved black whatever its colour: it keeps its own.
  auto recoloured = [&](const quorel::Annotation& a) {
    return !a.is_redaction && editing.is_selected(a.id);
  };
  const quorel::AnnotationStore& records = editing.annotations();
  if (std::none_of(records.begin(), records.end(), recoloured)) return;
  // The snapshot comes before the dialog: a cancelled dialog leaves an undo step of an
  // unchanged list.
  std::optional<std::string> chosen;
  editing.edit([&](quorel::AnnotationStore& records, Selection&) {
    chosen = dialogs.choose_color("", text("choose_color", "Choisir une couleur"));
    if (!chosen) return;
    for (quorel::Annotation& a : records)
      if (recoloured(a)) a.color = *chosen;
  });
  if (chosen) update_view();
}

void PDFEditorV10::change_font_family(const std::string& name) {
  if (editing.selection().empty()) return;
  const std::string key(quorel::font_key_for_display_name(name));
  _edit([&](quorel::AnnotationStore& records, Selection& selected) {
    for (quorel::Annotation& a : records)
      if (a.type == "text" && contains(selected, a.id)) a.font = key;
  });
}

void PDFEditorV10::change_font_size(int step) {
  if (editing.selection().empty()) return;
  _edit([&](quorel::AnnotationStore& records, Selection& selected) {
    for (quorel::Annotation& a : records) {
      if (a.type == "text" && contains(selected, a.id)) {
        a.fontsize = std::max(quorel::MIN_FONT_SIZE, a.fontsize + step);
        break;  // the first selected text in list order only
      }
    }
  });
}

void PDFEditorV10::change_thickness(int step) {
  if (editing.selection().empty()) return;
  _edit([&](quorel::AnnotationStore& records, Selection& selected) {
    for (quorel::Annotation& a : records)
      if (a.type == "shape" && contains(selected, a.id))
        a.thickness = std::max(quorel::MIN_THICKNESS, a.thickness + step);
  });
}

void PDFEditorV10::toggle_filled() {
  if (editing.selection().empty()) return;
  _edit([](quorel::AnnotationStore& records, Selection& selected) {
    for (quorel::Annotation& a : records)
      if (quorel::takes_fill(a) && contains(selected, a.id)) a.filled = !a.filled;
  });
}
