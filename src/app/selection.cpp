// The selection display and the property panels: dashed frames and handles on the canvas, the
// floating toolbar over a single selected object, and the sidebar controls' states and values.
// Pure views of the editor state: they read the selection and the records, change neither.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/editor.h"
#include "app/panel_text.h"
#include "core/canvas_geometry.h"
#include "core/constants.h"
#include "core/page_layout.h"
#include "core/theme.h"

namespace {

using app::enable;
using app::font_display_name;
using app::number_text;
using ui::State;

}  // namespace

const quorel::Annotation* PDFEditorV10::_find_annotation(const std::string& id) const {
  return editing.annotations().find(id);
}

// The box spans the canvas items tagged `annot_` plus the id, so id 7 is looked up as annot_7.
// Callers skip an object without a box.
std::optional<tk::BBox> PDFEditorV10::_object_box(const std::string& id) const {
  return canvas.ops().bbox("annot_" + id);
}

// ---- Selection display

void PDFEditorV10::_reveal_selection(bool always) {
  const std::vector<std::string>& selected = editing.selection();
  // With `always` false an unchanged selection stops here, so redrawing the frames does not pull
  // the view back to an object the user has scrolled away from.
  if (!always && selected == _revealed_selection) return;
  // Set first: bringing a page in places pages, which draws the selection box again.
  _revealed_selection = selected;
  // An emptied selection has already been recorded above, so selecting the same object again later
  // counts as a change and reveals it.
  if (selected.empty() || !page_view || !state.doc) return;
  const std::vector<int> shown = page_view->pages_in_view();
  std::optional<int> first;
  for (const std::string& id : selected) {
    const quorel::Annotation* record = _find_annotation(id);
    if (!record) continue;
    // One selected object on a page in view is enough to leave the view alone. With pages 3 and 4
    // in view and objects on 7 then 4, the loop notes 7 and returns at 4; with objects on 7 then 9
    // it brings in 7.
    if (std::find(shown.begin(), shown.end(), record->page) != shown.end()) return;
    if (!first) first = record->page;
  }
  if (first) _bring_page_into_view(*first);
}

void PDFEditorV10::update_selection_box() {
  _reveal_selection();
  tk::Canvas c = canvas.ops();
  // Frames and handles are removed by tag and rebuilt from the current boxes, so repeated calls
  // leave no doubles.
  for (const char* tag : {"selection", "resize_handle", "rotation_handle"}) c.remove(tag);
  const std::string accent = quorel::color("accent");
  const bool single = editing.selection().size() == 1;
  for (const std::string& id : editing.selection()) {
    const quorel::Annotation* record = _find_annotation(id);
    std::optional<tk::BBox> found = _object_box(id);
    if (!found) continue;
    const quorel::Rect& box = *found;
    c.create_rectangle(box.x0, box.y0, box.x1, box.y1,
                       {"-outline", accent, "-width", 1, "-dash", tk::list({4, 4}), "-fill", "",
                        "-tags", tk::list({"selection"})});
    // Handles need exactly one selected object, a shape or an image; otherwise the dashed frame
    // stands alone. An id that has a box but no record also gets just the frame.
    if (!record || !single || (record->type != "shape" && record->type != "image")) continue;
    for (const quorel::ResizeHandle& h : quorel::resize_handles(box)) {
      c.create_rectangle(h.square.x0, h.square.y0, h.square.x1, h.square.y1,
                         {"-fill", "white", "-outline", accent, "-width", 1, "-tags",
                          tk::list({"resize_handle", "handle_" + std::string(h.name)})});
    }
    if (quorel::takes_rotation(*record)) {
      const quorel::Rect o = quorel::rotation_handle_oval(box);
      c.create_oval(o.x0, o.y0, o.x1, o.y1,
                    {"-fill", "white", "-outline", accent, "-width", 1, "-tags",
                     tk::list({"rotation_handle"})});
    }
  }
  update_floating_toolbar();
}

// ---- Floating toolbar

void PDFEditorV10::update_floating_toolbar() {
  // Hidden first, so that each early return below leaves no toolbar behind from the previous
  // selection.
  floating_toolbar.place_forget();
  if (gestures->hides_toolbar()) return;
  if (editing.annotations().empty() || editing.selection().size() != 1) return;
  const quorel::Annotation* record = _find_annotation(editing.selection().front());
  if (!record) return;
  std::optional<tk::BBox> found = _object_box(record->id);
  if (!found) return;
  const quorel::Rect& box = *found;

  // Filled before it is measured, so that its size is that of the controls it will show.
  const bool is_text = record->type == "text";
  const bool is_image = record->type == "image";
  if (!quorel::takes_color(*record)) {
    float_btn_color.set_state(State::disabled);
    float_btn_color.set_fg_color("transparent");
  } else {
    float_btn_color.set_state(State::normal);
    float_btn_color.set_fg_color(record->color);
  }
  if (is_text) {
    float_shape_frame.pack_forget();
    // Swapping the text and shape frames unpacks one and packs the other; without `-before` the
    // new one would land after the colour button.
    float_text_frame.pack(
        {"-side", "left", "-padx", 3, "-before", float_btn_color.geometry_path()});
    float_combo_font.set_state(State::readonly);
    float_combo_font.set(font_display_name(*record));
    enable({&float_btn_size_minus, &float_btn_size_plus}, true);
    float_lbl_size.set_text(number_text(record->fontsize));
  } else {
    float_text_frame.pack_forget();
    float_shape_frame.pack(
        {"-side", "left", "-padx", 3, "-before", float_btn_color.geometry_path()});
    enable({&float_btn_thick_minus, &float_btn_thick_plus}, !is_image);
    if (is_image) {
      float_lbl_thick.set_text("🖼");
      float_chk_filled.set_state(State::disabled);  // its tick stays as it was
    } else {
      float_lbl_thick.set_text(number_text(record->thickness));
      float_chk_filled.set_state(State::normal);
      if (record->filled) {
        float_chk_filled.select();
      } else {
        float_chk_filled.deselect();
      }
    }
  }

  tk::Canvas c = canvas.ops();
  // The object's box is in canvas coordinates, which scrolling does not change. These are the
  // canvas coordinates of the view's top left corner: scrolled down 300 pixels, sy is 300, and a
  // box at y 450 shows at 150.
  const double sx = c.canvasx(0), sy = c.canvasy(0);
  // Tk works out requested sizes when idle; without this call the sizes read below could still be
  // those of the controls shown before.
  interp.update_idletasks();
  // Shapes show the rotation handle just above their box; the toolbar goes above it.
  const quorel::Point p = quorel::floating_toolbar_position(
      box, sx, sy, floating_toolbar.req_width(), floating_toolbar.req_height(), canvas.width(),
      canvas.height(), quorel::takes_rotation(*record));
  floating_toolbar.place({"-x", static_cast<int>(p.x), "-y", static_cast<int>(p.y)});
  floating_toolbar.lift();
}

// ---- Sidebar states

void PDFEditorV10::update_ui_state() {
  const std::vector<std::string>& selected = editing.selection();
  // The record goes along for a single selection; with none or several the sidebar gets the count
  // and a null pointer.
  edit_sidebar->update_state(state.doc.has_value(), selected.size(),
                             selected.size() == 1 ? _find_annotation(selected[0]) : nullptr,
                             state.zoom_level);
}
