#pragma once
// OutlinePanel: the sidebar's collapsible "Signets" section, the document's outline as a tree
// in a list: the top level first, an entry's children listed only once it is opened (a
// manual's outline holds thousands of entries). A click on an entry opens or closes it and
// goes to its destination. Hidden while the document has no outline.
//
// Contract: owned by the sidebar, on the UI thread; built once, in `build`.

#include <functional>
#include <string>
#include <vector>

#include "gui/app/label_table.h"
#include "gui/ui/button.h"
#include "gui/ui/frame.h"
#include "gui/ui/listbox.h"
#include "pdf/outline.h"

namespace app {

class OutlinePanel {
 public:
  // Follows an entry's link (resolved then: the page it names, and the height on it).
  using Go = std::function<void(const std::string& uri)>;

  // Builds the section in `column` (packed after the widget whose outer path is `after`),
  // hidden; the header's text registered with `labels`.
  void build(ui::Widget& column, const std::string& after, LabelTable& labels,
             std::function<quorel::TextTable()> table, Go go);
  // The outline of the document now open; none hides the section.
  void set_entries(std::vector<pdf::OutlineEntry> entries);
  void toggle();
  bool expanded() const { return expanded_; }
  bool shown() const { return shown_; }
  // The entries listed, by index in the outline.
  const std::vector<size_t>& rows() const { return rows_; }
  // A click on row `row`: opens or closes it, then goes to its destination.
  void click_row(int row);

  ui::Frame& frame() { return frame_; }
  ui::Button& btn_toggle() { return btn_toggle_; }
  ui::Listbox& list() { return list_; }

 private:
  bool has_children(size_t i) const;
  void fill();
  std::string header(const quorel::TextTable& t) const;

  ui::Frame frame_;
  ui::Button btn_toggle_;
  ui::Listbox list_;
  std::string after_;
  Go go_;
  std::function<quorel::TextTable()> table_;
  std::vector<pdf::OutlineEntry> entries_;
  std::vector<bool> open_;
  std::vector<size_t> rows_;
  bool expanded_ = true;
  bool shown_ = false;
};

}  // namespace app
