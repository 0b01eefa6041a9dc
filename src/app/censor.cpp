// Censor by text selection: the mode switch, the invisible word layer over the pages, the
// sweep that highlights and collects words, and the censure boxes made from them.

#include <algorithm>
#include <set>

#include "app/editor.h"
#include "core/theme.h"

namespace {

// Every word rectangle carries this tag, so one call can raise, clear or remove the whole layer,
// and a sweep can tell words from the other canvas items.
constexpr const char* kWordTag = "selectable_word";
constexpr const char* kHighlightFill = "#0078D7";
constexpr const char* kHighlightStipple = "gray50";
// Half the side of the square searched around the pointer, in canvas pixels: at (100, 200) it
// spans 99 to 101 by 199 to 201.
constexpr double kSweepHalfSize = 1;

}  // namespace

// The flag flips first, so everything called below already sees the new mode. Both directions drop
// the collected words and their texts, because the item ids belong to the layer being left or
// rebuilt.
void PDFEditorV10::toggle_text_selection() {
  state.is_text_mode = !state.is_text_mode;
  state.selected_word_items.clear();
  state.word_rect_to_text.clear();
  tk::Canvas c = canvas.ops();
  if (!state.is_text_mode) {
    btn_select_mode.set_fg_color("#555555");
    btn_select_mode.set_text(text("censure_select"));
    canvas.set_cursor("");
    c.remove(kWordTag);
    state.word_rect_to_page.clear();
    update_view();
    return;
  }
  btn_select_mode.set_fg_color(quorel::color("danger", "#F44336"));
  btn_select_mode.set_text(text("censure_active"));
  canvas.set_cursor("xterm");
  editing.select({});
  update_selection_box();
  update_ui_state();
  _build_selectable_word_layer();
}

// Empties both maps before refilling them, since canvas item ids are their keys. Without a
// document or laid-out pages it returns early and leaves them as they are.
void PDFEditorV10::_build_selectable_word_layer() {
  if (!state.doc || page_positions().empty()) return;
  state.word_rect_to_text.clear();
  state.word_rect_to_page.clear();
  // Over the pages on the canvas; the others get theirs when they scroll in.
  _add_word_layer(page_view->placed_pages());
}

// Adds to the maps without clearing them, so pages can join an existing layer. A word's box is
// scaled by the zoom and shifted by the page's origin: with the page at x = 20 and zoom 1.5, a
// word starting at 100 is drawn from 170.
void PDFEditorV10::_add_word_layer(const std::vector<int>& pages) {
  if (!state.doc) return;
  tk::Canvas c = canvas.ops();
  // Above the pages that came in below the layer already there.
  if (!pages.empty()) c.raise(kWordTag);
  const double z = state.zoom_level;
  // The empty fill does more than hide the rectangle: select_word_under_cursor reads it as "not
  // yet touched in this sweep".
  const tk::Args options{"-fill", "", "-outline", "", "-tags", kWordTag};
  const LayoutData& layout = page_positions();
  for (int p : pages) {
    if (p < 0 || static_cast<size_t>(p) >= layout.size()) continue;
    const double x = layout[static_cast<size_t>(p)].x;
    const double y = layout[static_cast<size_t>(p)].y;
    for (const quorel::Word& w : state._word_cache.words(*state.doc, p)) {
      const int item =
          c.create_rectangle(x + w.x0 * z, y + w.y0 * z, x + w.x1 * z, y + w.y1 * z, options);
      state.word_rect_to_text[item] = w.text;
      state.word_rect_to_page[item] = p;
    }
  }
}

void PDFEditorV10::_drop_word_layer(const std::vector<int>& pages) {
  if (pages.empty()) return;
  const std::set<int> gone(pages.begin(), pages.end());
  tk::Canvas c = canvas.ops();
  // Erasing while iterating: the map's erase returns the next valid iterator, and the item id is
  // used for the other removals before its entry goes.
  for (auto it = state.word_rect_to_page.begin(); it != state.word_rect_to_page.end();) {
    if (!gone.count(it->second)) {
      ++it;
      continue;
    }
    c.remove(tk::Canvas::id(it->first));
    state.word_rect_to_text.erase(it->first);
    // A collected word leaves the selection with its page, so the selection holds no id whose
    // rectangle was removed here.
    std::erase(state.selected_word_items, it->first);
    it = state.word_rect_to_page.erase(it);
  }
}

void PDFEditorV10::select_word_under_cursor(const tk::Event& event) {
  const quorel::Point p = _canvas_point(event);
  tk::Canvas c = canvas.ops();
  for (int item : c.find_overlapping(p.x - kSweepHalfSize, p.y - kSweepHalfSize,
                                     p.x + kSweepHalfSize, p.y + kSweepHalfSize)) {
    const std::string id = tk::Canvas::id(item);
    const std::vector<std::string> tags = c.gettags(id);
    if (std::find(tags.begin(), tags.end(), kWordTag) == tags.end()) continue;
    // A highlighted word is already collected (or has no text): once per gesture.
    if (!c.itemcget(id, "-fill").empty()) continue;
    // The fill also marks the word as touched, so crossing it again does not collect it twice.
    c.itemconfigure(id, {"-fill", kHighlightFill, "-stipple", kHighlightStipple});
    auto t = state.word_rect_to_text.find(item);
    // A word with empty text is highlighted but not collected, so it gets no censure box.
    if (t != state.word_rect_to_text.end() && !t->second.empty())
      state.selected_word_items.push_back(item);
  }
  if (!state.selected_word_items.empty()) update_ui_state();
}

// Turns each collected rectangle into a redaction record on its own page. Items without a known
// page, a valid layout entry or a canvas box are skipped.
void PDFEditorV10::censor_selected_text() {
  if (state.selected_word_items.empty() || !state.doc) return;
  tk::Canvas c = canvas.ops();
  // One step for the whole sweep.
  editing.edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
    for (int item : state.selected_word_items) {
      auto page = state.word_rect_to_page.find(item);
      if (page == state.word_rect_to_page.end()) continue;
      const LayoutData& layout = page_positions();
      if (page->second < 0 || static_cast<size_t>(page->second) >= layout.size()) continue;
      const quorel::PagePos& pos = layout[static_cast<size_t>(page->second)];
      // The canvas's own box, on whole pixels around the word.
      std::optional<tk::BBox> box = c.bbox(tk::Canvas::id(item));
      if (!box) continue;
      // The box is in canvas pixels, so the page's position and the zoom go along to relate it to
      // the page.
      records.push_back(quorel::create_redaction_from_bbox(page->second, box->x1, box->y1, box->x2,
                                                           box->y2, pos, state.zoom_level));
    }
  });
  c.itemconfigure(kWordTag, {"-fill", "", "-outline", ""});
  state.selected_word_items.clear();
  update_view();
}

// Clears the previous sweep, then collects the word under the pointer at once, so a click without
// a drag can censor a single word.
void PDFEditorV10::_text_mode_press(const tk::Event& event) {
  canvas.ops().itemconfigure(kWordTag, {"-fill", "", "-outline", ""});
  state.selected_word_items.clear();
  select_word_under_cursor(event);
  // Needed even when the press hits no word: select_word_under_cursor refreshes the interface only
  // if something is collected, and the old selection has just been emptied.
  update_ui_state();
}

// False means nothing was collected and nothing was changed; true means the sweep was handed to
// censor_selected_text.
bool PDFEditorV10::_text_mode_release() {
  if (state.selected_word_items.empty()) return false;
  censor_selected_text();
  return true;
}
