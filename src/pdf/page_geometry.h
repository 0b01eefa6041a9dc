#pragma once
// Plain geometry of the drawing and redaction layer. Page points: origin at the page's top-left
// corner as displayed, x to the right, y downwards (MuPDF's page space). The points and
// rectangles are the program's own (model/geometry.h), so that a record's box goes to the PDF
// layer as it is.

#include "model/geometry.h"

namespace pdf {

using Point = quorel::Point;
using Rect = quorel::Rect;

// A colour as fractions in [0, 1].
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

}  // namespace pdf
