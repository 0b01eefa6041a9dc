#pragma once
// What the Modify tab's tests share: the app started on the Modify tab, small PDFs made on the
// spot (page i of a file with prefix "A" holds the one word "A<i+1>"), and reads of the grid.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "gui/app/merge.h"
#include "harness.h"
#include "pdf/ops/page_words.h"
#include "support/pdf_builder.h"
#include "view_helpers.h"

namespace gui_test {

// The first word of every page ("" for a page without words).
inline std::vector<std::string> page_words(const pdf::Document& doc) {
  std::vector<std::string> out;
  for (int p = 0; p < doc.page_count(); ++p) {
    std::vector<quorel::Word> words = quorel::get_page_words(doc, p);
    out.push_back(words.empty() ? "" : words.front().text);
  }
  return out;
}

class ModifyTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    write_prefs(R"({"default_tab": "merge"})");
  }

  ModifyTab& tab() {
    if (!app) start_app();
    return *app->merge_tab;
  }

  // Bytes of a PDF whose pages hold the words prefix+"1" … prefix+N.
  static pdf::Bytes named_pages(const std::string& prefix, int pages) {
    std::vector<testpdf::Page> list;
    for (int i = 1; i <= pages; ++i)
      list.push_back(testpdf::text_page({prefix + std::to_string(i)}));
    return testpdf::build_pdf(list);
  }
  // Such a PDF written as `name` in the test's folder; returns its path.
  std::string pdf_file(const std::string& name, const std::string& prefix, int pages) {
    testpdf::write_file(dir / name, named_pages(prefix, pages));
    return (dir / name).string();
  }
  // Picks a tab through its button in the tab bar, as the user does.
  void pick(const std::string& label) {
    click_button(app->tabview.button_path(label));
    pump();
  }
  void to_editor() { pick(app->tab_names.edit); }
  void to_modify() { pick(app->tab_names.merge); }
  // Adds files through the add command, the dialog answering `paths`.
  void add(const std::vector<std::string>& paths) {
    dialogs.open_files_answers.push_back(paths);
    tab()._add_files();
  }

  // `grid info` of a widget, as option → value.
  std::map<std::string, std::string> grid_info(const ui::Widget& w) {
    std::map<std::string, std::string> out;
    auto words = interp->call_list({"grid", "info", w.geometry_path()});
    for (size_t i = 0; i + 1 < words.size(); i += 2) out[words[i]] = words[i + 1];
    return out;
  }
  int grid_row(const ui::Widget& w) { return std::stoi(grid_info(w).at("-row")); }

  // The headers of the whole grid (those near the view are on the canvas).
  std::vector<std::string> headers() { return tab().grid->header_texts(); }
  // "k/n" of every card, in grid order.
  std::vector<std::string> card_labels() {
    std::vector<std::string> out;
    for (const auto& c : tab().grid->cards()) out.push_back(c.count.text());
    return out;
  }
  const std::vector<app::ThumbnailGrid::Card>& cards() { return tab().grid->cards(); }
  // Lets the grid render the thumbnails it has scheduled.
  void settle_grid() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tab().grid->rendering() && std::chrono::steady_clock::now() < deadline)
      interp->do_one_event(false);
    interp->update();
  }
  // Lets the running merge end (its dialog shown), the event loop running meanwhile.
  void finish_merge() {
    EXPECT_TRUE(run_until(
        *interp, [&] { return !tab().merging(); }, 60000))
        << "the merge did not end";
  }
  // Only the empty-state text shows: no card, no header, the text in the content area.
  bool only_placeholder() {
    return tab().grid->cards().empty() && tab().grid->headers().empty() &&
           tab().grid->placeholder() && tab().grid->placeholder().manager() == "grid";
  }

  testpdf::TempDir dir;
};

}  // namespace gui_test
