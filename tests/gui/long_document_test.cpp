// The page view on long documents: the cache's budget, pages placed and dropped as the view
// moves, what is drawn over a page that scrolls in, the wheel, and the zoom keeping its place.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "harness.h"
#include "model/constants.h"
#include "model/gestures.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

class LongDocumentTest : public GuiTest {
 protected:
  PDFEditorV10& start() {
    write_prefs(R"({"language": "fr"})");
    return start_app();
  }
  void open(const std::filesystem::path& path) {
    dialogs.open_file_answers.push_back(path.string());
    click_button(sidebar_of(*app).btn_open().path());
    settle(*interp, *app);
  }
  // Scrolls the canvas to `fraction` of its height and lets the view follow.
  void scroll_to(double fraction) {
    canvas_of(*app).ops().yview({"moveto", fraction});
    pump();
    settle(*interp, *app);
  }
  bool in_view(int page) {
    auto v = page_view_of(*app).pages_in_view();
    return std::find(v.begin(), v.end(), page) != v.end();
  }
  std::vector<CanvasItem> pages() const { return page_items_of(items(canvas_of(*app).ops())); }
  testpdf::TempDir dir;
};

// 120 pages at zoom 4 hold far more pixels than the budget: scrolled through from top to
// bottom, the cache stays within it (the pages shown aside), the pages in view are drawn, and
// pages far behind are dropped from the canvas.
TEST_F(LongDocumentTest, TheBudgetHoldsAndPagesFollowTheView) {
  PDFEditorV10& a = start();
  zoom_of(a) = quorel::ZOOM_MAX;
  open(write_pages(dir / "long.pdf", 120, 300, 400));
  const app::PageCache& cache = page_view_of(a).cache();
  const std::int64_t page_pixels =
      std::int64_t{pdf::rendered_extent(300, 4)} * pdf::rendered_extent(400, 4);
  ASSERT_GT(120 * page_pixels, 4 * cache.budget());
  for (int step = 0; step <= 10; ++step) {
    SCOPED_TRACE(step);
    scroll_to(step / 10.0);
    const std::int64_t shown = cache.pixels_of([&](int p) { return page_view_of(a).placed(p); });
    EXPECT_LE(cache.pixels(), std::max(cache.budget(), shown));
    for (int p : page_view_of(a).pages_in_view()) EXPECT_TRUE(a.shown_page_image(p)) << p;
    EXPECT_EQ(pages().size(), page_view_of(a).placed_pages().size());
    EXPECT_LT(pages().size(), 12u);
  }
  EXPECT_TRUE(in_view(118));  // the left page of the last row (the view is one page wide)
  EXPECT_TRUE(items(canvas_of(a).ops(), "page_0").empty());
  EXPECT_TRUE(items(canvas_of(a).ops(), "page_label_0").empty());
  // Only pages shown or in the margin were rendered: far fewer than the document holds.
  EXPECT_LT(cache.renders(), 80);
}

// The selection display of an object on a page out of view appears when the page scrolls in,
// over it; so do the words of censor mode, which a sweep then censors.
TEST_F(LongDocumentTest, SelectionAndWordsOfAPageScrolledIntoView) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 40));
  quorel::Annotation box = quorel::create_shape_annotation(30, "rectangle", 100, 100);
  gui_test::append_record(a, box);
  editing_of(a).select({box.id});
  a.update_view();
  settle(*interp, a);
  EXPECT_TRUE(in_view(30));  // a new selection brings its page into view
  // Scrolled away, the page goes with its selection display.
  canvas_of(a).ops().yview({"moveto", 0});
  pump();
  settle(*interp, a);
  ASSERT_FALSE(in_view(30));
  EXPECT_TRUE(items(canvas_of(a).ops(), "selection").empty());

  page_view_of(a).bring_into_view(30);
  settle(*interp, a);
  ASSERT_TRUE(in_view(30));
  EXPECT_EQ(items(canvas_of(a).ops(), "annot_" + box.id).size(), 1u);
  EXPECT_EQ(items(canvas_of(a).ops(), "selection").size(), 1u);
  EXPECT_EQ(items(canvas_of(a).ops(), "resize_handle").size(), 8u);
  // The page's items keep the order of a full drawing: its object above its image, the
  // selection on top.
  auto all = items(canvas_of(a).ops());
  auto index = [&](const std::string& tag) {
    return std::find_if(all.begin(), all.end(),
                        [&](const CanvasItem& i) { return i.has_tag(tag); }) -
           all.begin();
  };
  EXPECT_LT(index("page_30"), index("annot_" + box.id));
  EXPECT_LT(index("annot_" + box.id), index("selection"));
  if (page_view_of(a).placed(31)) {
    EXPECT_LT(index("annot_" + box.id), index("page_31"));
  }

  a.toggle_text_selection();
  canvas_of(a).ops().yview({"moveto", 0});
  pump();
  settle(*interp, a);
  page_view_of(a).bring_into_view(34);
  settle(*interp, a);
  std::vector<int> word_pages;
  for (const auto& [item, page] : a.word_rect_to_page()) word_pages.push_back(page);
  ASSERT_NE(std::find(word_pages.begin(), word_pages.end(), 34), word_pages.end());
  EXPECT_EQ(std::find(word_pages.begin(), word_pages.end(), 0), word_pages.end());

  // Sweep "Page" on page 35 (index 34).
  const quorel::PagePos& pos = a.page_positions().at(34);
  const std::vector<quorel::Word> words = quorel::get_page_words(*document_of(a), 34);
  ASSERT_FALSE(words.empty());
  tk::Canvas c = canvas_of(a).ops();
  const int x = static_cast<int>((pos.x + (words[0].x0 + words[0].x1) / 2) - c.canvasx(0));
  const int y = static_cast<int>((pos.y + (words[0].y0 + words[0].y1) / 2) - c.canvasy(0));
  const std::string cv = canvas_of(a).path();
  press(cv, x, y);
  motion(cv, x + 1, y);
  release(cv, x + 1, y);
  ASSERT_EQ(a.annotations().size(), 2u);
  EXPECT_TRUE(a.annotations().back().is_redaction);
  EXPECT_EQ(a.annotations().back().page, 34);
}

// The wheel scrolls (Shift: sideways), Control with it still zooms, and a zoom keeps the part
// of the document in view.
TEST_F(LongDocumentTest, TheWheelScrollsAndTheZoomKeepsItsPlace) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 200));
  const std::string cv = canvas_of(a).path();
  const double top = canvas_of(a).ops().yview().first;
  interp->generate(cv, "<Button-5>", {"-x", 50, "-y", 50});
  EXPECT_GT(canvas_of(a).ops().yview().first, top);
  interp->generate(cv, "<Button-4>", {"-x", 50, "-y", 50});
  EXPECT_DOUBLE_EQ(canvas_of(a).ops().yview().first, top);
  interp->generate(cv, "<MouseWheel>", {"-delta", -120, "-x", 50, "-y", 50});
  EXPECT_GT(canvas_of(a).ops().yview().first, top);
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.0);

  a.change_zoom(1.0);  // two pages wide no longer fit
  settle(*interp, a);
  const double left = canvas_of(a).ops().xview().first;
  interp->generate(cv, "<Shift-Button-5>", {"-x", 50, "-y", 50});
  EXPECT_GT(canvas_of(a).ops().xview().first, left);
  interp->generate(cv, "<Control-Button-5>", {"-x", 50, "-y", 50});
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.85);

  page_view_of(a).bring_into_view(120);
  settle(*interp, a);
  ASSERT_TRUE(in_view(120));
  a.change_zoom(0.2);
  settle(*interp, a);
  EXPECT_TRUE(in_view(120));
  EXPECT_TRUE(a.shown_page_image(120));
  EXPECT_EQ(a.shown_page_image(120)->width(), pdf::rendered_extent(612, zoom_of(a)));
}

// Choosing a target page brings it into view; so does an object added or pasted onto a page
// out of view; Page Down, Page Up, End and Home scroll the view.
TEST_F(LongDocumentTest, TargetPagesAndNewObjectsComeIntoViewAndKeysScroll) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 200));
  sidebar_of(a).page_combo().pick("150");
  settle(*interp, a);
  EXPECT_TRUE(in_view(149));

  scroll_to(0);
  ASSERT_FALSE(in_view(149));
  a.add_shape_object("rectangle");
  settle(*interp, a);
  EXPECT_TRUE(in_view(149));
  EXPECT_EQ(items(canvas_of(a).ops(), "selection").size(), 1u);
  a.copy_annotations();
  scroll_to(0);
  a.paste_annotations();
  settle(*interp, a);
  EXPECT_TRUE(in_view(149));
  EXPECT_EQ(items(canvas_of(a).ops(), "selection").size(), 1u);

  scroll_to(0);
  const std::string root = a.root.path();
  auto key = [&](const char* keysym) {
    interp->generate(root, std::string("<KeyPress-") + keysym + ">");
    pump();
  };
  key("Next");
  const double one = canvas_of(a).ops().yview().first;
  EXPECT_GT(one, 0);
  key("End");
  EXPECT_DOUBLE_EQ(canvas_of(a).ops().yview().second, 1.0);
  key("Prior");
  EXPECT_LT(canvas_of(a).ops().yview().second, 1.0);
  key("Home");
  EXPECT_DOUBLE_EQ(canvas_of(a).ops().yview().first, 0.0);
  settle(*interp, a);
  EXPECT_TRUE(in_view(0));
}

// With nothing selected the arrow keys scroll the view by a known step (a larger one with
// Shift) and stop at the ends; with a selection they move the objects and the view stays.
TEST_F(LongDocumentTest, ArrowKeysScrollTheViewWhenNothingIsSelected) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 200));
  scroll_to(0);
  const std::string root = a.root.path();
  const double height =
      canvas_of(a).ops().scrollregion()->y1 - canvas_of(a).ops().scrollregion()->y0;
  auto top = [&] { return canvas_of(a).ops().yview().first * height; };
  auto key = [&](const char* sequence) {
    interp->generate(root, sequence);
    pump();
  };
  key("<KeyPress-Down>");
  EXPECT_NEAR(top(), quorel::ARROW_SCROLL_STEP, 1);
  key("<Shift-KeyPress-Down>");
  EXPECT_NEAR(top(), quorel::ARROW_SCROLL_STEP + quorel::ARROW_SCROLL_STEP_SHIFT, 1);
  key("<KeyPress-Up>");
  EXPECT_NEAR(top(), quorel::ARROW_SCROLL_STEP_SHIFT, 1);
  key("<Shift-KeyPress-Up>");
  key("<KeyPress-Up>");
  EXPECT_DOUBLE_EQ(canvas_of(a).ops().yview().first, 0.0);  // never above the top
  key("<KeyPress-End>");
  key("<KeyPress-Down>");
  EXPECT_DOUBLE_EQ(canvas_of(a).ops().yview().second, 1.0);  // nor below the bottom

  scroll_to(0);
  a.add_shape_object("rectangle");  // page 1, selected
  settle(*interp, a);
  const double before = top();
  const double y = a.annotations().back().y;
  key("<KeyPress-Down>");
  EXPECT_DOUBLE_EQ(top(), before);
  EXPECT_DOUBLE_EQ(a.annotations().back().y, y + quorel::NUDGE_STEP);
}

// A selection that lands on a page out of view brings the page into view (a selection made
// in code, an object nudged after scrolling away); one on a page in view moves nothing.
TEST_F(LongDocumentTest, SelectedObjectsOutOfViewBringTheirPageIntoView) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 200));
  sidebar_of(a).page_combo().pick("150");
  settle(*interp, a);
  a.add_shape_object("rectangle");
  sidebar_of(a).page_combo().pick("3");
  a.add_shape_object("circle");
  settle(*interp, a);
  const std::string far = a.annotations()[0].id, near = a.annotations()[1].id;

  scroll_to(0);
  ASSERT_FALSE(in_view(149));
  editing_of(a).select({far});
  a.update_selection_box();
  settle(*interp, a);
  EXPECT_TRUE(in_view(149));
  EXPECT_EQ(items(canvas_of(a).ops(), "selection").size(), 1u);

  // Scrolled away, then nudged: the moved object comes back into view.
  scroll_to(0);
  ASSERT_FALSE(in_view(149));
  interp->generate(a.root.path(), "<KeyPress-Left>");
  pump();
  settle(*interp, a);
  EXPECT_TRUE(in_view(149));

  // Its page already in view (not at the top): selecting does not move the view.
  const quorel::PagePos third = a.page_positions().at(2);
  scroll_to((third.y - 100) / canvas_of(a).ops().scrollregion()->y1);
  ASSERT_TRUE(in_view(2));
  const double shown = canvas_of(a).ops().yview().first;
  ASSERT_GT(shown, 0);
  editing_of(a).select({near});
  a.update_selection_box();
  settle(*interp, a);
  EXPECT_DOUBLE_EQ(canvas_of(a).ops().yview().first, shown);
}

// A long document is laid out before the sizes of all its pages are read (like its first
// pages); once they are, a page of another size has its true place and the view is rebuilt.
TEST_F(LongDocumentTest, LateSizesOfALongDocumentMoveItsPagesToTheirPlace) {
  PDFEditorV10& a = start();
  std::vector<testpdf::Page> list;
  for (int i = 0; i < 600; ++i)
    list.push_back(testpdf::text_page({"P" + std::to_string(i + 1)}, i < 300 ? 612 : 300,
                                      i < 300 ? 792 : 400));
  testpdf::write_file(dir / "mixed.pdf", testpdf::build_pdf(list));
  dialogs.open_file_answers.push_back((dir / "mixed.pdf").string());
  click_button(sidebar_of(a).btn_open().path());
  EXPECT_EQ(a.page_positions().at(599).width, 612);  // laid out like the first pages
  ASSERT_TRUE(run_until(*interp, [&] { return a.page_positions().at(599).width == 300; }));
  settle(*interp, a);
  EXPECT_EQ(a.page_positions().at(599).height, 400);
  EXPECT_EQ(canvas_of(a).ops().scrollregion()->y1, 150 * (792 + 50) + 150 * (400 + 50) + 20 + 20);
  page_view_of(a).bring_into_view(598);
  settle(*interp, a);
  auto shown = items(canvas_of(a).ops(), "page_598");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, "image");
  EXPECT_EQ(a.shown_page_image(598)->width(), pdf::rendered_extent(300, 1));
}

// Pages of many sizes, the first ones alike: the document is laid out like them and the other
// sizes are read in steps once the first screen is drawn. All the while the first page whose
// top is in view stays where it is on the screen, also through a zoom in the middle of the reading,
// and at the end every page has its true place. A document opened in the middle of the reading
// gets its own sizes, none of the first's.
TEST_F(LongDocumentTest, SizesArrivingMoveNothingInView) {
  PDFEditorV10& a = start();
  struct Kind {
    int count;
    quorel::PageSize first;  // the first 40 pages
    std::vector<quorel::PageSize> others;
  };
  const Kind kinds[] = {
      {900, {612, 792}, {{300, 400}, {842, 595}, {200, 900}, {612, 792}, {500, 250}, {420, 640}}},
      {700, {300, 400}, {{612, 792}, {150, 150}, {700, 300}}},
  };
  auto size_of = [](const Kind& k, int i) {
    return i < 40 ? k.first : k.others[static_cast<size_t>(i) % k.others.size()];
  };
  auto write = [&](const Kind& k, const std::string& name) {
    std::vector<testpdf::Page> list;
    for (int i = 0; i < k.count; ++i) {
      const quorel::PageSize s = size_of(k, i);
      list.push_back(testpdf::text_page({"P" + std::to_string(i + 1)}, s.width, s.height));
    }
    testpdf::write_file(dir / name, testpdf::build_pdf(list));
    return (dir / name).string();
  };
  const std::string first = write(kinds[0], "mixed.pdf"), second = write(kinds[1], "other.pdf");
  const auto open_now = [&](const std::string& path) {
    dialogs.open_file_answers.push_back(path);
    click_button(sidebar_of(a).btn_open().path());
  };
  // The distance of `page` below the view's top, at every turn of the loop until `done`: it
  // never changes.
  const auto stays_put = [&](int page, const std::function<bool()>& done) {
    const auto offset = [&] {
      return a.page_positions().at(page).y - canvas_of(a).ops().canvasy(0);
    };
    const double before = offset();
    double moved = 0;
    const bool ended = run_until(*interp, [&] {
      moved = std::max(moved, std::abs(offset() - before));
      return done();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(moved, 0) << "page " << page;
    EXPECT_TRUE(in_view(page)) << page;
  };
  const auto has_true_layout = [&](const Kind& k) {
    std::vector<quorel::PageSize> sizes;
    for (int i = 0; i < k.count; ++i) sizes.push_back(size_of(k, i));
    const quorel::PageLayout want = quorel::layout_pages(sizes, zoom_of(a));
    ASSERT_EQ(a.page_positions().size(), want.pages.size());
    int wrong = 0;
    for (size_t i = 0; i < want.pages.size(); ++i)
      wrong += a.page_positions()[i] == want.pages[i] ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(canvas_of(a).ops().scrollregion()->y1, want.scroll_region.y1);
  };

  open_now(first);
  const int count = kinds[0].count;
  ASSERT_LT(page_view_of(a).sizes_read(), count);
  page_view_of(a).bring_into_view(300);  // a page whose size is not read yet
  stays_put(300, [&] { return page_view_of(a).sizes_read() > 200; });
  ASSERT_LT(page_view_of(a).sizes_read(), count);
  zoom_of(a) = 1.5;
  a.update_view();
  // The first page whose top is in view: the one read.
  int read = -1;
  for (int p : page_view_of(a).pages_in_view())
    if (read < 0 && a.page_positions().at(p).y >= canvas_of(a).ops().canvasy(0)) read = p;
  ASSERT_GE(read, 0);
  stays_put(read, [&] { return page_view_of(a).sizes_read() == count; });
  has_true_layout(kinds[0]);
  settle(*interp, a);
  EXPECT_EQ(a.shown_page_image(read)->width(),
            pdf::rendered_extent(size_of(kinds[0], read).width, 1.5));

  // Opened while the first one's sizes are being read.
  zoom_of(a) = 1.0;
  a.update_view();
  open_now(first);
  ASSERT_TRUE(run_until(*interp, [&] { return page_view_of(a).sizes_read() > 40; }));
  ASSERT_LT(page_view_of(a).sizes_read(), count);
  open_now(second);
  ASSERT_TRUE(run_until(*interp, [&] { return page_view_of(a).sizes_read() == kinds[1].count; }));
  settle(*interp, a);
  has_true_layout(kinds[1]);
  EXPECT_EQ(canvas_of(a).ops().yview().first, 0);
}

// The objects drawn over the pages placed are those of the list as it stands, through edits
// that change it in every way (delete, paste, a drag, undo and redo of each) on a long
// document with objects on every page: none missing, none left over, none on another page.
TEST_F(LongDocumentTest, TheObjectsShownFollowEditsUndoAndRedo) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 120));
  quorel::AnnotationList records;
  for (int p = 0; p < 120; ++p)
    for (int i = 0; i < 3; ++i)
      records.push_back(quorel::create_shape_annotation(p, "rectangle", 60 + 120 * i, 100));
  editing_of(a).set_annotations(records);
  a.update_view();
  page_view_of(a).bring_into_view(60);
  settle(*interp, a);
  ASSERT_TRUE(in_view(60));
  ASSERT_FALSE(page_view_of(a).placed(0));

  auto expect_drawn = [&](const char* step) {
    SCOPED_TRACE(step);
    std::set<std::string> drawn, wanted;
    for (const CanvasItem& item : items(canvas_of(a).ops()))
      if (std::optional<std::string> id = quorel::tag_suffix(item.tags, "annot_")) {
        const quorel::Annotation* r = a.annotations().find(*id);
        if (!r) {
          ADD_FAILURE() << "drawn, not in the list: " << *id;
          continue;
        }
        EXPECT_TRUE(item.has_tag("page_" + std::to_string(r->page) + "_annot")) << *id;
        drawn.insert(*id);
      }
    for (const quorel::Annotation& r : std::as_const(a.annotations()))
      if (page_view_of(a).placed(r.page)) wanted.insert(r.id);
    EXPECT_FALSE(wanted.empty());
    EXPECT_EQ(drawn, wanted);
  };
  expect_drawn("opened");

  const std::string first = std::as_const(a.annotations()).list()[180].id;  // page 60
  editing_of(a).select({first});
  a.delete_selected_object();
  EXPECT_TRUE(items(canvas_of(a).ops(), "annot_" + first).empty());
  expect_drawn("deleted");
  a.undo();
  EXPECT_FALSE(items(canvas_of(a).ops(), "annot_" + first).empty());
  expect_drawn("undone");
  a.redo();
  expect_drawn("redone");
  a.undo();

  // Pasted onto page 61, then the copy dragged: it moves, its original stays.
  editing_of(a).select({first});
  a.copy_annotations();
  sidebar_of(a).page_combo().pick("62");
  settle(*interp, a);
  a.paste_annotations();
  settle(*interp, a);
  ASSERT_EQ(a.selected_annot_ids().size(), 1u);
  const std::string copy = a.selected_annot_ids()[0];
  EXPECT_EQ(a.annotations().find(copy)->page, 61);
  expect_drawn("pasted");
  const std::optional<tk::BBox> box = canvas_of(a).ops().bbox("annot_" + copy);
  ASSERT_TRUE(box);
  tk::Canvas c = canvas_of(a).ops();
  const int x = static_cast<int>((box->x0 + box->x1) / 2 - c.canvasx(0));
  const int y = static_cast<int>((box->y0 + box->y1) / 2 - c.canvasy(0));
  const std::string cv = canvas_of(a).path();
  const quorel::Annotation original = *a.annotations().find(first);
  const double copy_x = a.annotations().find(copy)->x;
  press(cv, x, y);
  motion(cv, x + 20, y);
  release(cv, x + 20, y);
  EXPECT_GT(a.annotations().find(copy)->x, copy_x);
  EXPECT_EQ(*a.annotations().find(first), original);
  expect_drawn("dragged");
  a.undo();
  EXPECT_EQ(a.annotations().find(copy)->x, copy_x);
  expect_drawn("drag undone");
  a.undo();
  EXPECT_EQ(a.annotations().find(copy), nullptr);
  expect_drawn("paste undone");
}

}  // namespace
}  // namespace gui_test
