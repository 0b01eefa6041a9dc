// The "Signets" section: the document's outline as a tree built as it is opened, a click
// going to the destination's page; no section for a document without one.

#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

constexpr int kPages = 40;

// 40 pages; the outline: "Intro" (page 1), "Part two" (page 11) holding "Deep" (page 36,
// 400 points down), "End" (page 40).
std::filesystem::path write_outlined(const std::filesystem::path& path) {
  const int first_page = 8;  // object number of page 1
  auto page_ref = [&](int page) { return std::to_string(first_page + page - 1) + " 0 R"; };
  std::string kids;
  for (int p = 1; p <= kPages; ++p) kids += page_ref(p) + " ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>",
      "<< /Type /Outlines /First 4 0 R /Last 7 0 R /Count 3 >>",
      "<< /Title (Intro) /Parent 3 0 R /Next 5 0 R /Dest [" + page_ref(1) + " /Fit] >>",
      "<< /Title (Part two) /Parent 3 0 R /Prev 4 0 R /Next 7 0 R /First 6 0 R /Last 6 0 R "
      "/Count -1 /Dest [" +
          page_ref(11) + " /Fit] >>",
      "<< /Title (Deep) /Parent 5 0 R /Dest [" + page_ref(36) + " /XYZ 0 392 0] >>",
      "<< /Title (End) /Parent 3 0 R /Prev 5 0 R /Dest [" + page_ref(40) + " /Fit] >>",
  };
  for (int p = 1; p <= kPages; ++p)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return write_raw_pdf(path, objects);
}

class OutlineTest : public GuiTest {
 protected:
  PDFEditorV10& open(const std::filesystem::path& path) {
    if (!app) {
      write_prefs(R"({"language": "fr"})");
      start_app();
    }
    dialogs.open_file_answers.push_back(path.string());
    click_button(sidebar_of(*app).btn_open().path());
    settle(*interp, *app);
    return *app;
  }
  bool in_view(int page) const {
    const auto v = page_view_of(*app).pages_in_view();
    return std::find(v.begin(), v.end(), page) != v.end();
  }
  // A click on row `row` of the list, as the user's selects it alone.
  void click_row(int row) {
    ui::Listbox& list = sidebar_of(*app).outline().list();
    list.clear_selection();
    list.select(row);
    interp->generate(list.path(), "<<ListboxSelect>>");
    pump();
    settle(*interp, *app);
  }
  bool mapped(const ui::Widget& w) const {
    return interp->call({"winfo", "ismapped", w.geometry_path()}) == "1";
  }
  testpdf::TempDir dir;
};

// The top level is listed first; opening "Part two" lists its child and goes to its page; a
// click on "Deep" goes to page 36; closing the parent takes the child out of the list again.
TEST_F(OutlineTest, TheTreeOpensOnDemandAndAClickGoesToThePage) {
  PDFEditorV10& a = open(write_outlined(dir / "outlined.pdf"));
  app::OutlinePanel& o = sidebar_of(a).outline();
  ASSERT_TRUE(o.shown());
  pump();
  EXPECT_TRUE(mapped(o.frame()));
  EXPECT_EQ(o.btn_toggle().text(), "▼ SIGNETS");
  EXPECT_EQ(o.list().items(), (std::vector<std::string>{"  Intro", "▸ Part two", "  End"}));

  const struct {
    int row;
    std::vector<std::string> listed;
    int page;  // in view afterwards
  } clicks[] = {
      {1, {"  Intro", "▾ Part two", "     Deep", "  End"}, 10},
      {2, {"  Intro", "▾ Part two", "     Deep", "  End"}, 35},
      {3, {"  Intro", "▾ Part two", "     Deep", "  End"}, 39},
      {1, {"  Intro", "▸ Part two", "  End"}, 10},
      {0, {"  Intro", "▸ Part two", "  End"}, 0},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.row);
    click_row(c.row);
    EXPECT_EQ(o.list().items(), c.listed);
    EXPECT_TRUE(in_view(c.page));
  }
  // "Deep" lies 400 points down page 36: the view's top is near that point, not the page's.
  click_row(1);
  click_row(2);
  const quorel::PagePos& deep = a.page_positions().at(35);
  EXPECT_NEAR(canvas_of(a).ops().canvasy(0), deep.y + 400 * zoom_of(a) - 30, 2);

  o.toggle();
  pump();
  EXPECT_EQ(o.btn_toggle().text(), "▶ SIGNETS");
  EXPECT_FALSE(mapped(o.list()));
}

// A document without an outline has no section; opening one after an outlined document
// removes it.
TEST_F(OutlineTest, NoOutlineNoSection) {
  PDFEditorV10& a = open(write_outlined(dir / "outlined.pdf"));
  ASSERT_TRUE(sidebar_of(a).outline().shown());
  open(write_pages(dir / "plain.pdf", 3));
  pump();
  EXPECT_FALSE(sidebar_of(a).outline().shown());
  EXPECT_FALSE(mapped(sidebar_of(a).outline().frame()));
  EXPECT_TRUE(sidebar_of(a).outline().rows().empty());
}

}  // namespace
}  // namespace gui_test
