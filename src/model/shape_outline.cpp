/*
 * Works out a shape record's outline from its box in page points, turning the corners about the
 * box's centre, and maps an outline point by point through a page-to-canvas transform.
 */
#include "model/shape_outline.h"

namespace quorel {

ShapeOutline shape_outline(const Annotation& a) {
  const double x = a.x, y = a.y, w = box_width(a), h = box_height(a);
  const double mx = x + w / 2;
  const double my = y + h / 2;
  const double rotation = takes_rotation(a) ? a.rotation : 0;  // censure boxes stay upright
  auto turned = [&](double px, double py) { return rotate_point(px, py, mx, my, rotation); };
  // Tested before the other shapes, so a censure box whose `shape` says "circle" still gives four
  // corners, with rotation 0 from above.
  if (a.shape == "rectangle" || a.is_redaction)  // a censure box is saved as its box
    return {ShapeItem::polygon,
            {turned(x, y), turned(x + w, y), turned(x + w, y + h), turned(x, y + h)}};
  if (a.shape == "circle") return {ShapeItem::oval, {{x, y}, {x + w, y + h}}};
  if (a.shape == "triangle")
    return {ShapeItem::polygon, {turned(mx, y), turned(x, y + h), turned(x + w, y + h)}};
  if (a.shape == "line") return {ShapeItem::line, {turned(x, y), turned(x + w, y + h)}};
  return {};
}

// Keeps the item and the order of the points, which gives each point its meaning.
ShapeOutline transformed(const ShapeOutline& outline, const PageToCanvas& t) {
  ShapeOutline out{outline.item, {}};
  out.points.reserve(outline.points.size());
  for (const Point& p : outline.points) out.points.push_back(t.apply(p));
  return out;
}

}  // namespace quorel
