#pragma once
// Annotation records: the editor's overlay objects (texts, shapes, censure boxes, pictures).
// Not PDF annotations: saving burns them into the page content. Positions and sizes are in
// page points, origin at the page's top-left corner, y downwards.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/utils.h"

namespace quorel {

struct Annotation {
  // Every kind.
  std::string id;    // random version 4 UUID, lower-case text
  std::string type;  // "text", "shape" or "image"; records of another type are skipped
  int page = 0;
  double x = 0;
  double y = 0;

  // Text.
  std::string text;
  std::string font;  // a font key of FONT_CHOICES
  double fontsize = 0;
  std::string color;  // text and shape colour, "#RRGGBB" or a Tk colour name

  // Shape ("rectangle", "circle", "triangle", "line"); a censure box is a rectangle with
  // is_redaction true.
  std::string shape;
  std::optional<double> width;   // shapes and images; absent → `size`, then 50 (images: 100)
  std::optional<double> height;  // likewise
  std::optional<double> size;    // stands for both width and height when they are absent
  double thickness = 0;
  bool filled = false;
  double rotation = 0;  // degrees, clockwise on screen, about the box centre
  bool is_redaction = false;

  // Image.
  std::string image_path;  // read again at every drawing and at saving; empty: no picture

  bool operator==(const Annotation&) const = default;
};

using AnnotationList = std::vector<Annotation>;
// Field overrides, applied last by the factories.
using Overrides = std::function<void(Annotation&)>;

// Readers with the fallbacks for missing fields.
double shape_width(const Annotation& a);   // width, else size, else 50
double shape_height(const Annotation& a);  // height, else size, else 50
double image_width(const Annotation& a);   // width, else 100
double image_height(const Annotation& a);  // height, else 100
// The box of any record: shape_* for shapes, image_* for images.
double box_width(const Annotation& a);
double box_height(const Annotation& a);

// A text's lines, split at its line breaks ("\n"; a "\r" before one goes with it); at least one,
// empty for an empty text. Line k's baseline lies k × TEXT_LINE_FACTOR × fontsize below the
// first one's.
std::vector<std::string> text_lines(const std::string& text);

// A censure box is saved as a black, upright box whatever its fields say, so it is shown so
// and offers neither a colour nor a rotation.
bool takes_color(const Annotation& a);     // texts and shapes other than censure boxes
bool takes_rotation(const Annotation& a);  // shapes other than censure boxes
// Shapes other than censure boxes: a censure box is always filled black, in the file too.
bool takes_fill(const Annotation& a);

// A fresh random version 4 UUID as text.
std::string new_uuid();

Annotation create_text_annotation(int page, double x = 50, double y = 50,
                                  const Overrides& overrides = {});
Annotation create_shape_annotation(int page, const std::string& shape, double x = 100,
                                   double y = 100, const Overrides& overrides = {});
Annotation create_image_annotation(int page, double x = 50, double y = 50,
                                   const std::string& image_path = "", double width = 100,
                                   double height = 100, const Overrides& overrides = {});
Annotation create_censure_annotation(int page, double x = 100, double y = 100,
                                     const Overrides& overrides = {});
// A censure record from a box in canvas pixels (x0, y0, x1, y1) over the page at `page_pos`.
Annotation create_redaction_from_bbox(int page, double x0, double y0, double x1, double y1,
                                      const PagePos& page_pos, double zoom);
// Copies with new ids on `target_page`, shifted by the offsets; the originals are unchanged.
AnnotationList duplicate_annotations(const AnnotationList& records, int target_page,
                                     double offset_x = 15, double offset_y = 15);

}  // namespace quorel
