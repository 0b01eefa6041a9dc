#pragma once
// Reads of a window's whole widget tree, for checks that must hold for every widget a window
// shows (texts that fit, texts in the language chosen), not only for the ones a test names.

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "gui/tk/interp.h"

namespace gui_test {

// `top` and every widget under it, parents before their children.
inline std::vector<std::string> widget_tree(tk::Interp& interp, const std::string& top) {
  std::vector<std::string> out{top};
  for (size_t i = 0; i < out.size(); ++i)
    for (const std::string& child : interp.call_list({"winfo", "children", out[i]}))
      out.push_back(child);
  return out;
}

// The texts the viewable widgets of the tree show: labels, buttons and check boxes, each entry
// of a list box, a combo box's value and choices.
struct ShownText {
  std::string path, text;
};
inline std::vector<ShownText> shown_texts(tk::Interp& interp, const std::string& top) {
  std::vector<ShownText> out;
  for (const std::string& w : widget_tree(interp, top)) {
    if (interp.call({"winfo", "viewable", w}) != "1") continue;
    const std::string cls = interp.call({"winfo", "class", w});
    if (cls == "Label" || cls == "Button" || cls == "Checkbutton") {
      out.push_back({w, interp.call({w, "cget", "-text"})});
    } else if (cls == "Listbox") {
      for (const std::string& item : interp.call_list({w, "get", 0, "end"}))
        out.push_back({w, item});
    } else if (cls == "TCombobox") {
      out.push_back({w, interp.call({w, "get"})});
      for (const std::string& v : interp.call_list({w, "cget", "-values"})) out.push_back({w, v});
    }
  }
  return out;
}

// What is left of `text` once every text of `table` (of three characters or more) and every
// one of `kept` are taken out, longest first, with what holds no letter: empty when the text is
// made of them, numbers and punctuation only.
inline std::string words_not_from(const std::string& text,
                                  const std::map<std::string, std::string>& table,
                                  const std::vector<std::string>& kept) {
  std::vector<std::string> known = kept;
  for (const auto& [key, value] : table)
    if (value.size() >= 3) known.push_back(value);
  std::sort(known.begin(), known.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string rest = text;
  for (const std::string& k : known) {
    if (k.empty()) continue;
    for (size_t at = rest.find(k); at != std::string::npos; at = rest.find(k, at))
      rest.replace(at, k.size(), " ");
  }
  // A letter left, ASCII or accented Latin, is a word the table did not give.
  const bool letter = std::any_of(rest.begin(), rest.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || u == 0xC3 || u == 0xC5;
  });
  return letter ? rest : std::string();
}

}  // namespace gui_test
