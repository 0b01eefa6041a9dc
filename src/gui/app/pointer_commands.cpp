// The editor's side of the pointer gestures: the gestures wired to the session, the canvas and
// the editor's view, and the editor's names for them.

#include <algorithm>

#include "gui/app/editor.h"

// Event positions count from the window's corner, canvas items from the canvas origin: with the
// view scrolled down 300 pixels, a y of 20 becomes 320.
quorel::Point PDFEditorV10::_canvas_point(const tk::Event& event) const {
  tk::Canvas c = canvas.ops();
  return {c.canvasx(event.x), c.canvasy(event.y)};
}

// The hooks capture `this`, so the gestures must not outlive the editor. `censor` is dereferenced
// here and must already exist.
void PDFEditorV10::_build_pointer_gestures() {
  gestures = std::make_unique<app::PointerGestures>(
      interp, canvas, session, *censor,
      app::PointerGestures::Hooks{
          .find_record = [this](const std::string& id) { return _find_annotation(id); },
          .zoom = [this] { return state.view_zoom(); },
          .font_family = [this](const std::string& key) { return _standard_family(key); },
          .text_width =
              [this](const quorel::Annotation& a, double zoom) {
                // The widest line is the furthest right edge of its runs: runs at 0 and 40, 40 and
                // 25 wide, give 65. A text without runs gives 0.
                double wide = 0;
                for (const auto& line : _screen_runs(a, zoom))
                  for (const auto& run : line) wide = std::max(wide, run.x + run.width);
                return wide;
              },
          .font_metrics =
              [this](const tk::Arg& font) {
                const FontMetrics m = _font_metrics(font);
                return app::PointerGestures::FontMetrics{m.ascent, m.descent};
              },
          .rebuild = [this] { update_view(); },
          .selection_changed = [this] { update_selection_box(); },
          .state_changed = [this] { update_ui_state(); },
      });
}

// The editor's names for the gestures.

void PDFEditorV10::on_mouse_down(const tk::Event& event) {
  // `gestures` is used unchecked in these handlers, so _build_pointer_gestures must run before
  // events arrive.
  gestures->press(event);
}
void PDFEditorV10::on_mouse_drag(const tk::Event& event) {
  gestures->motion(event);
}
void PDFEditorV10::on_mouse_up(const tk::Event& event) {
  // Closes the editing gesture a press began in the session, so releases must be forwarded as well
  // as presses.
  gestures->release(event);
}
void PDFEditorV10::on_double_click(const tk::Event& event) {
  gestures->double_click(event);
}
