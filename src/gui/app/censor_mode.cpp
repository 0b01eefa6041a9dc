// Censor by text selection: the mode switch, the invisible word layer over the pages, the
// sweep that highlights and collects words, and the censure boxes made from them.

#include "gui/app/censor_mode.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/gestures.h"
#include "model/theme.h"
#include "pdf/ops/page_words.h"

namespace {

constexpr const char* kWordTag = "selectable_word";
// With the first item's id, the tag of the pieces of one word.
constexpr const char* kPiecesTag = "word_pieces_";
constexpr const char* kHighlightFill = "#0078D7";
constexpr const char* kHighlightStipple = "gray50";
constexpr double kSweepHalfSize = 1;

}  // namespace

namespace app {

void CensorMode::toggle() {
  on_ = !on_;
  selected_word_items_.clear();
  word_rect_to_text_.clear();
  if (!on_) {
    hooks_.show_mode(false);
    hooks_.canvas().remove(kWordTag);
    word_rect_to_page_.clear();
    hooks_.rebuild();
    return;
  }
  hooks_.show_mode(true);
  session_.editing.select({});
  hooks_.selection_changed();
  hooks_.state_changed();
  build_layer();
}

void CensorMode::build_layer() {
  if (!session_.doc || hooks_.layout().empty()) return;
  word_rect_to_text_.clear();
  word_rect_to_page_.clear();
  // Over the pages on the canvas; the others get theirs when they scroll in.
  add_layer(hooks_.placed_pages());
}

void CensorMode::add_layer(const std::vector<int>& pages) {
  if (!session_.doc) return;
  tk::Canvas c = hooks_.canvas();
  // Above the pages that came in below the layer already there.
  if (!pages.empty()) c.raise(kWordTag);
  const double z = hooks_.zoom();
  const tk::Args options{"-fill", "", "-outline", "", "-tags", kWordTag};
  const std::vector<quorel::PagePos>& layout = hooks_.layout();
  for (int p : pages) {
    if (p < 0 || static_cast<size_t>(p) >= layout.size()) continue;
    const double x = layout[static_cast<size_t>(p)].x;
    const double y = layout[static_cast<size_t>(p)].y;
    for (const quorel::Word& w : word_cache_.words(*session_.doc, p)) {
      // A word on a slanted line has a box per character (its own box would take its
      // neighbours'), tagged together so that a sweep over one takes them all.
      std::string group;
      for (const pdf::Rect& b : quorel::censure_boxes(w)) {
        const int item =
            c.create_rectangle(x + b.x0 * z, y + b.y0 * z, x + b.x1 * z, y + b.y1 * z, options);
        if (!w.pieces.empty()) {
          if (group.empty()) group = kPiecesTag + std::to_string(item);
          c.addtag(group, tk::Canvas::id(item));
        }
        word_rect_to_text_[item] = w.text;
        word_rect_to_page_[item] = p;
      }
    }
  }
}

void CensorMode::drop_layer(const std::vector<int>& pages) {
  if (pages.empty()) return;
  const std::set<int> gone(pages.begin(), pages.end());
  tk::Canvas c = hooks_.canvas();
  for (auto it = word_rect_to_page_.begin(); it != word_rect_to_page_.end();) {
    if (!gone.count(it->second)) {
      ++it;
      continue;
    }
    c.remove(tk::Canvas::id(it->first));
    word_rect_to_text_.erase(it->first);
    std::erase(selected_word_items_, it->first);
    it = word_rect_to_page_.erase(it);
  }
}

void CensorMode::select_word_under_cursor(const tk::Event& event) {
  const quorel::Point p = canvas_point(event);
  // From the last sample of the gesture: a fast hand leaves tens of pixels between two motion
  // events, and every word on the way between them is swept too.
  const quorel::Point from = last_point_.value_or(p);
  last_point_ = p;
  tk::Canvas c = hooks_.canvas();
  auto take = [&](int item) {
    const std::string id = tk::Canvas::id(item);
    // A highlighted word is already collected (or has no text): once per gesture.
    if (!c.itemcget(id, "-fill").empty()) return;
    c.itemconfigure(id, {"-fill", kHighlightFill, "-stipple", kHighlightStipple});
    auto t = word_rect_to_text_.find(item);
    if (t != word_rect_to_text_.end() && !t->second.empty()) selected_word_items_.push_back(item);
  };
  // The canvas finds the items near the path; the path itself decides, so a word in a corner
  // of a diagonal stroke's bounds is not taken.
  const quorel::Rect near = quorel::sweep_bounds(from, p, kSweepHalfSize);
  std::vector<std::pair<double, int>> touched;  // distance along the path, item
  for (int item : c.find_overlapping(near.x0, near.y0, near.x1, near.y1)) {
    if (!word_rect_to_page_.count(item)) continue;
    const std::vector<double> xy = c.coords(tk::Canvas::id(item));
    if (xy.size() != 4) continue;
    const quorel::Rect box = quorel::Rect{xy[0], xy[1], xy[2], xy[3]}.normalized();
    if (!quorel::sweep_touches(from, p, kSweepHalfSize, box)) continue;
    const quorel::Point centre = quorel::box_centre(box);
    touched.emplace_back(std::hypot(centre.x - from.x, centre.y - from.y), item);
  }
  // In the order the pointer reached them.
  std::stable_sort(touched.begin(), touched.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [distance, item] : touched) {
    const std::vector<std::string> tags = c.gettags(tk::Canvas::id(item));
    auto group = std::find_if(tags.begin(), tags.end(),
                              [](const std::string& t) { return t.starts_with(kPiecesTag); });
    if (group == tags.end()) {
      take(item);
      continue;
    }
    for (int piece : c.find_withtag(*group)) take(piece);
  }
  if (!selected_word_items_.empty()) hooks_.state_changed();
}

void CensorMode::censor_selected_text() {
  if (selected_word_items_.empty() || !session_.doc) return;
  tk::Canvas c = hooks_.canvas();
  // One step for the whole sweep.
  session_.editing.edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
    for (int item : selected_word_items_) {
      auto page = word_rect_to_page_.find(item);
      if (page == word_rect_to_page_.end()) continue;
      const std::vector<quorel::PagePos>& layout = hooks_.layout();
      if (page->second < 0 || static_cast<size_t>(page->second) >= layout.size()) continue;
      const quorel::PagePos& pos = layout[static_cast<size_t>(page->second)];
      // The canvas's own box, on whole pixels around the word.
      std::optional<tk::BBox> box = c.bbox(tk::Canvas::id(item));
      if (!box) continue;
      records.push_back(quorel::create_redaction_from_bbox(page->second, box->x0, box->y0, box->x1,
                                                           box->y1, pos, hooks_.zoom()));
    }
  });
  c.itemconfigure(kWordTag, {"-fill", "", "-outline", ""});
  selected_word_items_.clear();
  hooks_.rebuild();
}

void CensorMode::press(const tk::Event& event) {
  hooks_.canvas().itemconfigure(kWordTag, {"-fill", "", "-outline", ""});
  selected_word_items_.clear();
  last_point_.reset();
  select_word_under_cursor(event);
  pressed_on_page_without_text_ = page_without_text_at(canvas_point(event));
  hooks_.state_changed();
}

bool CensorMode::release(const tk::Event& event) {
  // The last stretch, from the last motion sample to where the button came up.
  if (last_point_) select_word_under_cursor(event);
  last_point_.reset();
  if (selected_word_items_.empty()) {
    if (pressed_on_page_without_text_) tell_no_text_once();
    pressed_on_page_without_text_ = false;
    return false;
  }
  pressed_on_page_without_text_ = false;
  censor_selected_text();
  return true;
}

quorel::Point CensorMode::canvas_point(const tk::Event& event) const {
  const tk::Canvas c = hooks_.canvas();
  return {c.canvasx(event.x), c.canvasy(event.y)};
}

bool CensorMode::page_without_text_at(const quorel::Point& p) {
  if (!session_.doc) return false;
  const std::vector<quorel::PagePos>& layout = hooks_.layout();
  for (size_t i = 0; i < layout.size(); ++i) {
    const quorel::PagePos& pos = layout[i];
    if (p.x < pos.x || p.x > pos.x + pos.width || p.y < pos.y || p.y > pos.y + pos.height) continue;
    return word_cache_.words(*session_.doc, static_cast<int>(i)).empty();
  }
  return false;
}

void CensorMode::tell_no_text_once() {
  // Once per document: a scan has no text on any page, and the user learns it the first time.
  const auto& bytes = session_.doc->bytes();
  if (!told_no_text_.owner_before(bytes) && !bytes.owner_before(told_no_text_)) return;
  told_no_text_ = bytes;
  const quorel::TextTable t = hooks_.table();
  hooks_.show_info(
      quorel::tr(t, "censure_select"),
      quorel::tr(t, "sweep_no_text",
                 "Cette page n'a pas de texte à balayer : c'est une image (une page numérisée "
                 "par exemple). Pour masquer une partie d'une image, posez une boîte de censure "
                 "(⬛ CENSURE) : elle retire les pixels qu'elle couvre."));
}

}  // namespace app
