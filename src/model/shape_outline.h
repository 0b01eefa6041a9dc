#pragma once
// The outline of a shape record in page points: the one description of where a shape lies,
// which saving draws as it is and the canvas draws through the page-to-canvas transform, so that
// a shape is where the screen shows it. Pure arithmetic; nothing here throws.

#include <vector>

#include "model/annotations.h"
#include "model/geometry.h"

namespace quorel {

enum class ShapeItem { none, polygon, oval, line };
struct ShapeOutline {
  ShapeItem item = ShapeItem::none;
  // polygon: the turned corners (rectangle: top-left, top-right, bottom-right, bottom-left;
  // triangle: apex, bottom-left, bottom-right); oval: the two corners of its upright box (a
  // circle ignores its rotation); line: its two turned ends; none: empty.
  std::vector<Point> points;
};

// The outline of a shape record by its `shape`, turned clockwise on screen about its box's
// centre; a censure box is its upright box, whatever its fields say. An unknown `shape` gives
// ShapeItem::none.
ShapeOutline shape_outline(const Annotation& a);

// The same outline with every point through `t`.
ShapeOutline transformed(const ShapeOutline& outline, const PageToCanvas& t);

}  // namespace quorel
