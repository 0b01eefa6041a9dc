// Censor mode: the switch, the word layer at the current zoom, sweeping with the pointer, the
// censure boxes made in one undo step, and an end-to-end check that a censored word is gone
// from the written file while its tightly set neighbours stay.

#include <gtest/gtest.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "harness.h"
#include "model/theme.h"
#include "pdf/ops/burn.h"
#include "pdf/ops/page_words.h"
#include "pdf/write.h"
#include "support/burn_fixtures.h"
#include "support/tools.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

const std::vector<std::string> kLine = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};

class CensorTest : public GuiTest {
 protected:
  // One page with one line of six words at 12-point Helvetica (and a second page without
  // text), opened at `zoom`.
  PDFEditorV10& start(double zoom = 1.0) {
    std::string line;
    for (const auto& w : kLine) line += (line.empty() ? "" : " ") + w;
    testpdf::Page words_page{.texts = {{.x = 72, .y = 100, .text = line}}};
    testpdf::Page empty_page{};
    return start_with({words_page, empty_page}, zoom);
  }
  PDFEditorV10& start_with(const std::vector<testpdf::Page>& pages, double zoom) {
    write_prefs(R"({"zoom_level": )" + std::to_string(zoom) + "}");
    PDFEditorV10& a = start_app();
    testpdf::write_file(dir / "doc.pdf", testpdf::build_pdf(pages));
    dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
    a.open_pdf_edit();
    settle(*interp, a);
    return a;
  }
  // The words of page 0 as the library gives them, in points.
  std::vector<quorel::Word> page_words() { return quorel::get_page_words(*document_of(*app), 0); }
  quorel::Word word(const std::string& text) {
    for (const quorel::Word& w : page_words())
      if (w.text == text) return w;
    ADD_FAILURE() << "no word " << text;
    return {};
  }
  // Window coordinates of the point (px, py) of page 0, given in points.
  std::pair<int, int> at(double px, double py) {
    tk::Canvas c = canvas_of(*app).ops();
    const quorel::PagePos& pos = app->page_positions().at(0);
    const double z = zoom_of(*app);
    return {static_cast<int>(std::lround(pos.x + px * z - c.canvasx(0))),
            static_cast<int>(std::lround(pos.y + py * z - c.canvasy(0)))};
  }
  std::pair<int, int> centre_of(const std::string& text) {
    const quorel::Word w = word(text);
    return at((w.x0 + w.x1) / 2, (w.y0 + w.y1) / 2);
  }
  // A press-drag-release through the centres of `words`, in order.
  void sweep(const std::vector<std::string>& words) {
    const std::string cv = canvas_of(*app).path();
    auto [x, y] = centre_of(words.front());
    press(cv, x, y);
    for (const auto& w : words) {
      auto [wx, wy] = centre_of(w);
      motion(cv, wx, wy);
    }
    auto [ex, ey] = centre_of(words.back());
    release(cv, ex, ey);
  }
  std::vector<quorel::Annotation> censures() const {
    std::vector<quorel::Annotation> out;
    for (const auto& a : app->annotations())
      if (a.is_redaction) out.push_back(a);
    return out;
  }
  std::vector<CanvasItem> word_items() { return items(canvas_of(*app).ops(), "selectable_word"); }

  testpdf::TempDir dir;
};

TEST_F(CensorTest, SwitchingTheModeOnAndOff) {
  PDFEditorV10& a = start();
  auto text = quorel::create_text_annotation(0);
  editing_of(a).set_annotations({text});
  editing_of(a).select({text.id});
  a.update_view();

  click_button(sidebar_of(a).btn_select_mode().path());
  EXPECT_TRUE(a.is_text_mode());
  EXPECT_EQ(sidebar_of(a).btn_select_mode().fg_color(), quorel::color("danger"));
  EXPECT_EQ(sidebar_of(a).btn_select_mode().text(), "🚫 Mode Actif");
  EXPECT_EQ(canvas_of(a).cget("-cursor"), "xterm");
  EXPECT_TRUE(a.selected_annot_ids().empty());
  // One invisible rectangle per word of the page with text, in the library's order, on top.
  auto layer = word_items();
  ASSERT_EQ(layer.size(), kLine.size());
  for (size_t i = 0; i < layer.size(); ++i) {
    EXPECT_EQ(layer[i].type, "rectangle");
    EXPECT_EQ(layer[i].fill, "");
    EXPECT_EQ(layer[i].outline, "");
    EXPECT_EQ(layer[i].tags, std::vector<std::string>{"selectable_word"});
    EXPECT_EQ(a.word_rect_to_text().at(layer[i].id), kLine[i]);
    EXPECT_EQ(a.word_rect_to_page().at(layer[i].id), 0);
  }
  EXPECT_EQ(items(canvas_of(a).ops()).back().id, layer.back().id);
  EXPECT_TRUE(a.undo_stack().empty());

  click_button(sidebar_of(a).btn_select_mode().path());
  EXPECT_FALSE(a.is_text_mode());
  EXPECT_EQ(sidebar_of(a).btn_select_mode().fg_color(), "#555555");
  EXPECT_EQ(sidebar_of(a).btn_select_mode().text(), "🚫 Censure par sélection");
  EXPECT_EQ(canvas_of(a).cget("-cursor"), "");
  EXPECT_TRUE(word_items().empty());
  EXPECT_FALSE(items(canvas_of(a).ops(), "annot_" + text.id).empty());  // the view was rebuilt
}

TEST_F(CensorTest, AClickOnAWordCensorsItAndAClickBesideNothing) {
  PDFEditorV10& a = start();
  a.toggle_text_selection();
  const std::string cv = canvas_of(a).path();

  // Between the lines of nothing: no box, no undo step, no modification.
  auto [ex, ey] = at(300, 300);
  click(cv, ex, ey);
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_TRUE(a.undo_stack().empty());

  auto [x, y] = centre_of("charlie");
  press(cv, x, y);
  // Highlighted while the button is held.
  auto lit = word_items();
  auto n = std::count_if(lit.begin(), lit.end(), [](auto& i) { return i.fill == "#0078D7"; });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(canvas_of(a).ops().itemcget(tk::Canvas::id(a.selected_word_items().at(0)), "-stipple"),
            "gray50");
  release(cv, x, y);

  auto boxes = censures();
  ASSERT_EQ(boxes.size(), 1u);
  const quorel::Word w = word("charlie");
  // Whole pixels around the word at zoom 1: within a pixel of its box on every side.
  EXPECT_NEAR(boxes[0].x, w.x0, 1.0);
  EXPECT_NEAR(boxes[0].y, w.y0, 1.0);
  EXPECT_NEAR(boxes[0].x + *boxes[0].width, w.x1, 1.0);
  EXPECT_NEAR(boxes[0].y + *boxes[0].height, w.y1, 1.0);
  EXPECT_EQ(boxes[0].page, 0);
  EXPECT_EQ(a.undo_stack().size(), 1u);
  EXPECT_TRUE(a.selected_annot_ids().empty());
  EXPECT_TRUE(a.selected_word_items().empty());
  // The view was rebuilt with the box, and the layer built anew over it, unlit.
  EXPECT_FALSE(items(canvas_of(a).ops(), "annot_" + boxes[0].id).empty());
  lit = word_items();
  ASSERT_EQ(lit.size(), kLine.size());
  for (auto& i : lit) EXPECT_EQ(i.fill, "");
}

TEST_F(CensorTest, ASweepCollectsEachWordOnceInOneUndoStep) {
  PDFEditorV10& a = start();
  auto earlier = quorel::create_shape_annotation(0, "rectangle", 300, 400);
  editing_of(a).set_annotations({earlier});
  a.toggle_text_selection();

  // Back and forth over five words: each collected once, in the order first reached.
  sweep({"bravo", "charlie", "delta", "charlie", "bravo", "delta", "echo", "foxtrot"});
  auto boxes = censures();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(a.annotations().front(), earlier);  // new boxes come after existing objects
  const std::vector<std::string> order = {"bravo", "charlie", "delta", "echo", "foxtrot"};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_NEAR(boxes[i].x, word(order[i]).x0, 1.0);
  ASSERT_EQ(a.undo_stack().size(), 1u);
  EXPECT_EQ(a.undo_stack().back(), quorel::AnnotationList{earlier});

  // A second sweep starts from no highlight: only its own word is collected.
  sweep({"alpha"});
  EXPECT_EQ(censures().size(), 6u);
  EXPECT_EQ(a.undo_stack().size(), 2u);
  // One undo per sweep.
  a.undo();
  EXPECT_EQ(censures().size(), 5u);
  a.undo();
  EXPECT_EQ(a.annotations(), quorel::AnnotationList{earlier});
}

// A brisk hand gives one motion event for several words: every word on the pointer's path
// between two samples is taken, and none beside it.
TEST_F(CensorTest, ABriskSweepTakesEveryWordOnItsPath) {
  PDFEditorV10& a = start();
  a.toggle_text_selection();
  const std::string cv = canvas_of(a).path();
  auto [x0, y0] = centre_of("alpha");
  auto [x1, y1] = centre_of("delta");
  press(cv, x0, y0);
  motion(cv, x1, y1);  // three words further, in one sample
  release(cv, x1, y1);
  auto boxes = censures();
  const std::vector<std::string> taken = {"alpha", "bravo", "charlie", "delta"};
  ASSERT_EQ(boxes.size(), taken.size());
  for (size_t i = 0; i < taken.size(); ++i) EXPECT_NEAR(boxes[i].x, word(taken[i]).x0, 1.0);
  EXPECT_EQ(a.undo_stack().size(), 1u);

  // The last stretch counts too: from the last sample to where the button comes up.
  a.undo();
  auto [x2, y2] = centre_of("echo");
  auto [x3, y3] = centre_of("foxtrot");
  press(cv, x2, y2);
  release(cv, x3, y3);
  EXPECT_EQ(censures().size(), 2u);

  // A stroke below the line, however long, takes nothing.
  a.undo();
  auto [bx0, by0] = at(60, 130);
  auto [bx1, by1] = at(500, 130);
  press(cv, bx0, by0);
  motion(cv, bx1, by1);
  release(cv, bx1, by1);
  EXPECT_TRUE(censures().empty());
}

// A page without text (a scan) cannot be swept: the user is told once, and what covers pictures.
TEST_F(CensorTest, ASweepOnAPageWithoutTextSaysSoOnce) {
  PDFEditorV10& a = start();
  a.toggle_text_selection();
  const std::string cv = canvas_of(a).path();
  ASSERT_GE(a.page_positions().size(), 2u);
  const quorel::PagePos& scan = a.page_positions()[1];
  tk::Canvas c = canvas_of(a).ops();
  auto on_scan = [&](double fx, double fy) {
    return std::pair<int, int>{
        static_cast<int>(std::lround(scan.x + scan.width * fx - c.canvasx(0))),
        static_cast<int>(std::lround(scan.y + scan.height * fy - c.canvasy(0)))};
  };
  auto infos = [&] { return dialogs.of_kind(platform::ScriptedDialogs::Kind::info); };
  for (int round = 0; round < 2; ++round) {
    auto [x0, y0] = on_scan(0.2, 0.2);
    auto [x1, y1] = on_scan(0.6, 0.3);
    press(cv, x0, y0);
    motion(cv, x1, y1);
    release(cv, x1, y1);
  }
  ASSERT_EQ(infos().size(), 1u);
  EXPECT_EQ(infos()[0].message, quorel::tr(quorel::TRANSLATIONS().at("fr"), "sweep_no_text"));
  EXPECT_NE(infos()[0].message.find("CENSURE"), std::string::npos);
  EXPECT_TRUE(censures().empty());
  EXPECT_TRUE(a.undo_stack().empty());
  // A sweep that misses the words of a page with text says nothing.
  auto [ex, ey] = at(300, 300);
  click(cv, ex, ey);
  EXPECT_EQ(infos().size(), 1u);
  // The English table has its own wording.
  EXPECT_NE(quorel::tr(quorel::TRANSLATIONS().at("en"), "sweep_no_text"),
            quorel::tr(quorel::TRANSLATIONS().at("fr"), "sweep_no_text"));
}

TEST_F(CensorTest, AddingAnObjectLeavesTheMode) {
  PDFEditorV10& a = start();
  for (auto add : std::vector<std::function<void()>>{[&] { a.add_text_object(); },
                                                     [&] { a.add_shape_object("circle"); },
                                                     [&] { a.add_censure_object(); }}) {
    a.toggle_text_selection();
    ASSERT_TRUE(a.is_text_mode());
    add();
    EXPECT_FALSE(a.is_text_mode());
    EXPECT_EQ(sidebar_of(a).btn_select_mode().fg_color(), "#555555");
    EXPECT_EQ(sidebar_of(a).btn_select_mode().text(), "🚫 Censure par sélection");
    EXPECT_TRUE(word_items().empty());
  }
  // A click on a word then censors nothing.
  const size_t boxes = censures().size();
  auto [x, y] = centre_of("charlie");
  click(canvas_of(a).path(), x, y);
  EXPECT_EQ(censures().size(), boxes);
}

TEST_F(CensorTest, TheLayerFollowsTheZoomAndBoxesLandOnTheSamePlace) {
  PDFEditorV10& a = start(1.0);
  a.toggle_text_selection();
  sweep({"delta"});
  const quorel::Annotation at_one = censures().at(0);

  a.change_zoom(0.5);
  settle(*interp, a);
  ASSERT_DOUBLE_EQ(zoom_of(a), 1.5);
  ASSERT_TRUE(a.is_text_mode());
  // The rebuilt layer lies over the words at the new zoom.
  auto layer = word_items();
  ASSERT_EQ(layer.size(), kLine.size());
  const quorel::PagePos& pos = a.page_positions().at(0);
  const quorel::Word d = word("delta");
  EXPECT_NEAR(layer[3].coords[0], pos.x + d.x0 * 1.5, 1e-6);
  EXPECT_NEAR(layer[3].coords[3], pos.y + d.y1 * 1.5, 1e-6);

  sweep({"delta"});
  const quorel::Annotation at_one_half = censures().at(1);
  for (auto [got, want] : {std::pair{at_one_half.x, at_one.x},
                           {at_one_half.y, at_one.y},
                           {*at_one_half.width, *at_one.width},
                           {*at_one_half.height, *at_one.height}})
    EXPECT_NEAR(got, want, 1.0);
}

TEST_F(CensorTest, CensoringOneWordOfATightParagraphRemovesOnlyThatWord) {
  // 12-point Times, lines 11 points apart: the word boxes of neighbouring lines overlap.
  const std::vector<std::string> lines = {"words stand above the target line",
                                          "words stand Target in the middle",
                                          "words stand below the target line"};
  testpdf::Page page;
  for (size_t i = 0; i < lines.size(); ++i)
    page.texts.push_back({.x = 72, .y = 100.0 + 11.0 * i, .text = lines[i], .font = "Times-Roman"});
  PDFEditorV10& a = start_with({page}, 1.0);
  a.toggle_text_selection();
  sweep({"Target"});
  ASSERT_EQ(censures().size(), 1u);

  // Saved as the user would, to another file.
  dialogs.save_file_answers.push_back((dir / "saved.pdf").string());
  ASSERT_TRUE(a.save_pdf_edit(true));
  pdf::Document out = pdf::Document::open_file(dir / "saved.pdf");
  std::vector<std::string> got;
  for (const auto& w : quorel::get_page_words(out, 0)) got.push_back(w.text);
  const std::vector<std::string> want = {"words", "stand", "above", "the",    "target", "line",
                                         "words", "stand", "in",    "the",    "middle", "words",
                                         "stand", "below", "the",   "target", "line"};
  EXPECT_EQ(got, want);

  // Another reader agrees: the word is gone and its neighbours are whole.
  const std::string text =
      testsupport::tool_output({"pdftotext", "-layout", (dir / "saved.pdf").string(), "-"});
  EXPECT_EQ(text.find("Target"), std::string::npos) << text;
  for (const auto& l : {"words stand above the target line", "below the target line", "middle"})
    EXPECT_NE(text.find(l), std::string::npos) << l << " in\n" << text;
}

// A word on a line turned by 30°, between two lines set as tightly: a click on it censors it with a
// box per character, and the saved page keeps every other character.
TEST_F(CensorTest, AClickOnASlantedWordCensorsItWithoutItsNeighbours) {
  testpdf::Page page{.texts = {{.x = 72, .y = 100, .text = "x"}}};
  pdf::Document built =
      pdf::Document::open_bytes(std::make_shared<const pdf::Bytes>(testpdf::build_pdf({page})));
  const std::string content =
      "BT /F0 12 Tf 0.866 0.5 -0.5 0.866 250 400 Tm (gloves above jump) Tj 0 -12 Td (bygone "
      "Target jiggly) Tj 0 -12 Td (quays below yelp) Tj ET";
  fz_context* c = pdf::ctx();
  fz_buffer* buf = fz_new_buffer_from_copied_data(
      c, reinterpret_cast<const unsigned char*>(content.data()), content.size());
  pdf_update_stream(c, built.raw(),
                    pdf_dict_get(c, pdf_lookup_page_obj(c, built.raw(), 0), PDF_NAME(Contents)),
                    buf, 0);
  fz_drop_buffer(c, buf);
  testpdf::write_file(dir / "doc.pdf", pdf::write_document(built).bytes);
  write_prefs(R"({"zoom_level": 1.0})");
  PDFEditorV10& a = start_app();
  dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
  a.open_pdf_edit();
  settle(*interp, a);

  a.toggle_text_selection();
  const quorel::Word w = word("Target");
  ASSERT_EQ(w.pieces.size(), 6u);
  const pdf::Rect& mid = w.pieces[2];
  auto [x, y] = at((mid.x0 + mid.x1) / 2, (mid.y0 + mid.y1) / 2);
  click(canvas_of(a).path(), x, y);
  EXPECT_EQ(censures().size(), 6u);
  EXPECT_EQ(a.undo_stack().size(), 1u);

  dialogs.save_file_answers.push_back((dir / "saved.pdf").string());
  ASSERT_TRUE(a.save_pdf_edit(true));
  pdf::Document out = pdf::Document::open_file(dir / "saved.pdf");
  std::vector<std::string> got;
  for (const auto& k : quorel::get_page_words(out, 0)) got.push_back(k.text);
  const std::vector<std::string> want = {"gloves", "above", "jump",  "bygone",
                                         "jiggly", "quays", "below", "yelp"};
  EXPECT_EQ(got, want);
}

// In tightly set text the library's word boxes of neighbouring lines overlap; the word layer
// cuts them where they meet, so a click on the lower part of a word collects that word alone
// and its censure box stays on its line.
TEST_F(CensorTest, AClickLowOnAWordOfTightLinesCensorsThatWordAlone) {
  testpdf::Page page;
  for (size_t i = 0; i < 3; ++i) {
    page.texts.push_back({.x = 72,
                          .y = 100.0 + 11.0 * i,
                          .text = i == 1 ? "Target" : "Above",
                          .font = "Times-Roman"});
  }
  page.texts[2].text = "Below";
  PDFEditorV10& a = start_with({page}, 1.0);
  const quorel::Word above = word("Above"), target = word("Target"), below = word("Below");
  ASSERT_GT(target.y1, below.y0) << "the fixture's lines must overlap";
  a.toggle_text_selection();
  // A point above Target's baseline (at 111), inside Below's box as read.
  auto [x, y] = at((target.x0 + target.x1) / 2, 110);
  ASSERT_GT(110, below.y0);
  click(canvas_of(a).path(), x, y);
  auto boxes = censures();
  ASSERT_EQ(boxes.size(), 1u);
  const double top = (above.y1 + target.y0) / 2, bottom = (target.y1 + below.y0) / 2;
  // Whole pixels around the trimmed box at zoom 1.
  EXPECT_NEAR(boxes[0].y, top, 1.0);
  EXPECT_NEAR(boxes[0].y + *boxes[0].height, bottom, 1.0);
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

// In Japanese, written without spaces, a sweep over three characters of a title censors those
// three: each character is a word of the layer (the whole title was one before).
TEST_F(CensorTest, ASweepOverCharactersOfAScriptWithoutSpacesTakesJustThem) {
  const std::string title =
      "\xe8\xa9\xa6\xe9\xa8\x93\xe3\x81\xae\xe9\x81\xb8\xe6\x8a\x9e\xe5\xbc\x8f\xe5\x95\x8f"
      "\xe9\xa1\x8c";  // 試験の選択式問題
  const pdf::Bytes page = quorel::burn_document(testpdf::build_pdf({testpdf::Page{}}),
                                                {burn_test::text_record(0, 72, 100, title)});
  write_prefs(R"({"zoom_level": 1.0})");
  PDFEditorV10& a = start_app();
  testpdf::write_file(dir / "doc.pdf", page);
  dialogs.open_file_answers.push_back((dir / "doc.pdf").string());
  a.open_pdf_edit();
  settle(*interp, a);
  a.toggle_text_selection();
  ASSERT_EQ(word_items().size(), 8u);
  sweep({"\xe9\x81\xb8", "\xe6\x8a\x9e", "\xe5\xbc\x8f"});  // 選択式
  ASSERT_EQ(censures().size(), 3u);

  dialogs.save_file_answers.push_back((dir / "saved.pdf").string());
  ASSERT_TRUE(a.save_pdf_edit(true));
  std::vector<std::string> got;
  for (const auto& w : quorel::get_page_words(pdf::Document::open_file(dir / "saved.pdf"), 0))
    got.push_back(w.text);
  EXPECT_EQ(got, (std::vector<std::string>{"\xe8\xa9\xa6", "\xe9\xa8\x93", "\xe3\x81\xae",
                                           "\xe5\x95\x8f", "\xe9\xa1\x8c"}));
}

}  // namespace
}  // namespace gui_test
