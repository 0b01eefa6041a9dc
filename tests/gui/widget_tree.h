#pragma once
// Reads of a window's whole widget tree, for checks that must hold for every widget a window
// shows (texts that fit, texts in the language chosen), not only for the ones a test names.

#include <string>
#include <vector>

#include "tk/interp.h"

namespace gui_test {

// `top` and every widget under it, parents before their children.
inline std::vector<std::string> widget_tree(tk::Interp& interp, const std::string& top) {
  std::vector<std::string> out{top};
  for (size_t i = 0; i < out.size(); ++i)
    for (const std::string& child : interp.call_list({"winfo", "children", out[i]}))
      out.push_back(child);
  return out;
}

// The viewable widgets of the tree that show a text of their own (labels, buttons, check
// boxes), with that text.
struct ShownText {
  std::string path, text;
};
inline std::vector<ShownText> shown_texts(tk::Interp& interp, const std::string& top) {
  std::vector<ShownText> out;
  for (const std::string& w : widget_tree(interp, top)) {
    const std::string cls = interp.call({"winfo", "class", w});
    if (cls != "Label" && cls != "Button" && cls != "Checkbutton") continue;
    if (interp.call({"winfo", "viewable", w}) != "1") continue;
    out.push_back({w, interp.call({w, "cget", "-text"})});
  }
  return out;
}

}  // namespace gui_test
