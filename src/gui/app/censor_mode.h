#pragma once
// CensorMode: censoring by text selection. While the mode is on, an invisible word layer lies
// over the pages on the canvas; a press-drag-release sweep highlights and collects the words it
// touches, and the release turns them into censure boxes as one undo step.
//
// The mode's state (the flag, the word items with their texts and pages, the words read from
// the document) is its own; it reads the document and adds the boxes through the session, and
// reaches the canvas and the rest of the editor through its hooks.
//
// Contract: owned by the editor, on the UI thread; the session outlives it, and the canvas is
// made before the mode is first used.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/document_session.h"
#include "gui/app/word_cache.h"
#include "gui/tk/canvas.h"
#include "gui/tk/interp.h"
#include "model/geometry.h"
#include "model/translations.h"

namespace app {

class CensorMode {
 public:
  struct Hooks {
    // The canvas the layer lies on (made after the mode).
    std::function<tk::Canvas()> canvas;
    std::function<quorel::TextTable()> table;
    // Where the pages lie on the canvas, and the zoom they were laid out at.
    std::function<const std::vector<quorel::PagePos>&()> layout;
    std::function<double()> zoom;
    // The pages placed on the canvas now.
    std::function<std::vector<int>()> placed_pages;
    // The mode's button and the canvas's pointer show the mode.
    std::function<void(bool on)> show_mode;
    // The object selection was emptied: its box follows.
    std::function<void()> selection_changed;
    // The buttons follow the mode's selection.
    std::function<void()> state_changed;
    // The view is drawn again (the records, with the boxes just made).
    std::function<void()> rebuild;
    std::function<void(const std::string& title, const std::string& text)> show_info;
  };

  CensorMode(DocumentSession& session, Hooks hooks) : session_(session), hooks_(std::move(hooks)) {}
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
  DocumentSession& session_;
  Hooks hooks_;
  bool on_ = false;
  std::vector<int> selected_word_items_;
  std::map<int, std::string> word_rect_to_text_;
  std::map<int, int> word_rect_to_page_;
  WordCache word_cache_;                     // the words of the open document's pages, read once
  std::optional<quorel::Point> last_point_;  // the gesture's last sample, canvas pixels
  bool pressed_on_page_without_text_ = false;
  std::weak_ptr<const pdf::Bytes> told_no_text_;  // the document already told it has no text

  quorel::Point canvas_point(const tk::Event& event) const;
  bool page_without_text_at(const quorel::Point& p);
  void tell_no_text_once();
};

}  // namespace app
