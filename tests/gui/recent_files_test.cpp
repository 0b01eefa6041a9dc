// The recent files and the start screen: the list kept by opening and saving, the Open button's
// menu, the hint and the entries on the canvas before a document is open, a file that is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "gui/ui/appearance.h"
#include "harness.h"
#include "model/theme.h"
#include "platform/utf8_path.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class RecentFilesTest : public GuiTest {
 protected:
  std::string pdf(const std::string& name) {
    return platform::utf8_of(write_pages(dir.path() / platform::path_from_utf8(name), 1));
  }
  // The stored list, as the preferences file holds it.
  nlohmann::json stored() const {
    const auto text = read_prefs();
    if (!text) return nullptr;
    const auto prefs = nlohmann::json::parse(*text);
    return prefs.contains("recent_files") ? prefs["recent_files"] : nlohmann::json(nullptr);
  }
  std::vector<CanvasItem> start_items() const {
    return items(canvas_of(*app).ops(), "start_screen");
  }
  std::vector<CanvasItem> entry_items() const {
    return items(canvas_of(*app).ops(), "start_recent");
  }
  // A click on the canvas item `item`, at the middle of its box.
  void click_item(const CanvasItem& item) {
    tk::Canvas c = canvas_of(*app).ops();
    const auto box = c.bbox(tk::Canvas::id(item.id));
    ASSERT_TRUE(box);
    click(canvas_of(*app).path(), static_cast<int>((box->x0 + box->x1) / 2 - c.canvasx(0)),
          static_cast<int>((box->y0 + box->y1) / 2 - c.canvasy(0)));
    pump();
    settle(*interp, *app);
  }
  std::vector<std::string> menu_labels() {
    sidebar_of(*app).fill_recent_menu();
    std::vector<std::string> labels;
    for (int i = 0; i < sidebar_of(*app).recent_menu().size(); ++i)
      labels.push_back(sidebar_of(*app).recent_menu().label(i));
    return labels;
  }
  testpdf::TempDir dir;
};

// Opening and saving put the file first, once; the menu lists them most recent first, and its
// entries open them. Names full of Tcl's special characters are shown and opened as they are.
TEST_F(RecentFilesTest, OpenAndSaveKeepTheListMostRecentFirst) {
  write_prefs(R"({"language": "fr"})");
  PDFEditorV10& a = start_app();
  const std::string first = pdf("un [1] $x {y}; z.pdf");
  const std::string second = pdf("deux.pdf");
  const std::string saved =
      platform::utf8_of(dir.path() / platform::path_from_utf8("trois été.pdf"));
  for (const std::string& path : {first, second, first}) {
    dialogs.open_file_answers.push_back(path);
    click_button(sidebar_of(a).btn_open().path());
    settle(*interp, a);
  }
  EXPECT_EQ(stored(), nlohmann::json({first, second}));
  dialogs.save_file_answers.push_back(saved);
  ASSERT_TRUE(a.save_pdf_edit(true));
  EXPECT_EQ(stored(), nlohmann::json({saved, first, second}));

#ifndef _WIN32
  // "▾" shows the menu under the Open button; Escape closes it. (Windows shows a menu in a
  // loop of its own until the user picks or leaves, which generated events cannot reach.)
  ui::Menu& menu = sidebar_of(a).recent_menu();
  click_button(sidebar_of(a).btn_recent().path());
  pump();
  EXPECT_EQ(interp->call({"winfo", "ismapped", menu.path()}), "1");
  EXPECT_EQ(menu.size(), 3);
  key(menu.path(), "Escape");
  pump();
  EXPECT_EQ(interp->call({"winfo", "ismapped", menu.path()}), "0");
#endif
  const std::vector<std::string> labels = menu_labels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].rfind("trois été.pdf — ", 0), 0u) << labels[0];
  EXPECT_EQ(labels[1].rfind("un [1] $x {y}; z.pdf — ", 0), 0u) << labels[1];
  EXPECT_EQ(labels[2].rfind("deux.pdf — ", 0), 0u) << labels[2];
  sidebar_of(a).recent_menu().invoke(2);
  settle(*interp, a);
  EXPECT_EQ(file_path_of(a), second);
  EXPECT_EQ(stored(), nlohmann::json({second, saved, first}));
  sidebar_of(a).recent_menu().invoke(1);  // the entry of the name with [ ] $ { } ;
  settle(*interp, a);
  EXPECT_EQ(file_path_of(a), first);
  // The Open button itself still asks for a file.
  dialogs.open_file_answers.push_back(std::nullopt);
  click_button(sidebar_of(a).btn_open().path());
  EXPECT_EQ(dialogs.of_kind(Kind::open_file).size(), 4u);
  EXPECT_EQ(file_path_of(a), first);
}

// Before a document is open the canvas holds the hint and the recent files; a missing file is
// greyed, in the menu too, and a click on it removes it and says so in the user's language; a
// click on a file that is there opens it, and the start screen goes.
TEST_F(RecentFilesTest, StartScreenOffersTheListAndDropsAMissingFile) {
  const std::string there = pdf("là.pdf");
  const std::string gone = platform::utf8_of(dir / "parti.pdf");
  write_prefs(nlohmann::json({{"language", "en"}, {"recent_files", {gone, there}}}).dump());
  PDFEditorV10& a = start_app();
  pump();

  std::vector<CanvasItem> shown = start_items();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().text, "Open a PDF… (📂 Open PDF or Ctrl+O)");
  std::vector<CanvasItem> entries = entry_items();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0].text.find("parti.pdf"), std::string::npos);
  EXPECT_NE(entries[0].text.find("(not found)"), std::string::npos);
  const std::string text = quorel::color("text");
  EXPECT_NE(entries[0].fill, text);  // greyed
  EXPECT_EQ(entries[1].fill, text);
  // Greyed, still readable on the canvas.
  EXPECT_GE(quorel::contrast_ratio(ui::rgb_of(*interp, entries[0].fill),
                                   ui::rgb_of(*interp, quorel::color("bg_dark"))),
            4.5);
  sidebar_of(a).fill_recent_menu();
  ui::Menu& menu = sidebar_of(a).recent_menu();
  ASSERT_EQ(menu.size(), 2);
  EXPECT_NE(menu.foreground(0), menu.foreground(1));

  click_item(entries[0]);
  const auto warnings = dialogs.of_kind(Kind::warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("no longer exists"), std::string::npos);
  EXPECT_NE(warnings[0].message.find(gone), std::string::npos);
  EXPECT_EQ(stored(), nlohmann::json({there}));
  EXPECT_FALSE(document_of(a));
  entries = entry_items();
  ASSERT_EQ(entries.size(), 1u);

  click_item(entries[0]);
  ASSERT_TRUE(document_of(a));
  EXPECT_EQ(file_path_of(a), there);
  EXPECT_TRUE(start_items().empty());
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

// The hint stays while no document could be opened, and a damaged list in the preferences
// shows what it holds that is usable.
TEST_F(RecentFilesTest, HintStaysWithoutADocumentAndADamagedListIsReadAround) {
  const std::string there = pdf("ok.pdf");
  write_prefs(
      nlohmann::json({{"language", "fr"},
                      {"recent_files", {3, nullptr, there, nlohmann::json::array(), there}}})
          .dump());
  PDFEditorV10& a = start_app();
  pump();
  ASSERT_EQ(entry_items().size(), 1u);
  const std::string broken = platform::utf8_of(dir.path() / platform::path_from_utf8("cassé.pdf"));
  const std::string junk = "not a PDF at all";
  testpdf::write_file(broken, pdf::Bytes(junk.begin(), junk.end()));
  dialogs.open_file_answers.push_back(broken);
  click_button(sidebar_of(a).btn_open().path());
  pump();
  EXPECT_EQ(dialogs.of_kind(Kind::error).size(), 1u);
  EXPECT_FALSE(document_of(a));
  const std::vector<CanvasItem> shown = start_items();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().text, "Ouvrez un PDF… (📂 Ouvrir PDF ou Ctrl+O)");
  // The damaged value goes back as it was: nobody wrote the list.
  EXPECT_EQ(stored().size(), 5u);
  // A language switch relabels it.
  a.lang = "en";
  a.apply_language();
  pump();
  EXPECT_EQ(start_items().front().text, "Open a PDF… (📂 Open PDF or Ctrl+O)");
}

}  // namespace
}  // namespace gui_test
