// The editor's side of finding one's way: the search bar, its hits censored, the outline's
// destinations.

#include <algorithm>

#include "gui/app/editor.h"

void PDFEditorV10::open_search() {
  if (!session.doc || !search) return;
  search->open();
}

void PDFEditorV10::_censor_hits(const std::vector<app::DocumentSearch::Hit>& hits) {
  if (!session.doc || hits.empty()) return;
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

void PDFEditorV10::_scroll_to_destination(int page, double y) {
  const LayoutData& layout = page_positions();
  if (!session.doc || page < 0 || static_cast<size_t>(page) >= layout.size()) return;
  tk::Canvas c = canvas.ops();
  const std::optional<tk::BBox> region = c.scrollregion();
  if (!region || region->y1 <= region->y0) return;
  const quorel::PagePos& pos = layout[static_cast<size_t>(page)];
  // A little above the point, so that the page's label or the heading's top shows.
  const double target = pos.y + y * state.view_zoom() - ui::px(30);
  c.yview({"moveto", std::clamp((target - region->y0) / (region->y1 - region->y0), 0.0, 1.0)});
  if (page_view) page_view->viewport_changed();
  update_floating_toolbar();
}
