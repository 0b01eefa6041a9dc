// The page view: opening (and refusing) documents, the layout, the batch renderer with its
// loading panel, rebuilds from the page image cache, failing pages, and the zoom.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "harness.h"
#include "model/constants.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "platform/memory_reuse.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

class PageViewTest : public GuiTest {
 protected:
  PDFEditorV10& start(const std::string& lang = "fr") {
    write_prefs(R"({"language": ")" + lang + R"("})");
    return start_app();
  }
  // Opens `path` through the Open button, as the user would.
  void open(const std::filesystem::path& path) {
    dialogs.open_file_answers.push_back(path.string());
    click_button(sidebar_of(*app).btn_open().path());
  }
  std::vector<CanvasItem> pages() const { return page_items_of(items(canvas_of(*app).ops())); }
  bool loading_shown() const { return loading_panel_of(*app).manager() == "place"; }
  std::string loading_text() const { return loading_label_of(*app).text(); }
  std::string zoom_text() const { return sidebar_of(*app).lbl_zoom().text(); }
  void click_zoom(bool in) {
    click_button((in ? sidebar_of(*app).btn_zoom_in() : sidebar_of(*app).btn_zoom_out()).path());
  }
  void wheel(int delta) {
    interp->update_idletasks();
    interp->generate(canvas_of(*app).path(), "<Control-MouseWheel>",
                     {"-delta", delta, "-x", 50, "-y", 50});
  }

  testpdf::TempDir dir;
};

TEST_F(PageViewTest, OpeningLaysOutPagesTwoPerRowWithLabels) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "three.pdf", 3));
  ASSERT_TRUE(document_of(a));
  EXPECT_EQ(page_count_of(a), 3);
  EXPECT_EQ(file_path_of(a), (dir / "three.pdf").string());
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - three.pdf");
  EXPECT_EQ(sidebar_of(a).page_combo().values(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(sidebar_of(a).page_combo().get(), "1");
  EXPECT_EQ(sidebar_of(a).page_combo().state(), ui::State::normal);
  EXPECT_FALSE(loading_shown());

  const quorel::PagePos expected[] = {{20, 20, 612, 792}, {652, 20, 612, 792}, {20, 862, 612, 792}};
  auto shown = pages();
  ASSERT_EQ(shown.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(a.page_positions().at(p), expected[p]);
    EXPECT_EQ(shown[p].type, "image");
    EXPECT_EQ(shown[p].tags, std::vector<std::string>{"page_" + std::to_string(p)});
    EXPECT_EQ(shown[p].coords, (std::vector<double>{expected[p].x, expected[p].y}));
    EXPECT_EQ(interp->call({"image", "width", a.shown_page_image(p)->name()}), "612");
  }
  auto label = items(canvas_of(a).ops(), "page_label_0");
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].text, "1/3");
  EXPECT_EQ(label[0].coords, (std::vector<double>{326, 10}));
  EXPECT_EQ(canvas_of(a).ops().scrollregion(), (tk::BBox{0, 0, 1284, 1674}));
  // The folder of the file is remembered for the next dialog.
  ASSERT_EQ(dialogs.of_kind(Kind::open_file).size(), 1u);
  EXPECT_EQ(dialogs.of_kind(Kind::open_file)[0].file_options.filetypes.at(0).patterns, "*.pdf");
  EXPECT_EQ(quorel::get_initial_dir(), dir.path().string());

  // Two pages, no page, and a zoom whose page width is truncated.
  open(write_pages(dir / "two.pdf", 2));
  EXPECT_EQ(canvas_of(a).ops().scrollregion(), (tk::BBox{0, 0, 1284, 882}));
  open(write_pages(dir / "none.pdf", 0));
  EXPECT_TRUE(pages().empty());
  EXPECT_EQ(canvas_of(a).ops().scrollregion(), (tk::BBox{0, 0, 60, 40}));
  EXPECT_TRUE(sidebar_of(a).page_combo().values().empty());
  zoom_of(a) = 1.15;
  open(write_pages(dir / "one.pdf", 1));
  EXPECT_EQ(a.page_positions().at(0).width, 703);
  // The image has the renderer's size, not the truncated one.
  EXPECT_EQ(a.shown_page_image(0)->width(), 704);
}

TEST_F(PageViewTest, OpeningResetsRecordsButKeepsZoomAndClipboard) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "a.pdf", 1));
  gui_test::append_record(a, quorel::create_text_annotation(0));
  editing_of(a).select({a.annotations()[0].id});
  editing_of(a).set_history({{}}, {{}});
  editing_of(a).set_clipboard(a.annotations());
  mark_modified(a, true);
  a.change_zoom(0.2);
  dialogs.question_answers.push_back(platform::Answer::no);  // the unsaved object: discarded
  open(write_pages(dir / "b.pdf", 2));
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(a.selected_annot_ids().empty());
  EXPECT_TRUE(a.undo_stack().empty());
  EXPECT_TRUE(a.redo_stack().empty());
  EXPECT_EQ(a.clipboard_annotations().size(), 1u);
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.2);
  EXPECT_FALSE(is_modified(a));
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - b.pdf");
  // A cancelled dialog changes nothing.
  click_button(sidebar_of(a).btn_open().path());
  EXPECT_EQ(file_path_of(a), (dir / "b.pdf").string());
}

// Open, by the button or Ctrl+O, asks about unsaved work as the close does: yes saves it
// first (and a failed save opens nothing), no discards it, cancel keeps everything.
TEST_F(PageViewTest, OpeningOverUnsavedWorkAsksFirst) {
  using platform::Answer;
  struct Case {
    const char* name;
    Answer answer;
    bool by_key;
    bool save_fails;
    bool opened;
  };
  for (const Case& c : {Case{"yes", Answer::yes, false, false, true},
                        Case{"yes, the save fails", Answer::yes, false, true, false},
                        Case{"no", Answer::no, true, false, true},
                        Case{"cancel", Answer::cancel, true, false, false}}) {
    SCOPED_TRACE(c.name);
    PDFEditorV10& a = start();
    const auto first = write_pages(dir / "first.pdf", 2);
    open(first);
    const quorel::Annotation note = quorel::create_text_annotation(0, 100, 100);
    editing_of(a).edit([&](quorel::AnnotationStore& records, auto&) { records.push_back(note); });
    mark_modified(a, true);
    a.update_view();
    // A picture that cannot be read makes the save fail.
    if (c.save_fails) {
      testpdf::write_file(dir / "bad.png", pdf::Bytes{'x'});
      gui_test::append_record(a,
                              quorel::create_image_annotation(0, 1, 1, (dir / "bad.png").string()));
    }
    dialogs.shown.clear();
    dialogs.question_answers.push_back(c.answer);
    dialogs.open_file_answers.push_back(write_pages(dir / "second.pdf", 3).string());
    if (c.by_key) {
      key(canvas_of(a).path(), "o", tk::kControl);
    } else {
      click_button(sidebar_of(a).btn_open().path());
    }
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].kind, Kind::question);
    EXPECT_EQ(dialogs.shown[0].title, "Enregistrer les modifications ?");
    EXPECT_EQ(dialogs.shown[0].message, "Ce document comporte des modifications non enregistrées.");
    if (c.opened) {
      EXPECT_EQ(file_path_of(a), (dir / "second.pdf").string());
      EXPECT_EQ(page_count_of(a), 3);
      EXPECT_TRUE(a.annotations().empty());
      EXPECT_FALSE(is_modified(a));
    } else {
      EXPECT_EQ(file_path_of(a), first.string());
      ASSERT_FALSE(a.annotations().empty());
      EXPECT_EQ(a.annotations().front(), note);
      EXPECT_TRUE(is_modified(a));
      EXPECT_TRUE(a.root.title().ends_with(" *"));
    }
    // Saved into the first file only when the answer was yes and the save went through.
    const bool saved = c.answer == Answer::yes && !c.save_fails;
    EXPECT_EQ(quorel::get_page_words(pdf::Document::open_file(first), 0).size(),
              saved ? 4u : 2u);  // "Page 1", then "Nouveau texte"
    app.reset();
    dialogs = platform::ScriptedDialogs();
  }
}

// A newly opened document starts at its first page, whatever the last one showed.
TEST_F(PageViewTest, ANewDocumentStartsAtItsTop) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "long.pdf", 8));
  pump();
  tk::Canvas c = canvas_of(a).ops();
  c.yview({"moveto", 0.9});
  c.xview({"moveto", 0.5});
  ASSERT_GT(c.yview().first, 0.5);
  open(write_pages(dir / "other.pdf", 8));
  pump();
  EXPECT_EQ(c.yview().first, 0.0);
  EXPECT_EQ(c.xview().first, 0.0);
}

// What a file that cannot be opened shows, and that nothing else changes.
TEST_F(PageViewTest, UnopenableFilesKeepThePreviousDocument) {
  PDFEditorV10& a = start("en");
  const auto good = write_pages(dir / "good.pdf", 2);
  open(good);
  quorel::Annotation note = quorel::create_text_annotation(1);
  gui_test::append_record(a, note);
  editing_of(a).set_history({{}}, {});
  mark_modified(a, true);
  a.update_view();
  const std::string title = a.root.title();

  const pdf::Bytes plain = pdf::read_file(good);
  testpdf::write_file(dir / "locked.pdf", testpdf::encrypt(plain, "secret", "owner"));
  testpdf::write_file(dir / "noise.pdf", pdf::Bytes(3000, 0x5a));
  testpdf::write_file(dir / "empty.pdf", {});
  // The second half of a file cut away, its catalog with it: MuPDF repairs what is left into a
  // document without pages.
  std::vector<testpdf::Page> many;
  for (int i = 0; i < 60; ++i) many.push_back(testpdf::text_page({"Page"}));
  const pdf::Bytes whole = testpdf::build_pdf(many);
  std::string cut(whole.begin(), whole.end());
  cut.resize(cut.rfind("endobj", cut.size() / 2) + 7);
  for (size_t at = cut.find("/Catalog"); at != std::string::npos; at = cut.find("/Catalog", at))
    cut.replace(at, 8, "/Catalxg");
  testpdf::write_file(dir / "cut.pdf", pdf::Bytes(cut.begin(), cut.end()));

  // The first line says the kind of failure; a cancelled password prompt says nothing.
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"locked.pdf", ""},
      {"noise.pdf", "This file is not a PDF."},
      {"empty.pdf", "This file is not a PDF."},
      {"cut.pdf", "This PDF file is damaged beyond repair."},
      {"missing.pdf", "This file cannot be read."}};
  for (const auto& [name, kind] : rows) {
    SCOPED_TRACE(name);
    std::string library_text;
    try {
      pdf::Document::open_file(dir / name);
    } catch (const pdf::Error& e) {
      library_text = e.what();
    }
    ASSERT_FALSE(library_text.empty());
    dialogs.shown.clear();
    dialogs.question_answers.push_back(platform::Answer::no);  // asked about the note first
    open(dir / name);
    auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), kind.empty() ? 0u : 1u);
    if (!kind.empty()) {
      EXPECT_EQ(errors[0].title, "Error");
      EXPECT_EQ(errors[0].message, kind + "\n" + library_text);
    }
    EXPECT_EQ(file_path_of(a), good.string());
    EXPECT_EQ(page_count_of(a), 2);
    EXPECT_EQ(a.annotations(), quorel::AnnotationList{note});
    EXPECT_EQ(a.undo_stack().size(), 1u);
    EXPECT_EQ(a.root.title(), title);
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_EQ(items(canvas_of(a).ops(), "annot_" + note.id).size(), 1u);
  }
  EXPECT_EQ(quorel::get_initial_dir(), dir.path().string());
}

// Short documents are drawn at once; long ones lay out every page, place the pages near the
// view as placeholders and render the pages in view first, one per step, behind the panel that
// counts them.
TEST_F(PageViewTest, LongDocumentsRenderThePagesInViewFirstBehindThePanel) {
  PDFEditorV10& a = start("en");
  open(write_pages(dir / "six.pdf", 6));
  EXPECT_EQ(pages().size(), 6u);
  for (const CanvasItem& p : pages()) EXPECT_EQ(p.type, "image");
  EXPECT_FALSE(page_view_of(a).rendering());
  EXPECT_FALSE(loading_shown());

  const long before = page_view_of(a).cache().renders();
  open(write_pages(dir / "many.pdf", 60));
  EXPECT_TRUE(loading_shown());
  EXPECT_EQ(loading_text(), "Loading...");
  ASSERT_EQ(a.page_positions().size(), 60u);
  EXPECT_EQ(canvas_of(a).ops().scrollregion()->y1, 30 * (792 + 50) + 20 + 20);
  const std::vector<int> in_view = page_view_of(a).pages_in_view();
  ASSERT_GE(in_view.size(), 2u);
  auto shown = pages();
  EXPECT_LT(shown.size(), 20u);                                      // near the view only
  for (const CanvasItem& p : shown) EXPECT_EQ(p.type, "rectangle");  // placeholders
  EXPECT_EQ(items(canvas_of(a).ops(), "page_label_0").size(), 1u);
  EXPECT_TRUE(items(canvas_of(a).ops(), "page_59").empty());

  // One page per step, the label counting the pages of the pass.
  std::vector<std::string> labels;
  ASSERT_TRUE(run_until(*interp, [&] {
    if (loading_shown() && (labels.empty() || labels.back() != loading_text()))
      labels.push_back(loading_text());
    return !page_view_of(a).loading();
  }));
  const std::string n = std::to_string(in_view.size());
  std::vector<std::string> expected{"Loading..."};
  for (size_t k = 1; k < in_view.size(); ++k)
    expected.push_back("Loading... " + std::to_string(k) + "/" + n);
  EXPECT_EQ(labels, expected);
  EXPECT_FALSE(loading_shown());
  for (int p : in_view) EXPECT_TRUE(a.shown_page_image(p)) << p;
  settle(*interp, a);
  EXPECT_EQ(page_view_of(a).cache().renders() - before, static_cast<long>(pages().size()));
  for (const CanvasItem& p : pages()) EXPECT_EQ(p.type, "image");
  EXPECT_EQ(zoom_text(), "100%");
}

// A rebuild (a drag rebuilds at every motion) places the pages near the view from the cache at
// once: no placeholder, no panel, no render, whatever the document's length.
TEST_F(PageViewTest, RebuildsPlaceOnlyThePagesNearTheViewFromTheCache) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "many.pdf", 200));
  settle(*interp, a);
  const std::vector<int> placed = page_view_of(a).placed_pages();
  std::vector<std::string> photos;
  for (int p : placed) photos.push_back(a.shown_page_image(p)->name());
  const long renders = page_view_of(a).cache().renders();

  gui_test::append_record(a, quorel::create_shape_annotation(0, "rectangle"));
  gui_test::append_record(a, quorel::create_shape_annotation(199, "rectangle"));
  a.update_view();
  EXPECT_FALSE(page_view_of(a).rendering());
  EXPECT_FALSE(loading_shown());
  EXPECT_EQ(page_view_of(a).placed_pages(), placed);
  EXPECT_EQ(pages().size(), placed.size());
  EXPECT_EQ(items(canvas_of(a).ops(), "movable").size(),
            1u);  // page 199's comes when it scrolls in
  for (size_t i = 0; i < placed.size(); ++i)
    EXPECT_EQ(a.shown_page_image(placed[i])->name(), photos[i]);  // not rendered again
  EXPECT_EQ(page_view_of(a).cache().renders(), renders);

  // A new zoom shows what is in view rendered at once, with no panel: the visible part of each
  // page in view; the whole pages and the margin follow, each page then one image.
  click_zoom(true);
  EXPECT_FALSE(loading_shown());
  const std::vector<int> in_view = a.page_view->pages_in_view();
  ASSERT_FALSE(in_view.empty());
  auto images_of = [&](int p) {
    std::vector<CanvasItem> out;
    for (const CanvasItem& i : items(a.canvas.ops(), "page_" + std::to_string(p)))
      if (i.type == "image") out.push_back(i);
    return out;
  };
  for (int p : in_view) EXPECT_EQ(images_of(p).size(), 1u) << p;
  settle(*interp, a);
  for (int p : in_view) {
    ASSERT_EQ(images_of(p).size(), 1u) << p;
    EXPECT_EQ(a.shown_page_image(p)->width(), pdf::rendered_extent(612, 1.2)) << p;
  }
  EXPECT_FALSE(loading_shown());
  EXPECT_EQ(a.shown_page_image(0)->width(), pdf::rendered_extent(612, 1.2));
}

// Opening or zooming while pages are still to render drops the old schedule: no page of the
// old document or zoom is shown afterwards.
TEST_F(PageViewTest, OpeningOrZoomingDuringRenderingCancelsTheOldSchedule) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "many.pdf", 25));
  const long first = page_view_of(a).cache().renders();
  ASSERT_TRUE(run_until(*interp, [&] { return page_view_of(a).cache().renders() > first; }));
  ASSERT_TRUE(page_view_of(a).rendering());

  // A file that cannot be opened leaves the rendering going.
  testpdf::write_file(dir / "bad.pdf", pdf::Bytes(100, 'x'));
  open(dir / "bad.pdf");
  EXPECT_TRUE(page_view_of(a).rendering());
  EXPECT_TRUE(loading_shown());

  open(write_pages(dir / "small.pdf", 3, 300, 200));
  EXPECT_FALSE(page_view_of(a).rendering());
  EXPECT_FALSE(loading_shown());
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
  run_until(*interp, [&] { return std::chrono::steady_clock::now() > until; });
  ASSERT_EQ(pages().size(), 3u);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(a.shown_page_image(p)->width(), 300);

  // A zoom in the middle of a first pass: every page shown afterwards is at the new zoom.
  open(write_pages(dir / "other.pdf", 25));
  ASSERT_TRUE(page_view_of(a).loading());
  click_zoom(true);
  settle(*interp, a);
  for (int p : page_view_of(a).placed_pages())
    EXPECT_EQ(a.shown_page_image(p)->width(), pdf::rendered_extent(612, 1.2)) << p;
}

// A page that cannot be rendered is an empty grey page of its size; one whose size cannot be
// read is left out; the pass goes on and the panel goes away.
TEST_F(PageViewTest, FailingPagesDoNotStopThePass) {
  PDFEditorV10& a = start();
  // Eight pages promised, seven present; the third draws a form that draws itself.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < 7; ++i) {
    const int number = static_cast<int>(objects.size()) + 1;
    kids += std::to_string(number) + " 0 R ";
    if (i == 2) {
      const std::string content = "/Fm1 Do";
      const std::string form = std::to_string(number + 2) + " 0 R";
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents " +
                        std::to_string(number + 1) + " 0 R /Resources << /XObject << /Fm1 " + form +
                        " >> >> >>");
      objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                        "\nendstream");
      objects.push_back(
          "<< /Type /XObject /Subtype /Form /BBox [0 0 400 300] /Resources << "
          "/XObject << /Fm1 " +
          form + " >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
    } else {
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
    }
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 8 >>";
  open(write_raw_pdf(dir / "broken.pdf", objects));
  ASSERT_EQ(page_count_of(a), 8);
  gui_test::append_record(a, quorel::create_text_annotation(2));
  a.update_view();
  settle(*interp, a);

  EXPECT_FALSE(loading_shown());
  auto shown = pages();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[2].type, "rectangle");
  const quorel::PagePos& p2 = a.page_positions().at(2);
  EXPECT_EQ(shown[2].coords, (std::vector<double>{p2.x, p2.y, p2.x + 400, p2.y + 300}));
  EXPECT_EQ(items(canvas_of(a).ops(), "page_label_2").size(), 1u);
  EXPECT_EQ(items(canvas_of(a).ops(), "movable").size(), 1u);  // its object is still there
  EXPECT_TRUE(items(canvas_of(a).ops(), "page_7").empty());
  EXPECT_TRUE(items(canvas_of(a).ops(), "page_label_7").empty());
  EXPECT_EQ(shown[6].type, "image");
  EXPECT_EQ(zoom_text(), "100%");  // the pass ended normally
  // Said once, however often the view is rebuilt.
  a.update_view();
  settle(*interp, a);
  auto errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message.substr(0, errors[0].message.find('\n')),
            "Impossible d'afficher une page.");
  EXPECT_NE(errors[0].message.find("3/8: "), std::string::npos) << errors[0].message;
  // The broken page stays broken: its failure is remembered, not rendered again at every rebuild.
  EXPECT_TRUE(page_view_of(a).cache().contains(*document_of(a), 2, zoom_of(a)));
}

TEST_F(PageViewTest, ZoomButtonsStepByTwentyPercentWithinBounds) {
  PDFEditorV10& a = start();
  open(write_pages(dir / "one.pdf", 1, 100, 100));
  const char* labels[] = {"120%", "140%", "160%", "180%", "200%", "220%"};
  for (int i = 0; i < 15; ++i) {
    click_zoom(true);
    if (i < 6) {
      EXPECT_EQ(zoom_text(), labels[i]);
    }
  }
  EXPECT_EQ(zoom_text(), "400%");
  EXPECT_EQ(zoom_of(a), 4.0);
  EXPECT_EQ(a.shown_page_image(0)->width(), pdf::rendered_extent(100, zoom_of(a)));
  click_zoom(true);  // 4.2 > 4.0
  EXPECT_EQ(zoom_text(), "400%");

  zoom_of(a) = 1.0;
  a.update_view();
  for (int i = 0; i < 4; ++i) click_zoom(false);
  EXPECT_EQ(zoom_text(), "20%");
  EXPECT_EQ(zoom_of(a), 0.2);
  click_zoom(false);
  EXPECT_EQ(zoom_text(), "20%");
  EXPECT_EQ(zoom_of(a), 0.2);
  EXPECT_EQ(page_view_of(a).cache().size(), 1u);
}

TEST_F(PageViewTest, ControlWheelZoomsByFifteenPercent) {
  PDFEditorV10& a = start();
  // Without a document the wheel does nothing; Control with button 4 still changes the zoom.
  wheel(120);
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.0);
  interp->generate(canvas_of(a).path(), "<Control-Button-4>", {"-x", 50, "-y", 50});
  EXPECT_DOUBLE_EQ(zoom_of(a), 1.15);
  EXPECT_EQ(zoom_text(), "100%");
  interp->generate(canvas_pane_of(a).path(), "<Control-Button-5>", {"-x", 5, "-y", 5});
  EXPECT_EQ(zoom_of(a), 1.0);

  open(write_pages(dir / "one.pdf", 1, 100, 100));
  wheel(120);
  EXPECT_EQ(zoom_text(), "115%");
  zoom_of(a) = 1.0;
  for (const char* label : {"85%", "70%", "55%", "40%", "25%"}) {
    wheel(0);  // a delta of 0 zooms out
    EXPECT_EQ(zoom_text(), label);
  }
  EXPECT_EQ(zoom_of(a), 0.25);
  wheel(-120);
  EXPECT_EQ(zoom_text(), "25%");
  interp->generate(canvas_of(a).path(), "<Control-Button-4>", {"-x", 50, "-y", 50});
  EXPECT_EQ(zoom_text(), "40%");
}

// A real document with objects of every kind, for looking at: QUOREL_SCREENSHOT_DIR=folder.
TEST_F(PageViewTest, Screenshots) {
  const char* out = std::getenv("QUOREL_SCREENSHOT_DIR");
  if (!out) GTEST_SKIP() << "set QUOREL_SCREENSHOT_DIR to take screenshots";
  const char* doc = std::getenv("QUOREL_SCREENSHOT_PDF");
  std::filesystem::path path = doc ? doc : "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
  if (!std::filesystem::exists(path)) path = write_pages(dir / "pages.pdf", 9);
  write_prefs(R"({"language": "fr", "theme": ")" +
              std::string(std::getenv("QUOREL_SCREENSHOT_THEME")
                              ? std::getenv("QUOREL_SCREENSHOT_THEME")
                              : "dark") +
              R"("})");
  PDFEditorV10& a = start_app();
  open(path);
  settle(*interp, a);
  write_picture(*interp, dir / "pic.png", 60, 40, "#2E7D32");
  testpdf::write_file(dir / "junk.png", pdf::Bytes(50, 'j'));
  quorel::AnnotationList list;
  list.push_back(quorel::create_text_annotation(0, 60, 60));
  list.push_back(quorel::create_shape_annotation(0, "rectangle", 100, 150));
  list.push_back(quorel::create_shape_annotation(0, "circle", 250, 150, [](auto& r) {
    r.filled = true;
    r.color = "#FF9800";
  }));
  list.push_back(
      quorel::create_shape_annotation(0, "triangle", 380, 150, [](auto& r) { r.rotation = 20; }));
  list.push_back(quorel::create_shape_annotation(0, "line", 100, 300, [](auto& r) {
    r.height = 0;
    r.thickness = 4;
  }));
  list.push_back(quorel::create_censure_annotation(0, 100, 420));
  list.push_back(
      quorel::create_image_annotation(0, 300, 400, (dir / "pic.png").string(), 150, 100));
  list.push_back(quorel::create_image_annotation(1, 100, 100, (dir / "junk.png").string()));
  list.push_back(quorel::create_text_annotation(1, 100, 300, [](auto& r) { r.font = "tirob"; }));
  editing_of(a).set_annotations(list);
  a.update_view();
  pump();
  screenshot(std::filesystem::path(out) / "view.png");
  a.toggle_shapes_section();
  a.toggle_prop_section();
  show_loading(a);
  pump();
  screenshot(std::filesystem::path(out) / "sidebar.png");
  hide_loading(a);
  sidebar_of(a).sidebar_scroll().yview_moveto(1.0);
  sidebar_of(a).floating_toolbar().place({"-x", 300, "-y", 200});
  pump();
  screenshot(std::filesystem::path(out) / "sidebar_bottom.png");
}

#if defined(__GLIBC__)
// Each zoom frees and allocates megabytes per page: the freed blocks stay with the program for
// the next ones instead of going back to the system and coming again as fresh pages.
TEST(MemoryReuse, FreedPageBuffersStayForTheNextOnes) {
  platform::reuse_freed_memory();
  std::vector<void*> blocks;
  for (int i = 0; i < 8; ++i) blocks.push_back(std::malloc(size_t{4} << 20));
  for (void* b : blocks) std::free(b);
  EXPECT_GE(mallinfo2().fordblks, size_t{32} << 20);
}
#endif

}  // namespace
}  // namespace gui_test
