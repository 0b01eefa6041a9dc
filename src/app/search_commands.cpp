// The editor's side of the search: opening the bar and censoring its hits.

#include "app/editor.h"

void PDFEditorV10::open_search() {
  if (!state.doc || !search) return;
  search->open();
}

void PDFEditorV10::_censor_hits(const std::vector<app::DocumentSearch::Hit>& hits) {
  if (!state.doc || hits.empty()) return;
  // One step for every box: one undo takes them all back.
  _edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
    for (const app::DocumentSearch::Hit& hit : hits) {
      for (const quorel::Rect& b : hit.boxes) {
        records.push_back(
            quorel::create_censure_annotation(hit.page, b.x0, b.y0, [&](quorel::Annotation& a) {
              a.width = b.x1 - b.x0;
              a.height = b.y1 - b.y0;
            }));
      }
    }
  });
}
