#pragma once
// StartScreen: what the canvas shows while no document is open: a short hint, and the recent
// files as entries that a click opens (a missing one greyed; the click then removes it).
//
// Contract: made with the canvas, on the UI thread. The editor draws it when a rebuild finds
// no document and when the canvas changes size; any rebuild with a document clears the canvas.

#include <functional>
#include <string>
#include <vector>

#include "gui/app/recent_entries.h"
#include "gui/tk/canvas.h"
#include "model/translations.h"

namespace app {

class StartScreen {
 public:
  struct Hooks {
    std::function<quorel::TextTable()> table;
    std::function<void(const std::string& path)> open;  // a click on an entry
  };
  StartScreen(tk::Interp& interp, tk::Canvas canvas, Hooks hooks)
      : interp_(interp), canvas_(std::move(canvas)), hooks_(std::move(hooks)) {}

  // Replaces its items by the hint and the recent files, centred in the visible canvas.
  void draw();
  // A press at canvas point (x, y): true when it fell on an entry, which is then opened.
  bool press(double x, double y);

  // Every item carries this tag; each entry also "start_recent" and "start_recent_<i>".
  static constexpr const char* kTag = "start_screen";
  const std::vector<RecentEntry>& entries() const { return entries_; }

 private:
  tk::Interp& interp_;
  tk::Canvas canvas_;
  Hooks hooks_;
  std::vector<RecentEntry> entries_;
};

}  // namespace app
