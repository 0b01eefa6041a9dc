/*
 * Shows a document's outline as a collapsible tree in a flat list box. Entries arrive in reading
 * order with a depth, `fill` turns those not hidden under a closed ancestor into rows, and `rows_`
 * maps a clicked row back to its entry. `build` comes first, since the other steps use its
 * widgets.
 */
#include "gui/app/outline_panel.h"

#include <utility>

namespace app {

void OutlinePanel::build(ui::Widget& column, const std::string& after, LabelTable& labels,
                         std::function<quorel::TextTable()> table, Go go) {
  after_ = after;
  go_ = std::move(go);
  table_ = std::move(table);
  frame_ = ui::Frame(column, {.fg_color = "#1a1a1a"});
  btn_toggle_ = ui::Button(
      frame_,
      {.text = labels.add(btn_toggle_, [this](const quorel::TextTable& t) { return header(t); }),
       .font = ui::Font{"Arial", 12, true},
       .fg_color = "transparent",
       .hover_color = "#333333",
       .anchor = "w",
       .command = [this] { toggle(); }});
  btn_toggle_.pack({"-fill", "x", "-padx", 5, "-pady", 5});
  list_ = ui::Listbox(frame_, {.width_chars = 28, .height_lines = 12});
  list_.pack({"-fill", "x", "-padx", 5, "-pady", tk::list({0, 5})});
  list_.bind("<<ListboxSelect>>", [this](const tk::Event&) {
    const std::vector<int> picked = list_.selection();
    if (!picked.empty()) click_row(picked.front());
    return tk::Flow::proceed;
  });
}

std::string OutlinePanel::header(const quorel::TextTable& t) const {
  return std::string(expanded_ ? "▼ " : "▶ ") + quorel::tr(t, "bookmarks", "SIGNETS");
}

// Children directly follow their parent, so the next entry's depth decides: with depths 0, 1, 0
// only the first has any.
bool OutlinePanel::has_children(size_t i) const {
  return i + 1 < entries_.size() && entries_[i + 1].depth > entries_[i].depth;
}

void OutlinePanel::set_entries(std::vector<pdf::OutlineEntry> entries) {
  entries_ = std::move(entries);
  // One flag per entry, index-aligned with `entries_`; all start closed.
  open_.assign(entries_.size(), false);
  const bool show = !entries_.empty();
  if (show && !shown_) frame_.pack({"-fill", "x", "-padx", 10, "-pady", 5, "-after", after_});
  if (!show && shown_) frame_.pack_forget();
  shown_ = show;
  fill();
}

void OutlinePanel::toggle() {
  expanded_ = !expanded_;
  if (expanded_)
    list_.pack({"-fill", "x", "-padx", 5, "-pady", tk::list({0, 5})});
  else
    list_.pack_forget();
  if (table_) btn_toggle_.set_text(header(table_()));
}

// Depths 0, 1, 2, 0 all closed give rows 0 and 3; opening entry 0 gives 0, 1 and 3. A nested entry
// keeps its flag while its parent is closed.
void OutlinePanel::fill() {
  rows_.clear();
  for (size_t i = 0; i < entries_.size();) {
    rows_.push_back(i);
    const int depth = entries_[i].depth;
    size_t next = i + 1;
    if (!open_[i])  // its descendants stay out of the list
      while (next < entries_.size() && entries_[next].depth > depth) ++next;
    i = next;
  }
  list_.clear();
  for (size_t i : rows_) {
    const pdf::OutlineEntry& e = entries_[i];
    std::string text(static_cast<size_t>(e.depth) * 3, ' ');
    text += has_children(i) ? (open_[i] ? "▾ " : "▸ ") : "  ";
    text += e.title;
    list_.append(text);
  }
}

void OutlinePanel::click_row(int row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  const size_t i = rows_[static_cast<size_t>(row)];
  // A copy, so the entry outlives any replacement of `entries_` during `go_`.
  const pdf::OutlineEntry e = entries_[i];
  if (has_children(i)) {
    open_[i] = !open_[i];
    fill();
    // Refilling dropped the selection; the row number still fits because only rows below it
    // changed.
    list_.select(row);
  }
  if (!e.uri.empty() && go_) go_(e.uri);
}

}  // namespace app
