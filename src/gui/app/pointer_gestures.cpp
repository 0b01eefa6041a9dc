// Pointer gestures on the page view: a press selects (Shift adds or removes), a drag moves the
// selection, drags on the handles resize or rotate one object, and a double-click on a text
// opens a field for its text. Records change in points; the view is rebuilt, never patched.

#include "gui/app/pointer_gestures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>
#include <utility>

#include "model/canvas_geometry.h"
#include "model/constants.h"
#include "model/gestures.h"

namespace {

bool has_tag(const std::vector<std::string>& tags, const char* tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::vector<int> items_in(const tk::Canvas& c, const quorel::Rect& b) {
  return c.find_overlapping(b.x0, b.y0, b.x1, b.y1);
}

std::optional<quorel::Rect> object_box(const tk::Canvas& c, const std::string& id) {
  return c.bbox("annot_" + id);
}

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char ch) { return std::isspace(ch) != 0; });
}

}  // namespace

namespace app {

quorel::Point PointerGestures::canvas_point(const tk::Event& event) const {
  const tk::Canvas c = canvas_.ops();
  return {c.canvasx(event.x), c.canvasy(event.y)};
}

std::optional<PointerGestures::ObjectHit> PointerGestures::find_object_at(double cx,
                                                                          double cy) const {
  tk::Canvas c = canvas_.ops();
  std::vector<int> found =
      items_in(c, quorel::hit_square(cx, cy, quorel::HIT_HALF_SIZE * ui::scale()));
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

void PointerGestures::press(const tk::Event& event) {
  if (censor_.on()) {
    censor_.press(event);
    return;
  }
  const quorel::Point p = canvas_point(event);
  // Handles before objects: the selection display lies on top of every object, except where
  // a small object or a triangle's apex would be covered by its own handles.
  if (!press_goes_to_body(p) && press_on_handles(p)) return;
  press_on_object(p, event.state);
}

bool PointerGestures::press_goes_to_body(const quorel::Point& p) const {
  const auto& selected = session_.editing.selection();
  if (selected.size() != 1) return false;
  const quorel::Annotation* rec = hooks_.find_record(selected[0]);
  std::optional<quorel::Rect> box = object_box(canvas_.ops(), selected[0]);
  if (!rec || !box) return false;
  return quorel::press_goes_to_body(*box, p, rec->type == "shape" ? rec->shape : "", ui::scale());
}

bool PointerGestures::press_on_handles(const quorel::Point& p) {
  tk::Canvas c = canvas_.ops();
  const auto& selected = session_.editing.selection();
  for (int item : items_in(c, quorel::hit_square(p.x, p.y, quorel::HIT_HALF_SIZE * ui::scale()))) {
    if (!has_tag(c.gettags(tk::Canvas::id(item)), "rotation_handle")) continue;
    if (selected.size() != 1) break;
    const quorel::Annotation* rec = hooks_.find_record(selected[0]);
    std::optional<quorel::Rect> box = object_box(c, selected[0]);
    if (!rec || !quorel::takes_rotation(*rec) || !box) break;
    const double start_rotation = rec->rotation;
    session_.editing.begin_gesture();
    rotation_ = {.active = true,
                 .annot_id = selected[0],
                 .start_angle = quorel::pointer_angle(quorel::box_centre(*box), p),
                 .start_rotation = start_rotation};
    return true;
  }

  // On a small box the corner handles overlap the side ones: of the handles under the pointer
  // a corner wins, so that dragging a corner resizes both ways; else the nearest handle.
  std::optional<std::string> handle;
  std::tuple<bool, bool, double> best{};
  for (int item :
       items_in(c, quorel::hit_square(p.x, p.y, quorel::RESIZE_HIT_HALF_SIZE * ui::scale()))) {
    std::vector<std::string> tags = c.gettags(tk::Canvas::id(item));
    if (!has_tag(tags, "resize_handle")) continue;
    std::optional<std::string> name = quorel::tag_suffix(tags, "handle_");
    const std::vector<double> sq = c.coords(tk::Canvas::id(item));
    if (!name || sq.size() < 4) continue;
    const bool under = p.x >= sq[0] && p.x <= sq[2] && p.y >= sq[1] && p.y <= sq[3];
    const double dx = (sq[0] + sq[2]) / 2 - p.x, dy = (sq[1] + sq[3]) / 2 - p.y;
    const std::tuple<bool, bool, double> rank{!under, name->size() != 2, dx * dx + dy * dy};
    if (!handle || rank < best) {
      handle = std::move(name);
      best = rank;
    }
  }
  {
    if (!handle || selected.size() != 1) return false;
    const quorel::Annotation* rec = hooks_.find_record(selected[0]);
    if (!rec) return false;
    const quorel::ResizeOrigin o = quorel::resize_origin(*rec);
    session_.editing.begin_gesture();
    resize_ = {.active = true,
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
}

void PointerGestures::press_on_object(const quorel::Point& p, unsigned modifiers) {
  std::optional<ObjectHit> hit = find_object_at(p.x, p.y);
  if (!hit) {
    session_.editing.select({});
    hooks_.selection_changed();
    hooks_.state_changed();
    return;
  }
  if (modifiers & tk::kShift) {
    session_.editing.toggle_selected(hit->annot_id);
  } else {
    session_.editing.select({hit->annot_id});
  }
  const auto& selected = session_.editing.selection();
  session_.editing.begin_gesture();
  DragData& d = drag_;
  d.item = hit->item;
  d.annot_id = hit->annot_id;
  d.x = p.x;
  d.y = p.y;
  d.has_moved = false;
  d.start_positions.clear();
  for (const std::string& id : selected) {
    if (const quorel::Annotation* rec = hooks_.find_record(id))
      d.start_positions[id] = {rec->x, rec->y};
  }
  hooks_.selection_changed();
  hooks_.state_changed();
}

// ---- Motion

void PointerGestures::motion(const tk::Event& event) {
  if (censor_.on()) {
    censor_.select_word_under_cursor(event);
    return;
  }
  const quorel::Point p = canvas_point(event);

  // The records change through the store's `update`: found by id, and its indexes stay valid
  // (a motion moves a record on its page), so the rebuild that follows walks no list.
  if (RotationData& r = rotation_; r.active) {
    const quorel::Annotation* rec = r.annot_id ? hooks_.find_record(*r.annot_id) : nullptr;
    std::optional<quorel::Rect> box =
        r.annot_id ? object_box(canvas_.ops(), *r.annot_id) : std::nullopt;
    if (rec && box) {
      const double angle = quorel::pointer_angle(quorel::box_centre(*box), p);
      session_.editing.update_live(*r.annot_id, [&](quorel::Annotation& a) {
        a.rotation = quorel::rotated_angle(r.start_rotation, r.start_angle, angle);
      });
      hooks_.rebuild();
    }
    return;
  }

  if (ResizeData& r = resize_; r.active) {
    const quorel::Annotation* rec = r.annot_id ? hooks_.find_record(*r.annot_id) : nullptr;
    if (rec && (rec->type == "shape" || rec->type == "image")) {
      const quorel::Point d =
          quorel::pointer_displacement(r.start_x, r.start_y, p.x, p.y, hooks_.zoom());
      const quorel::ResizeOrigin origin{r.orig_x, r.orig_y, r.orig_w, r.orig_h};
      session_.editing.update_live(*r.annot_id, [&](quorel::Annotation& a) {
        quorel::apply_resize(a, quorel::resized_box(r.handle.value_or(""), origin, d.x, d.y));
      });
      hooks_.rebuild();
    }
    return;
  }

  DragData& d = drag_;
  if (!d.item || !d.annot_id) return;
  d.has_moved = true;
  const quorel::Point delta = quorel::pointer_displacement(d.x, d.y, p.x, p.y, hooks_.zoom());
  for (const auto& [id, start] : d.start_positions) {
    session_.editing.update_live(id, [&](quorel::Annotation& a) {
      a.x = start.x + delta.x;
      a.y = start.y + delta.y;
    });
  }
  hooks_.rebuild();
}

// ---- Release

void PointerGestures::release(const tk::Event& event) {
  if (censor_.on() && censor_.release(event)) return;
  session_.editing.end_gesture();
  if (RotationData& r = rotation_; r.active) {
    r.active = false;
    r.annot_id.reset();
    hooks_.selection_changed();
    return;
  }
  if (ResizeData& r = resize_; r.active) {
    r.active = false;
    r.handle.reset();
    r.annot_id.reset();
    hooks_.rebuild();
    return;
  }
  DragData& d = drag_;
  d.item.reset();
  d.annot_id.reset();
  d.x = 0;
  d.y = 0;
  d.has_moved = false;
  hooks_.selection_changed();
}

// ---- In-place text editing

void PointerGestures::double_click(const tk::Event& event) {
  const quorel::Point p = canvas_point(event);
  std::optional<ObjectHit> hit = find_object_at(p.x, p.y);
  if (!hit || session_.editing.selection().size() != 1) return;
  const quorel::Annotation* rec = hooks_.find_record(hit->annot_id);
  if (!rec || rec->type != "text") return;
  tk::Canvas c = canvas_.ops();
  // The text's first run, drawn first: its corner is the text's, whichever run was hit.
  const std::vector<int> drawn = c.find_withtag("annot_" + hit->annot_id);
  const std::vector<double> anchor =
      c.coords(tk::Canvas::id(drawn.empty() ? hit->item : drawn.front()));
  if (anchor.size() < 2) return;

  close_edit_field();  // at most one field
  const double zoom = hooks_.zoom();
  // The text's own screen font, in which its Latin characters have the widths of the file.
  const quorel::TkFontSpec spec = quorel::text_font(*rec, zoom);
  const ui::Font font{.family = hooks_.font_family(rec->font),
                      .size = -spec.size,
                      .bold = spec.style == "bold",
                      .italic = spec.style == "italic",
                      .screen_pixels = true};
  ui::EntryOptions options{.text = rec->text,
                           .font = font,
                           .fg_color = "#2B2B2B",
                           .text_color = rec->color,
                           .insert_color = "white",
                           .select_color = "#0078D7"};
  try {
    field_ = ui::Entry(canvas_, options);
  } catch (const tk::Error&) {
    // A colour Tk does not know: the field still opens, in its default text colour.
    options.text_color.clear();
    field_ = ui::Entry(canvas_, options);
  }
  field_annot_ = hit->annot_id;
  // At least as wide as the text, in the file's widths and in the field's own: Tk sizes an
  // entry in characters of its font, so enough of them to hold both, and one more to type in.
  double wide = hooks_.text_width(*rec, zoom);
  const tk::Arg field_font = field_.cget("-font");
  wide = std::max(wide, tk::to_double(interp_.call({"font", "measure", field_font, rec->text})));
  const double digit =
      std::max(1.0, tk::to_double(interp_.call({"font", "measure", field_font, "0"})));
  field_.configure({"-width", static_cast<int>(std::ceil(wide / digit)) + 1});
  field_.bind("<Return>", [this](const tk::Event&) {
    confirm_edit_field();
    return tk::Flow::stop;
  });
  field_.bind("<Escape>", [this](const tk::Event&) {
    close_edit_field();
    return tk::Flow::stop;
  });
  // The field's text on the object's baseline: Tk centres an entry's line in its height.
  const double baseline =
      anchor[1] + hooks_
                      .font_metrics(c.itemcget(
                          tk::Canvas::id(drawn.empty() ? hit->item : drawn.front()), "-font"))
                      .ascent;
  const FontMetrics field = hooks_.font_metrics(field_.cget("-font"));
  const int height = tk::to_int(interp_.call({"winfo", "reqheight", field_.path()}));
  const int field_baseline = (height + field.ascent - field.descent) / 2;
  c.create_window(anchor[0], baseline - field_baseline, field_.geometry_path(),
                  {"-anchor", "nw", "-tags", "edit_window"});
  field_.select_all();
  field_.focus(true);
}

void PointerGestures::confirm_edit_field() {
  const std::string typed = field_.get();
  const std::string id = field_annot_;
  close_edit_field();
  if (!blank(typed) && hooks_.find_record(id)) {
    session_.editing.edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
      records.update(id, [&](quorel::Annotation& a) { a.text = typed; });
    });
  }
  hooks_.rebuild();
}

void PointerGestures::close_edit_field() noexcept {
  if (!field_) return;
  interp_.try_call({canvas_.path(), "delete", "edit_window"});
  // Tk hands the focus back to the main window, where the keyboard commands are bound.
  field_.destroy();
  field_annot_.clear();
}

}  // namespace app
