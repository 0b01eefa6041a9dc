// The zoom of the page view: the steps of the buttons, keys and wheel, 100 %, fitting the
// view's width or a whole page, and the document point each of them keeps on screen.

#include <algorithm>

#include "gui/app/editor.h"
#include "model/constants.h"
#include "model/zoom_fit.h"

void PDFEditorV10::_zoom_to(double zoom, quorel::Point window,
                            std::optional<quorel::PagePoint> point) {
  state.zoom_level = zoom;
  if (session.doc && page_view) page_view->anchor_next_zoom(window, point);
  update_view();
}

void PDFEditorV10::_zoom_by(double step, quorel::Point window) {
  std::optional<double> next = quorel::zoom_after_step(state.zoom_level, step);
  if (!next) return;
  _zoom_to(*next, window);
}

// The buttons and keys keep the top-left corner of the view on the same document point.
void PDFEditorV10::change_zoom(double step) {
  _zoom_by(step, {0, 0});
}

void PDFEditorV10::reset_zoom() {
  if (state.zoom_level == 1.0) return;
  _zoom_to(1.0, {0, 0});
}

void PDFEditorV10::fit_width() {
  if (!session.doc || !page_view) return;
  const quorel::Rect view = page_view->visible_area();
  // The view in interface pixels: pages and margins grow by the scale together, so the zoom
  // that fills it is the one the label shows.
  const std::optional<double> zoom = quorel::fit_width_zoom(
      page_view->page_sizes(), page_view->pages_in_view(), view.width() / ui::scale());
  if (!zoom) return;
  if (*zoom != state.zoom_level) _zoom_to(*zoom, {0, 0});
  // The rows fill the width from the left margin.
  canvas.ops().xview({"moveto", 0});
  update_floating_toolbar();
}

void PDFEditorV10::fit_page() {
  if (!session.doc || !page_view) return;
  const quorel::Rect view = page_view->visible_area();
  const int page =
      quorel::main_page_in_view(page_positions(), page_view->pages_in_view(), view).value_or(0);
  const auto& sizes = page_view->page_sizes();
  if (page < 0 || static_cast<size_t>(page) >= sizes.size() || !sizes[page]) return;
  const std::optional<double> zoom = quorel::fit_page_zoom(
      *sizes[static_cast<size_t>(page)], view.width() / ui::scale(), view.height() / ui::scale());
  if (!zoom) return;
  // The page's corner, less the margin that holds its label, at the view's corner.
  const quorel::PagePoint corner{page,
                                 {-quorel::PAGE_SPACING / *zoom, -quorel::PAGE_SPACING / *zoom}};
  if (*zoom != state.zoom_level) {
    _zoom_to(*zoom, {0, 0}, corner);
  } else {
    page_view->show_point_at(corner, {0, 0});
  }
  update_floating_toolbar();
}

quorel::Point PDFEditorV10::_pointer_in_canvas(const tk::Event& event) {
  if (event.widget.empty()) return {0, 0};
  // From the screen's coordinates: the event may come to the canvas's frame, and a wheel
  // event's own coordinates may be those of the window with the focus (Windows).
  auto root = [this](const char* axis) {
    return tk::to_double(interp.call({"winfo", axis, canvas.path()}));
  };
  return {event.x_root - root("rootx"), event.y_root - root("rooty")};
}

tk::Flow PDFEditorV10::on_zoom_wheel(const tk::Event& event) {
  if (!session.doc) return tk::Flow::proceed;
  _zoom_by(quorel::wheel_zoom_step(event.delta), _pointer_in_canvas(event));
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::zoom_in(const tk::Event& event) {
  _zoom_by(quorel::ZOOM_STEP_WHEEL, _pointer_in_canvas(event));
  return tk::Flow::stop;
}

tk::Flow PDFEditorV10::zoom_out(const tk::Event& event) {
  _zoom_by(-quorel::ZOOM_STEP_WHEEL, _pointer_in_canvas(event));
  return tk::Flow::stop;
}
