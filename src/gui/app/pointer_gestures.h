#pragma once
// PointerGestures: the left button on the page view. A press selects (Shift adds or removes),
// a drag moves the selection, drags on the handles resize or rotate the one selected object,
// a double-click on a text opens a field for its text. Records change in points through the
// editing model (one step per gesture that changed them); the view is rebuilt, never patched.
//
// The gesture records and the in-place field are this component's own; the editor and the
// tests read them through the accessors. It changes the records through the session, hands
// the pointer to the censor mode while that is on, and reaches the rest of the editor through
// its hooks.
//
// Contract: owned by the editor, on the UI thread; the interpreter, the canvas widget (made
// after the gestures, before their first event), the session and the censor mode outlive it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "gui/app/censor_mode.h"
#include "gui/app/document_session.h"
#include "gui/tk/interp.h"
#include "gui/ui/canvas.h"
#include "gui/ui/entry.h"
#include "model/annotations.h"
#include "model/utils.h"

// State of a move between press and release.
struct DragData {
  std::optional<int> item;  // canvas item hit by the press
  double x = 0;             // pointer at the press, canvas pixels
  double y = 0;
  std::optional<std::string> annot_id;
  bool has_moved = false;
  std::map<std::string, quorel::Point> start_positions;  // id → record position at the press
};

// State of a resize between press and release.
struct ResizeData {
  bool active = false;
  std::optional<std::string> handle;  // "nw", "n", ... "w"
  std::optional<std::string> annot_id;
  double start_x = 0;
  double start_y = 0;
  double orig_x = 0, orig_y = 0, orig_w = 0, orig_h = 0;
};

// State of a rotation between press and release.
struct RotationData {
  bool active = false;
  std::optional<std::string> annot_id;
  double start_angle = 0;
  double start_rotation = 0;
};

namespace app {

class PointerGestures {
 public:
  struct FontMetrics {
    int ascent = 0;
    int descent = 0;
  };
  struct Hooks {
    // The record with that id, or null.
    std::function<const quorel::Annotation*(const std::string& id)> find_record;
    std::function<double()> zoom;
    // The screen family of a record's font key, and the width of its widest line as drawn at
    // `zoom` (canvas pixels).
    std::function<std::string(const std::string& font_key)> font_family;
    std::function<double(const quorel::Annotation& text, double zoom)> text_width;
    std::function<FontMetrics(const tk::Arg& font)> font_metrics;
    // The view drawn again from the records; the selection box and the buttons follow the
    // selection.
    std::function<void()> rebuild;
    std::function<void()> selection_changed;
    std::function<void()> state_changed;
  };

  PointerGestures(tk::Interp& interp, const ui::Canvas& canvas, DocumentSession& session,
                  CensorMode& censor, Hooks hooks)
      : interp_(interp),
        canvas_(canvas),
        session_(session),
        censor_(censor),
        hooks_(std::move(hooks)) {}
  PointerGestures(const PointerGestures&) = delete;
  PointerGestures& operator=(const PointerGestures&) = delete;

  // The canvas's four bindings; the censor mode takes the press and the motion while it is on,
  // and the release when it collected words.
  void press(const tk::Event& event);
  void motion(const tk::Event& event);
  void release(const tk::Event& event);
  void double_click(const tk::Event& event);

  const DragData& drag_data() const { return drag_; }
  const ResizeData& resize_data() const { return resize_; }
  const RotationData& rotation_data() const { return rotation_; }
  // A press has started a move, resize or rotation that its release has not ended.
  bool under_way() const { return drag_.item || resize_.active || rotation_.active; }
  // The floating toolbar stays hidden: a move that has moved, a resize or a rotation.
  bool hides_toolbar() const {
    return (drag_.item && drag_.has_moved) || resize_.active || rotation_.active;
  }

  // Whether the in-place text field is open.
  bool editing_text() const { return static_cast<bool>(field_); }
  // Removes the in-place field without storing anything (Escape); the page view calls it
  // before every rebuild, which would otherwise leave the field alive off the canvas with the
  // keyboard focus. Never throws.
  void close_edit_field() noexcept;

 private:
  // The object under (cx, cy): the topmost "movable" item within HIT_HALF_SIZE pixels and the
  // id from its "annot_" tag; none when there is none.
  struct ObjectHit {
    int item = 0;
    std::string annot_id;
  };
  std::optional<ObjectHit> find_object_at(double cx, double cy) const;
  // The three steps of a press: whether the single selected object takes it over its handles
  // (quorel::press_goes_to_body), the rotation and resize handles (true when one started its
  // gesture), then the objects.
  bool press_goes_to_body(const quorel::Point& p) const;
  bool press_on_handles(const quorel::Point& p);
  void press_on_object(const quorel::Point& p, unsigned modifiers);
  void confirm_edit_field();
  quorel::Point canvas_point(const tk::Event& event) const;

  tk::Interp& interp_;
  const ui::Canvas& canvas_;
  DocumentSession& session_;
  CensorMode& censor_;
  Hooks hooks_;
  DragData drag_;
  ResizeData resize_;
  RotationData rotation_;
  ui::Entry field_;          // the in-place text field while it is open
  std::string field_annot_;  // id of the text it edits
};

}  // namespace app
