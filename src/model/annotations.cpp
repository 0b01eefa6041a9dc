/*
 * Builds annotation records and answers questions about them. Each factory starts from
 * `base_record`, which gives a fresh id, fills in the fields of its kind, and ends in `finish`,
 * where the caller's overrides run last and so win over everything set before. The readers supply
 * sizes for absent fields without storing them in the record.
 */
#include "model/annotations.h"

#ifdef _WIN32
#include "platform/random_uuid.h"
#else
#include <uuid/uuid.h>
#endif

#include "model/constants.h"

namespace quorel {

double shape_width(const Annotation& a) {
  // Only absence triggers the fallback: a stored width of 0 stays 0, while an absent width with
  // size 30 gives 30.
  return a.width.value_or(a.size.value_or(50));
}
double shape_height(const Annotation& a) {
  return a.height.value_or(a.size.value_or(50));
}
double image_width(const Annotation& a) {
  return a.width.value_or(100);
}
double image_height(const Annotation& a) {
  return a.height.value_or(100);
}
double box_width(const Annotation& a) {
  // Every type but "image" is measured as a shape, so a text without width or size counts as 50
  // wide.
  return a.type == "image" ? image_width(a) : shape_width(a);
}
double box_height(const Annotation& a) {
  return a.type == "image" ? image_height(a) : shape_height(a);
}

std::vector<std::string> text_lines(const std::string& text) {
  // Starting with one empty line makes an empty text give one line, and "a\n" give "a" and an
  // empty one.
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\n') {
      // Only a "\r" right before the break is dropped: "a\r\nb" gives "a" and "b", but a lone "\r"
      // stays in its line.
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back() += ch;
    }
  }
  return lines;
}

bool takes_color(const Annotation& a) {
  return (a.type == "text" || a.type == "shape") && !a.is_redaction;
}
bool takes_rotation(const Annotation& a) {
  return a.type == "shape" && !a.is_redaction;
}
bool takes_fill(const Annotation& a) {
  return a.type == "shape" && !a.is_redaction;
}

std::string new_uuid() {
#ifdef _WIN32
  return platform::random_uuid();
#else
  uuid_t raw;
  uuid_generate_random(raw);
  char text[37];  // 36 characters and the terminator
  uuid_unparse_lower(raw, text);
  return text;
#endif
}

namespace {

Annotation base_record(const char* type, int page, double x, double y) {
  Annotation a;
  a.id = new_uuid();
  a.type = type;
  a.page = page;
  a.x = x;
  a.y = y;
  return a;
}

Annotation finish(Annotation a, const Overrides& overrides) {
  // Calling an empty std::function would throw, and the factories' default is an empty one.
  if (overrides) overrides(a);
  return a;
}

}  // namespace

Annotation create_text_annotation(int page, double x, double y, const Overrides& overrides) {
  Annotation a = base_record("text", page, x, y);
  apply_defaults(a, DEFAULT_TEXT);
  return finish(std::move(a), overrides);
}

Annotation create_shape_annotation(int page, const std::string& shape, double x, double y,
                                   const Overrides& overrides) {
  Annotation a = base_record("shape", page, x, y);
  a.shape = shape;
  apply_defaults(a, DEFAULT_SHAPE);
  return finish(std::move(a), overrides);
}

Annotation create_image_annotation(int page, double x, double y, const std::string& image_path,
                                   double width, double height, const Overrides& overrides) {
  Annotation a = base_record("image", page, x, y);
  a.image_path = image_path;
  a.width = width;
  a.height = height;
  return finish(std::move(a), overrides);
}

Annotation create_censure_annotation(int page, double x, double y, const Overrides& overrides) {
  Annotation a = base_record("shape", page, x, y);
  a.shape = "rectangle";
  apply_defaults(a, DEFAULT_CENSURE);
  return finish(std::move(a), overrides);
}

Annotation create_redaction_from_bbox(int page, double x0, double y0, double x1, double y1,
                                      const PagePos& page_pos, double zoom) {
  // Only the corner needs the page's position. In the sizes below it cancels out, so dividing by
  // the zoom is enough: x from 100 to 300 at zoom 2 gives a width of 100. `zoom` must not be 0,
  // and a box given with x1 below x0 gets a negative width.
  const Point corner = canvas_to_pdf(x0, y0, page_pos, zoom);
  // The position 100, 100 is a placeholder that the override replaces. Capturing by reference
  // works because the factory runs the override before it returns.
  return create_censure_annotation(page, 100, 100, [&](Annotation& a) {
    a.x = corner.x;
    a.y = corner.y;
    a.width = (x1 - x0) / zoom;
    a.height = (y1 - y0) / zoom;
  });
}

AnnotationList duplicate_annotations(const AnnotationList& records, int target_page,
                                     double offset_x, double offset_y) {
  AnnotationList copies;
  copies.reserve(records.size());
  for (const Annotation& source : records) {
    Annotation copy = source;
    // A copy needs its own id, because a lookup by id stops at the first record that has it.
    copy.id = new_uuid();
    copy.page = target_page;
    copy.x = source.x + offset_x;
    copy.y = source.y + offset_y;
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace quorel
