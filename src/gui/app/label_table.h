#pragma once
// LabelTable: the translated texts of the window's widgets. Each widget is registered once,
// where it is built, with how its text comes from a text table (a key, its fallback when the
// table may lack it, a decoration); a language switch replays the table, so the relabelling
// cannot forget a widget or disagree with the construction.
//
// Contract: a registered widget object must outlive the table (they are members of the same
// owner); replaying sets the text of whatever widget the object holds at that time.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/translations.h"

namespace app {

class LabelTable {
 public:
  // A widget's text in table `t`.
  using Text = std::function<std::string(const quorel::TextTable& t)>;

  struct Entry {
    std::function<std::string()> shown;           // the widget's text now
    std::function<void(const std::string&)> set;  // gives it a new one
    Text text;
  };

  explicit LabelTable(std::function<quorel::TextTable()> table) : table_(std::move(table)) {}

  // The text of `key` (strict, or with `fallback`), followed by `suffix`.
  static Text keyed(std::string key, std::optional<std::string> fallback = std::nullopt,
                    std::string suffix = "") {
    return [key = std::move(key), fallback = std::move(fallback),
            suffix = std::move(suffix)](const quorel::TextTable& t) {
      return (fallback ? quorel::tr(t, key, *fallback) : quorel::tr(t, key)) + suffix;
    };
  }

  // Registers `widget` (anything with `text()` and `set_text`) and returns its text in the
  // current table, for the widget's construction.
  template <typename Widget>
  std::string add(Widget& widget, Text text) {
    std::string now = text(table_());
    entries_.push_back({[&widget] { return widget.text(); },
                        [&widget](const std::string& s) { widget.set_text(s); }, std::move(text)});
    return now;
  }
  template <typename Widget>
  std::string add(Widget& widget, std::string key,
                  std::optional<std::string> fallback = std::nullopt) {
    return add(widget, keyed(std::move(key), std::move(fallback)));
  }

  // Every registered widget takes its text in `t`.
  void relabel(const quorel::TextTable& t) const {
    for (const Entry& e : entries_) e.set(e.text(t));
  }

  const std::vector<Entry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::function<quorel::TextTable()> table_;
  std::vector<Entry> entries_;
};

}  // namespace app
