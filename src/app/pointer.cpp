// Pointer gestures on the page view: a press selects (Shift adds or removes), a drag moves the
// selection, drags on the handles resize or rotate one object, and a double-click on a text
// opens a field for its text. Records change in points; the view is rebuilt, never patched.

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/editor.h"
#include "core/canvas_geometry.h"
#include "core/constants.h"
#include "core/gestures.h"

namespace {

bool has_tag(const std::vector<std::string>& tags, const char* tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::vector<int> items_in(const tk::Canvas& c, const quorel::Box& b) {
  return c.find_overlapping(b.x1, b.y1, b.x2, b.y2);
}

// The box, in canvas pixels, around every item tagged annot_ plus the id, so an object drawn with
// several items is measured whole. Empty when no item carries the tag, for instance when the
// object is not drawn.
std::optional<quorel::Box> object_box(const tk::Canvas& c, const std::string& id) {
  std::optional<tk::BBox> b = c.bbox("annot_" + id);
  if (!b) return std::nullopt;
  return quorel::Box{b->x1, b->y1, b->x2, b->y2};
}

// An empty string counts as blank too, since all_of holds on an empty range. The characters are
// taken as unsigned because isspace is undefined for negative values, which UTF-8 bytes above 0x7F
// can give as plain char.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char ch) { return std::isspace(ch) != 0; });
}

}  // namespace

// Events carry window coordinates; canvasx and canvasy add the scroll offset. Without them hits
// would land beside the pointer as soon as the view is scrolled.
quorel::Point PDFEditorV10::_canvas_point(const tk::Event& event) const {
  tk::Canvas c = canvas.ops();
  return {c.canvasx(event.x), c.canvasy(event.y)};
}

std::optional<PDFEditorV10::ObjectHit> PDFEditorV10::_find_object_at(double cx, double cy) const {
  tk::Canvas c = canvas.ops();
  std::vector<int> found = items_in(c, quorel::hit_square(cx, cy, quorel::HIT_HALF_SIZE));
  // Tk lists overlapping items from the bottom of the stacking order up, so walking backwards
  // meets the topmost first. Items without the movable tag are passed over; a movable one without
  // an object id ends the search with no hit.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    std::vector<std::string> tags = c.gettags(tk::Canvas::id(*it));
    if (!has_tag(tags, "movable")) continue;
    std::optional<std::string> id = quorel::tag_suffix(tags, "annot_");
    if (!id) return std::nullopt;
    return ObjectHit{*it, *id};
  }
  return std::nullopt;
}

// ---- Press

void PDFEditorV10::on_mouse_down(const tk::Event& event) {
  if (censor->on()) {
    censor->press(event);
    return;
  }
  const quorel::Point p = _canvas_point(event);
  // Handles before objects: the selection display lies on top of every object, except where
  // a small object or a triangle's apex would be covered by its own handles.
  if (!_press_goes_to_body(p) && _press_on_handles(p)) return;
  _press_on_object(p, event.state);
}

bool PDFEditorV10::_press_goes_to_body(const quorel::Point& p) const {
  const auto& selected = editing.selection();
  if (selected.size() != 1) return false;
  const quorel::Annotation* rec = _find_annotation(selected[0]);
  std::optional<quorel::Box> box = object_box(canvas.ops(), selected[0]);
  if (!rec || !box) return false;
  return quorel::press_goes_to_body(*box, p, rec->type == "shape" ? rec->shape : "");
}

// Returns true once a rotation or resize has begun. The rotation handle is looked for first and so
// wins where the two search squares meet; a break in that loop still lets the resize handles be
// tried.
bool PDFEditorV10::_press_on_handles(const quorel::Point& p) {
  tk::Canvas c = canvas.ops();
  const auto& selected = editing.selection();
  for (int item : items_in(c, quorel::hit_square(p.x, p.y, quorel::HIT_HALF_SIZE))) {
    if (!has_tag(c.gettags(tk::Canvas::id(item)), "rotation_handle")) continue;
    if (selected.size() != 1) break;
    const quorel::Annotation* rec = _find_annotation(selected[0]);
    std::optional<quorel::Box> box = object_box(c, selected[0]);
    if (!rec || !quorel::takes_rotation(*rec) || !box) break;
    // The angle at the press, the rotation the record had then and its id are kept for the whole
    // gesture; on_mouse_drag works out each new rotation from them, not from the previous motion.
    const double start_rotation = rec->rotation;
    editing.begin_gesture();
    state.rotation_data = {.active = true,
                           .annot_id = selected[0],
                           .start_angle = quorel::pointer_angle(quorel::box_centre(*box), p),
                           .start_rotation = start_rotation};
    return true;
  }

  for (int item : items_in(c, quorel::hit_square(p.x, p.y, quorel::RESIZE_HIT_HALF_SIZE))) {
    std::vector<std::string> tags = c.gettags(tk::Canvas::id(item));
    if (!has_tag(tags, "resize_handle")) continue;
    std::optional<std::string> handle = quorel::tag_suffix(tags, "handle_");
    if (!handle || selected.size() != 1) break;
    const quorel::Annotation* rec = _find_annotation(selected[0]);
    if (!rec) break;
    // The pointer's start is in canvas pixels and the record's box in the record's own units;
    // on_mouse_drag converts the displacement with the zoom before combining the two.
    const quorel::ResizeOrigin o = quorel::resize_origin(*rec);
    editing.begin_gesture();
    state.resize_data = {.active = true,
                         .handle = *handle,
                         .annot_id = selected[0],
                         .start_x = p.x,
                         .start_y = p.y,
                         .orig_x = o.x,
                         .orig_y = o.y,
                         .orig_w = o.w,
                         .orig_h = o.h};
    return true;
  }
  return false;
}

void PDFEditorV10::_press_on_object(const quorel::Point& p, unsigned modifiers) {
  std::optional<ObjectHit> hit = _find_object_at(p.x, p.y);
  // A press on nothing clears the selection, even with Shift held, and begins no gesture.
  if (!hit) {
    editing.select({});
    update_selection_box();
    update_ui_state();
    return;
  }
  // Without Shift the selection shrinks to the object hit, even if it was one of several selected.
  // With Shift it is toggled, and the drag that may follow moves whatever is selected afterwards,
  // so an object just removed stays where it is.
  if (modifiers & tk::kShift) {
    editing.toggle_selected(hit->annot_id);
  } else {
    editing.select({hit->annot_id});
  }
  const auto& selected = editing.selection();
  editing.begin_gesture();
  DragData& d = state.drag_data;
  d.item = hit->item;
  d.annot_id = hit->annot_id;
  d.x = p.x;
  d.y = p.y;
  d.has_moved = false;
  d.start_positions.clear();
  // Start positions are taken once, at the press. A selected id without a record gets no entry and
  // is left out of the move.
  for (const std::string& id : selected) {
    if (const quorel::Annotation* rec = _find_annotation(id))
      d.start_positions[id] = {rec->x, rec->y};
  }
  update_selection_box();
  update_ui_state();
}

// ---- Motion

void PDFEditorV10::on_mouse_drag(const tk::Event& event) {
  if (censor->on()) {
    censor->select_word_under_cursor(event);
    return;
  }
  const quorel::Point p = _canvas_point(event);

  // The records change through the store's `update`: found by id, and its indexes stay valid
  // (a motion moves a record on its page), so the rebuild that follows walks no list.
  if (RotationData& r = state.rotation_data; r.active) {
    // The record is looked up again at each motion; if it or its drawing is gone, nothing changes.
    // The return below still ends the motion, so an active rotation never turns into a resize or a
    // move.
    const quorel::Annotation* rec = r.annot_id ? _find_annotation(*r.annot_id) : nullptr;
    std::optional<quorel::Box> box =
        r.annot_id ? object_box(canvas.ops(), *r.annot_id) : std::nullopt;
    if (rec && box) {
      const double angle = quorel::pointer_angle(quorel::box_centre(*box), p);
      editing.update_live(*r.annot_id, [&](quorel::Annotation& a) {
        a.rotation = quorel::rotated_angle(r.start_rotation, r.start_angle, angle);
      });
      update_view();
    }
    return;
  }

  if (ResizeData& r = state.resize_data; r.active) {
    const quorel::Annotation* rec = r.annot_id ? _find_annotation(*r.annot_id) : nullptr;
    // Only shapes and images change size; for another type the motion is consumed without effect.
    if (rec && (rec->type == "shape" || rec->type == "image")) {
      const quorel::Point d =
          quorel::pointer_displacement(r.start_x, r.start_y, p.x, p.y, state.zoom_level);
      const quorel::ResizeOrigin origin{r.orig_x, r.orig_y, r.orig_w, r.orig_h};
      editing.update_live(*r.annot_id, [&](quorel::Annotation& a) {
        quorel::apply_resize(a, quorel::resized_box(r.handle.value_or(""), origin, d.x, d.y));
      });
      update_view();
    }
    return;
  }

  DragData& d = state.drag_data;
  // No object is held: the press hit nothing, or the button was already released.
  if (!d.item || !d.annot_id) return;
  d.has_moved = true;
  const quorel::Point delta = quorel::pointer_displacement(d.x, d.y, p.x, p.y, state.zoom_level);
  // Each position is the start plus the whole displacement since the press, so nothing
  // accumulates: from x = 100, displacements of 5 and then 8 give 105 and then 108, not 113.
  for (const auto& [id, start] : d.start_positions) {
    editing.update_live(id, [&](quorel::Annotation& a) {
      a.x = start.x + delta.x;
      a.y = start.y + delta.y;
    });
  }
  update_view();
}

// ---- Release

void PDFEditorV10::on_mouse_up(const tk::Event&) {
  if (censor->on() && censor->release()) return;
  // Comes before the branches, so a rotation, a resize and a move all end their gesture here.
  editing.end_gesture();
  if (RotationData& r = state.rotation_data; r.active) {
    r.active = false;
    r.annot_id.reset();
    update_selection_box();
    return;
  }
  if (ResizeData& r = state.resize_data; r.active) {
    r.active = false;
    r.handle.reset();
    r.annot_id.reset();
    update_view();
    return;
  }
  DragData& d = state.drag_data;
  // Clearing the item and id is what stops on_mouse_drag. The start positions remain until the
  // next press on an object, so otherwise a drag begun on empty space would move the last objects
  // again.
  d.item.reset();
  d.annot_id.reset();
  d.x = 0;
  d.y = 0;
  d.has_moved = false;
  update_selection_box();
}

// ---- In-place text editing

void PDFEditorV10::on_double_click(const tk::Event& event) {
  const quorel::Point p = _canvas_point(event);
  std::optional<ObjectHit> hit = _find_object_at(p.x, p.y);
  if (!hit || editing.selection().size() != 1) return;
  const quorel::Annotation* rec = _find_annotation(hit->annot_id);
  if (!rec || rec->type != "text") return;
  tk::Canvas c = canvas.ops();
  // The text item's own coordinates are used as its top left corner when the field is placed. An
  // item that no longer exists gives none.
  const std::vector<double> anchor = c.coords(tk::Canvas::id(hit->item));
  if (anchor.size() < 2) return;

  _close_edit_field();  // at most one field
  // Tk reads a negative font size as pixels and a positive one as points, so the field follows the
  // zoomed text size whatever the screen's resolution.
  const ui::Font font{.family = "Arial",
                      .size = -quorel::tk_font_pixel_size(rec->fontsize, state.zoom_level)};
  ui::EntryOptions options{.text = rec->text,
                           .font = font,
                           .fg_color = "#2B2B2B",
                           .text_color = rec->color,
                           .insert_color = "white",
                           .select_color = "#0078D7"};
  try {
    _edit_field = ui::Entry(canvas, options);
  } catch (const tk::Error&) {
    // A colour Tk does not know: the field still opens, in its default text colour.
    options.text_color.clear();
    _edit_field = ui::Entry(canvas, options);
  }
  _edit_field_annot = hit->annot_id;
  _edit_field.bind("<Return>", [this](const tk::Event&) {
    _confirm_edit_field();
    return tk::Flow::stop;
  });
  _edit_field.bind("<Escape>", [this](const tk::Event&) {
    _close_edit_field();
    return tk::Flow::stop;
  });
  // The field's text on the object's baseline: Tk centres an entry's line in its height.
  const double baseline =
      anchor[1] + _font_metrics(_tk_font(quorel::text_font(*rec, state.zoom_level))).ascent;
  const FontMetrics field = _font_metrics(_edit_field.cget("-font"));
  // The requested height is used because Tk reports a height of 1 for a window not yet shown.
  const int height = tk::to_int(interp.call({"winfo", "reqheight", _edit_field.path()}));
  // With height 30, ascent 15 and descent 5, the 20 pixel line starts at 5 and its baseline is at
  // (30 + 15 - 5) / 2 = 20. The window's top goes that far above the object's baseline.
  const int field_baseline = (height + field.ascent - field.descent) / 2;
  c.create_window(anchor[0], baseline - field_baseline, _edit_field.geometry_path(),
                  {"-anchor", "nw", "-tags", "edit_window"});
  _edit_field.select_all();
  _edit_field.focus(true);
}

void PDFEditorV10::_confirm_edit_field() {
  // Text and id are copied first, since closing destroys the entry and clears the id.
  const std::string typed = _edit_field.get();
  const std::string id = _edit_field_annot;
  _close_edit_field();
  // A blank text leaves the record as it was, as does a record that has gone meanwhile. Other text
  // is stored exactly as typed, outer spaces included.
  if (!blank(typed) && _find_annotation(id)) {
    editing.edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
      records.update(id, [&](quorel::Annotation& a) { a.text = typed; });
    });
  }
  update_view();
}

// Drops whatever was typed; only _confirm_edit_field() writes to the record. Does nothing when no
// field is open, so update_view() can call it at every rebuild.
void PDFEditorV10::_close_edit_field() noexcept {
  if (!_edit_field) return;
  interp.try_call({canvas.path(), "delete", "edit_window"});
  // Tk hands the focus back to the main window, where the keyboard commands are bound.
  _edit_field.destroy();
  _edit_field_annot.clear();
}
