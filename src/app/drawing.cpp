// The records drawn on the canvas over their pages: texts, shapes and pictures. Only the
// renderers of the page view call these, during a rebuild.

#include <cmath>

#include "app/editor.h"
#include "core/canvas_geometry.h"
#include "core/constants.h"

namespace {

// "movable", the object tag and the page tag, in this order.
tk::Arg object_tags(const quorel::Annotation& a) {
  return tk::list({"movable", "annot_" + a.id, "page_" + std::to_string(a.page) + "_annot"});
}

std::vector<double> flat(const std::vector<quorel::Point>& points) {
  std::vector<double> out;
  out.reserve(points.size() * 2);
  for (const quorel::Point& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

}  // namespace

PDFEditorV10::FontMetrics PDFEditorV10::_font_metrics(const tk::Arg& font) {
  std::string key = font.text();
  for (const tk::Arg& word : font.items()) key += word.text() + '\n';
  auto it = state._font_metrics.find(key);
  if (it == state._font_metrics.end()) {
    const int ascent = tk::to_int(interp.call({"font", "metrics", font, "-ascent"}));
    const int descent = tk::to_int(interp.call({"font", "metrics", font, "-descent"}));
    it = state._font_metrics.emplace(key, std::pair{ascent, descent}).first;
  }
  return {it->second.first, it->second.second};
}

tk::Arg PDFEditorV10::_tk_font(const quorel::TkFontSpec& spec) {
  return tk::list({std::string(spec.family), spec.size, std::string(spec.style)});
}

void PDFEditorV10::draw_text_annotation(const quorel::Annotation& a, double ox, double oy) {
  const double zoom = state.view_zoom();
  // A size in pixels: the text covers on the canvas what it will cover in the saved page.
  const quorel::TkFontSpec spec = quorel::text_font(a, zoom);
  const tk::Arg font = _tk_font(spec);
  // Tk hangs a text from the top of its line, the ascent above the baseline.
  const double top = quorel::text_baseline_y(a, oy, zoom) - _font_metrics(font).ascent;
  canvas.ops().create_text(
      a.x * zoom + ox, top, a.text,
      {"-fill", a.color, "-font", font, "-anchor", "nw", "-tags", object_tags(a)});
  state._tk_resources.font(interp, font);
  state._tk_resources.color(interp, a.color);
}

void PDFEditorV10::draw_shape_annotation(const quorel::Annotation& a, double ox, double oy) {
  const double zoom = state.view_zoom();
  const quorel::ShapeGeometry g = quorel::shape_geometry(a, ox, oy, zoom);
  // A censure box as it will be saved: a black box with no outline of its own.
  const std::string color = a.is_redaction ? std::string(quorel::CENSURE_COLOR) : a.color;
  const double width = a.is_redaction ? 0 : quorel::shape_line_width(a.thickness, zoom);
  const std::string fill = a.filled || a.is_redaction ? color : "";
  tk::Canvas c = canvas.ops();
  switch (g.item) {
    case quorel::ShapeItem::polygon:
      c.create_polygon(flat(g.points), {"-outline", color, "-fill", fill, "-width", width, "-tags",
                                        object_tags(a)});
      break;
    case quorel::ShapeItem::oval:
      c.create_oval(g.points[0].x, g.points[0].y, g.points[1].x, g.points[1].y,
                    {"-outline", color, "-fill", fill, "-width", width, "-tags", object_tags(a)});
      break;
    case quorel::ShapeItem::line:
      c.create_line(flat(g.points), {"-fill", color, "-width", width, "-tags", object_tags(a)});
      break;
    case quorel::ShapeItem::none:
      return;
  }
  state._tk_resources.color(interp, color);
}

void PDFEditorV10::draw_image_annotation(const quorel::Annotation& a, double ox, double oy) {
  const quorel::Rect r = quorel::record_canvas_rect(a, ox, oy, state.view_zoom());
  app::PictureCache::Result picture =
      state._picture_cache.get(interp, a.image_path, r.width(), r.height());
  tk::Canvas c = canvas.ops();
  switch (picture.status) {
    case app::PictureCache::Status::missing:
      // Nothing at the path: no item, so nothing to click; the record stays.
      break;
    case app::PictureCache::Status::unreadable:
      c.create_rectangle(r.x0, r.y0, r.x1, r.y1,
                         {"-outline", "#888", "-fill", "#333", "-tags", object_tags(a)});
      state._tk_resources.color(interp, "#888");
      state._tk_resources.color(interp, "#333");
      break;
    case app::PictureCache::Status::picture:
      state._annot_images.push_back(picture.photo);
      c.create_image(r.x0, r.y0, picture.photo->name(), {"-anchor", "nw", "-tags", object_tags(a)});
      break;
  }
}
