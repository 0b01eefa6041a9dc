// The selection display and the property panels: dashed frames and handles on the canvas, the
// floating toolbar over a single selected object, and the sidebar controls' states and values.
// Pure views of the editor state: they read the selection and the records, change neither.

#include <algorithm>

#include "gui/app/editor.h"
#include "model/canvas_geometry.h"
#include "model/constants.h"
#include "model/page_layout.h"
#include "model/theme.h"

const quorel::Annotation* PDFEditorV10::_find_annotation(const std::string& id) const {
  return editing.annotations().find(id);
}

std::optional<tk::BBox> PDFEditorV10::_object_box(const std::string& id) const {
  return canvas.ops().bbox("annot_" + id);
}

// ---- Selection display

void PDFEditorV10::_reveal_selection(bool always) {
  const std::vector<std::string>& selected = editing.selection();
  if (!always && selected == _revealed_selection) return;
  // Set first: bringing a page in places pages, which draws the selection box again.
  _revealed_selection = selected;
  if (selected.empty() || !page_view || !session.doc) return;
  const std::vector<int> shown = page_view->pages_in_view();
  std::optional<int> first;
  for (const std::string& id : selected) {
    const quorel::Annotation* record = _find_annotation(id);
    if (!record) continue;
    if (std::find(shown.begin(), shown.end(), record->page) != shown.end()) return;
    if (!first) first = record->page;
  }
  if (first) _bring_page_into_view(*first);
}

void PDFEditorV10::update_selection_box() {
  _reveal_selection();
  tk::Canvas c = canvas.ops();
  for (const char* tag : {"selection", "resize_handle", "rotation_handle"}) c.remove(tag);
  const std::string accent = quorel::color("accent");
  const bool single = editing.selection().size() == 1;
  for (const std::string& id : editing.selection()) {
    const quorel::Annotation* record = _find_annotation(id);
    std::optional<tk::BBox> found = _object_box(id);
    if (!found) continue;
    const quorel::Rect& box = *found;
    c.create_rectangle(
        box.x0, box.y0, box.x1, box.y1,
        {"-outline", accent, "-width", ui::px(1), "-dash", tk::list({ui::px(4), ui::px(4)}),
         "-fill", "", "-tags", tk::list({"selection"})});
    if (!record || !single || (record->type != "shape" && record->type != "image")) continue;
    for (const quorel::ResizeHandle& h : quorel::resize_handles(box, ui::scale())) {
      c.create_rectangle(h.square.x0, h.square.y0, h.square.x1, h.square.y1,
                         {"-fill", "white", "-outline", accent, "-width", ui::px(1), "-tags",
                          tk::list({"resize_handle", "handle_" + std::string(h.name)})});
    }
    if (quorel::takes_rotation(*record)) {
      const quorel::Rect o = quorel::rotation_handle_oval(box, ui::scale());
      c.create_oval(o.x0, o.y0, o.x1, o.y1,
                    {"-fill", "white", "-outline", accent, "-width", ui::px(1), "-tags",
                     tk::list({"rotation_handle"})});
    }
  }
  update_floating_toolbar();
}

// ---- Floating toolbar

void PDFEditorV10::update_floating_toolbar() {
  edit_sidebar->hide_floating_toolbar();
  if (gestures->hides_toolbar()) return;
  if (editing.annotations().empty() || editing.selection().size() != 1) return;
  const quorel::Annotation* record = _find_annotation(editing.selection().front());
  if (!record) return;
  std::optional<tk::BBox> found = _object_box(record->id);
  if (!found) return;
  tk::Canvas c = canvas.ops();
  // The toolbar keeps off the other objects of the page where it can.
  std::vector<quorel::Rect> others;
  for (const quorel::Annotation& a : editing.annotations())
    if (a.page == record->page && a.id != record->id)
      if (std::optional<tk::BBox> b = _object_box(a.id)) others.push_back(*b);
  edit_sidebar->show_floating_toolbar(*record, *found, {c.canvasx(0), c.canvasy(0)}, canvas.width(),
                                      canvas.height(), others);
}

// ---- Sidebar states

void PDFEditorV10::update_ui_state() {
  const std::vector<std::string>& selected = editing.selection();
  edit_sidebar->update_state(session.doc.has_value(), selected.size(),
                             selected.size() == 1 ? _find_annotation(selected[0]) : nullptr,
                             state.zoom_level);
}
