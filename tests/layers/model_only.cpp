// A program on the model library alone: it links only when the model needs neither MuPDF nor
// Tk. It takes a record through the JSON, its outline, the editing model, the texts and the
// palettes, so that the link pulls in those parts of the model.
#include <cstdio>

#include "model/annotation_json.h"
#include "model/editing_model.h"
#include "model/shape_outline.h"
#include "model/theme.h"
#include "model/translations.h"

int main() {
  const quorel::Annotation shape = quorel::create_shape_annotation(0, "triangle", 10, 20);
  const quorel::AnnotationList back =
      quorel::annotations_from_json_text(quorel::annotations_to_json({shape}).dump());
  const quorel::ShapeOutline outline = quorel::shape_outline(back.at(0));
  const quorel::TextTable en = quorel::get_translations("en");
  const quorel::Palette palette = quorel::set_theme("dark");
  quorel::EditingModel editing;
  editing.add(back.at(0));
  const bool undone = editing.undo() && editing.annotations().empty();
  if (outline.points.size() != 3 || en.empty() || palette.empty() || !undone) {
    std::fprintf(stderr, "the model gave a wrong answer\n");
    return 1;
  }
  std::puts("the model links alone");
  return 0;
}
