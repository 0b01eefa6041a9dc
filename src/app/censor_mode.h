#pragma once
// CensorMode: censoring by text selection. While the mode is on, an invisible word layer lies
// over the pages on the canvas; a press-drag-release sweep highlights and collects the words it
// touches, and the release turns them into censure boxes as one undo step.
//
// The mode's state (the flag, the word items with their texts and pages, the words read from
// the document) is its own; it reaches the rest of the editor through the editor's interface.
//
// Contract: owned by the editor, on the UI thread; the canvas outlives it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/word_cache.h"
#include "core/geometry.h"
#include "tk/interp.h"

class PDFEditorV10;

namespace app {

class CensorMode {
 public:
  explicit CensorMode(PDFEditorV10& editor) : editor_(editor) {}
  CensorMode(const CensorMode&) = delete;
  CensorMode& operator=(const CensorMode&) = delete;

  bool on() const { return on_; }
  const std::vector<int>& selected_word_items() const { return selected_word_items_; }
  const std::map<int, std::string>& word_rect_to_text() const { return word_rect_to_text_; }
  const std::map<int, int>& word_rect_to_page() const { return word_rect_to_page_; }

  // The button's command: on, the selection is emptied and the layer built; off, the layer
  // goes and the view is rebuilt.
  void toggle();
  // The layer over the pages on the canvas (after a rebuild of the view while the mode is on).
  void build_layer();
  // The layer over pages that scrolled in, and away from those that left the canvas.
  void add_layer(const std::vector<int>& pages);
  void drop_layer(const std::vector<int>& pages);
  // Highlights and collects the words the pointer touched on its way from the gesture's last
  // sample to `event` (under the pointer at the press), in the order it reached them.
  void select_word_under_cursor(const tk::Event& event);
  // The collected words become censure boxes, as one step; highlights cleared.
  void censor_selected_text();
  // The pointer while the mode is on: a press starts a new sweep; the release censors and
  // reports true when words were collected (otherwise the ordinary release runs). A gesture
  // begun on a page without text says so, once per document.
  void press(const tk::Event& event);
  bool release(const tk::Event& event);

 private:
  PDFEditorV10& editor_;
  bool on_ = false;
  std::vector<int> selected_word_items_;
  std::map<int, std::string> word_rect_to_text_;
  std::map<int, int> word_rect_to_page_;
  WordCache word_cache_;                     // the words of the open document's pages, read once
  std::optional<quorel::Point> last_point_;  // the gesture's last sample, canvas pixels
  bool pressed_on_page_without_text_ = false;
  std::weak_ptr<const pdf::Bytes> told_no_text_;  // the document already told it has no text

  bool page_without_text_at(const quorel::Point& p);
  void tell_no_text_once();
};

}  // namespace app
