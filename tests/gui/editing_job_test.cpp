// A whole editing job: open a PDF, place a text, one shape of each kind, a picture and a
// censure box over a word, save with Ctrl+S, and read the saved file back: every object lies
// where the canvas showed it, and the censored word is gone for every tool.
//
// With QUOREL_SHOT_DIR set, a screenshot of the window and a pdftoppm rendering of the saved
// page are left there to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "harness.h"
#include "pdf/render.h"
#include "saved_pdf.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

struct Rgb {
  int r, g, b;
};

class EditingJobTest : public GuiTest {
 protected:
  testpdf::TempDir dir;
};

quorel::Annotation shape(const std::string& kind, double x, double y, double w, double h,
                         const std::string& color, bool filled, double thickness = 2) {
  return quorel::create_shape_annotation(0, kind, x, y, [&](quorel::Annotation& r) {
    r.width = w;
    r.height = h;
    r.color = color;
    r.filled = filled;
    r.thickness = thickness;
  });
}

TEST_F(EditingJobTest, OpenPlaceEveryKindSaveWithCtrlSAndReadItBack) {
  PDFEditorV10& a = start_app();
  const std::filesystem::path doc = dir / "rapport.pdf";
  testpdf::write_file(doc, testpdf::build_pdf({testpdf::text_page(
                               {"Rapport annuel", "Le code Confidentiel reste ici"})}));
  dialogs.open_file_answers.push_back(doc.string());
  click_button(sidebar_of(a).btn_open().path());
  ASSERT_TRUE(document_of(a));

  const std::filesystem::path png = dir / "cyan.png";
  write_picture(*interp, png, 60, 40, "#00FFFF");
  quorel::Annotation censure;
  for (const quorel::Word& w : quorel::get_page_words(*document_of(a), 0)) {
    if (w.text == "Confidentiel")
      censure =
          quorel::create_censure_annotation(0, w.x0 - 1, w.y0 - 1, [&](quorel::Annotation& r) {
            r.width = w.x1 - w.x0 + 2;
            r.height = w.y1 - w.y0 + 2;
          });
  }
  ASSERT_FALSE(censure.id.empty());
  const quorel::AnnotationList wanted = {
      quorel::create_text_annotation(0, 300, 150,
                                     [](quorel::Annotation& r) { r.text = "Bonjour"; }),
      shape("rectangle", 80, 250, 100, 60, "#0000FF", true),
      shape("circle", 230, 240, 80, 80, "#00AA00", true),
      shape("triangle", 360, 240, 100, 80, "#FF8800", true),
      shape("line", 80, 400, 150, 60, "#800080", false, 6),
      quorel::create_image_annotation(0, 300, 400, png.string(), 120, 80),
      censure,
  };
  // Each object comes from its sidebar command; its place, size and style are then set on the
  // record, as the gestures and the property panels would.
  dialogs.open_file_answers.push_back(png.string());
  const std::function<void()> commands[] = {
      [&] { a.add_text_object(); },          [&] { a.add_shape_object("rectangle"); },
      [&] { a.add_shape_object("circle"); }, [&] { a.add_shape_object("triangle"); },
      [&] { a.add_shape_object("line"); },   [&] { a.add_image_object(); },
      [&] { a.add_censure_object(); },
  };
  for (size_t i = 0; i < wanted.size(); ++i) {
    commands[i]();
    ASSERT_EQ(a.annotations().size(), i + 1);
    const quorel::Annotation& made = a.annotations().back();
    ASSERT_EQ(made.type, wanted[i].type);
    ASSERT_EQ(made.shape, wanted[i].shape);
    ASSERT_EQ(made.is_redaction, wanted[i].is_redaction);
    const std::string id = made.id;
    editing_of(a).update_live(id, [&](quorel::Annotation& r) {
      r = wanted[i];
      r.id = id;
    });
  }
  const quorel::AnnotationList records = a.annotations();
  EXPECT_TRUE(is_modified(a));
  editing_of(a).select({});
  a.update_view();
  settle(*interp, a);

  const char* shots = std::getenv("QUOREL_SHOT_DIR");
  if (shots) screenshot(std::filesystem::path(shots) / "editing_job_canvas.png");

  key(canvas_of(a).path(), "s", tk::kControl);
  ASSERT_EQ(dialogs.of_kind(platform::ScriptedDialogs::Kind::info).size(), 1u);
  ASSERT_TRUE(dialogs.of_kind(platform::ScriptedDialogs::Kind::error).empty());
  EXPECT_EQ(a.root.title(), "Quorel : Texte + Formes - rapport.pdf");
  if (shots) {
    run_tool({"pdftoppm", "-png", "-r", "72", "-singlefile", doc.string(),
              (std::filesystem::path(shots) / "editing_job_saved").string()});
  }

  // The censored word is gone, its neighbours and the new text are there.
  const std::vector<std::string> words = words_of(doc);
  EXPECT_EQ(count_of(words, "Confidentiel"), 0);
  for (const char* w : {"Rapport", "annuel", "Le", "code", "reste", "ici", "Bonjour"})
    EXPECT_EQ(count_of(words, w), 1) << w;
  if (auto text = pdftotext(doc)) {
    EXPECT_EQ(text->find("Confidentiel"), std::string::npos) << *text;
    EXPECT_NE(text->find("code"), std::string::npos) << *text;
  }
  if (auto ok = qpdf_accepts(doc)) {
    EXPECT_TRUE(*ok);
  }

  // Every object is where the canvas drew it: the saved page at zoom 1 has the object's colour
  // at the centre of the canvas item's box (the line at its midpoint), and the text's word box
  // lies on the canvas text.
  pdf::Document saved = pdf::Document::open_file(doc);
  pdf::Pixmap pix = pdf::render_page(saved, 0, 1.0);
  auto at = [&](double x, double y) {
    const unsigned char* p =
        pix.samples() + static_cast<int>(y) * pix.stride() + static_cast<int>(x) * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  const quorel::PagePos& page = a.page_positions().at(0);
  tk::Canvas c = canvas_of(a).ops();
  auto centre = [&](const quorel::Annotation& r) {
    std::optional<tk::BBox> b = c.bbox("annot_" + r.id);
    EXPECT_TRUE(b) << r.id;
    if (!b) return std::pair<double, double>{0, 0};
    return std::pair<double, double>{(b->x0 + b->x1) / 2 - page.x, (b->y0 + b->y1) / 2 - page.y};
  };
  struct Expect {
    size_t record;
    Rgb colour;
    double dy = 0;  // from the box centre, points (the triangle is fuller lower down)
  };
  for (const Expect& e :
       {Expect{1, {0, 0, 255}}, Expect{2, {0, 170, 0}}, Expect{3, {255, 136, 0}, 15},
        Expect{4, {128, 0, 128}}, Expect{5, {0, 255, 255}}, Expect{6, {0, 0, 0}}}) {
    SCOPED_TRACE(records[e.record].type + " " + records[e.record].shape);
    auto [x, y] = centre(records[e.record]);
    Rgb got = at(x, y + e.dy);
    EXPECT_NEAR(got.r, e.colour.r, 12);
    EXPECT_NEAR(got.g, e.colour.g, 12);
    EXPECT_NEAR(got.b, e.colour.b, 12);
  }
  std::optional<tk::BBox> text_box = c.bbox("annot_" + records[0].id);
  ASSERT_TRUE(text_box);
  const std::vector<quorel::Word> saved_words = quorel::get_page_words(saved, 0);
  const auto w = std::find_if(saved_words.begin(), saved_words.end(),
                              [](const quorel::Word& word) { return word.text == "Bonjour"; });
  ASSERT_NE(w, saved_words.end()) << "the saved page has the new text";
  EXPECT_NEAR(w->x0, text_box->x0 - page.x, 4);
  EXPECT_NEAR((w->y0 + w->y1) / 2, (text_box->y0 + text_box->y1) / 2 - page.y, 4);
}

}  // namespace
}  // namespace gui_test
