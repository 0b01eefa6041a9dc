// The records drawn on the canvas: geometry, tags, looks, text sizes in pixels, and pictures
// read from their files (missing, unreadable, changed on disk).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "harness.h"
#include "model/constants.h"
#include "pdf/fonts.h"
#include "pdf/redact.h"
#include "pdf/words.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

// One character of UTF-8 text at `i`: its code point in `*rune`, its length in bytes.
int utf8_decode(const std::string& s, size_t i, int* rune) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const int n = b(0) < 0x80 ? 1 : b(0) < 0xE0 ? 2 : b(0) < 0xF0 ? 3 : 4;
  int r = n == 1 ? b(0) : b(0) & (0x3F >> (n - 1));
  for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k) r = (r << 6) | (b(k) & 0x3F);
  *rune = r;
  return n;
}

class DrawingTest : public GuiTest {
 protected:
  // A one-page document at (20, 20) and zoom 1.
  PDFEditorV10& start() {
    PDFEditorV10& a = start_app();
    dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 2).string());
    a.open_pdf_edit();
    return a;
  }
  // Draws `records` (and nothing else) by rebuilding the view.
  void show(const quorel::AnnotationList& records) {
    editing_of(*app).set_annotations(records);
    app->update_view();
  }
  CanvasItem only(const quorel::Annotation& a) {
    auto found = items(canvas_of(*app).ops(), "annot_" + a.id);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? CanvasItem{} : found[0];
  }
  std::string opt(const CanvasItem& i, const std::string& name) {
    return canvas_of(*app).ops().itemcget(tk::Canvas::id(i.id), name);
  }
  static void expect_coords(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-6) << "coordinate " << i;
  }

  testpdf::TempDir dir;
};

TEST_F(DrawingTest, ShapesTurnAboutTheirCentreExceptCircles) {
  start();
  using quorel::create_shape_annotation;
  auto rect = create_shape_annotation(0, "rectangle", 0, 0, [](auto& r) {
    r.width = 100;
    r.height = 50;
    r.rotation = 90;
  });
  auto line = create_shape_annotation(0, "line", 0, 0, [](auto& r) {
    r.width = 100;
    r.height = 0;
    r.rotation = 90;
  });
  auto circle = create_shape_annotation(0, "circle", 10, 10, [](auto& r) { r.rotation = 45; });
  auto triangle = create_shape_annotation(0, "triangle", 0, 0, [](auto& r) { r.filled = true; });
  auto sized = create_shape_annotation(1, "rectangle", 0, 0, [](auto& r) {
    r.width.reset();
    r.height.reset();
    r.size = 80;
  });
  auto unknown = create_shape_annotation(0, "star");
  auto censure = quorel::create_censure_annotation(0);
  show({rect, line, circle, triangle, sized, unknown, censure});

  CanvasItem r = only(rect);
  EXPECT_EQ(r.type, "polygon");
  EXPECT_EQ(r.tags, (std::vector<std::string>{"movable", "annot_" + rect.id, "page_0_annot"}));
  expect_coords(r.coords, {95, -5, 95, 95, 45, 95, 45, -5});
  EXPECT_EQ(r.outline, "#0000FF");
  EXPECT_EQ(r.fill, "");  // the page shows through
  EXPECT_EQ(opt(r, "-width"), "2.0");

  CanvasItem l = only(line);
  EXPECT_EQ(l.type, "line");
  expect_coords(l.coords, {70, -30, 70, 70});
  EXPECT_EQ(l.fill, "#0000FF");

  CanvasItem c = only(circle);
  EXPECT_EQ(c.type, "oval");
  expect_coords(c.coords, {30, 30, 130, 130});

  CanvasItem t = only(triangle);
  expect_coords(t.coords, {70, 20, 20, 120, 120, 120});
  EXPECT_EQ(t.fill, "#0000FF");

  const quorel::PagePos p1 = app->page_positions().at(1);
  CanvasItem s = only(sized);
  EXPECT_EQ(s.tags.back(), "page_1_annot");
  expect_coords(s.coords, {p1.x, p1.y, p1.x + 80, p1.y, p1.x + 80, p1.y + 80, p1.x, p1.y + 80});

  EXPECT_TRUE(items(canvas_of(*app).ops(), "annot_" + unknown.id).empty());

  CanvasItem k = only(censure);
  EXPECT_EQ(k.fill, "#000000");
  EXPECT_EQ(k.outline, "#000000");
  EXPECT_EQ(opt(k, "-width"), "0.0");

  // Thin strokes truncate with the zoom.
  zoom_of(*app) = 0.2;
  show({rect});
  EXPECT_EQ(opt(only(rect), "-width"), "0.0");
}

// Objects lie over their page and under everything drawn for later pages.
TEST_F(DrawingTest, StackingFollowsPagesThenListOrder) {
  start();
  auto first = quorel::create_shape_annotation(0, "rectangle", 600, 0);  // reaches into page 2
  auto second = quorel::create_text_annotation(0);
  show({first, second});
  std::vector<int> order = canvas_of(*app).ops().find_all();
  auto pos = [&](const std::string& tag) {
    int id = canvas_of(*app).ops().find_withtag(tag).at(0);
    return std::find(order.begin(), order.end(), id) - order.begin();
  };
  EXPECT_LT(pos("page_0"), pos("page_label_0"));
  EXPECT_LT(pos("page_label_0"), pos("annot_" + first.id));
  EXPECT_LT(pos("annot_" + first.id), pos("annot_" + second.id));
  EXPECT_LT(pos("annot_" + second.id), pos("page_1"));
}

// Texts are sized in pixels, so that they cover on the canvas what they cover in the page.
TEST_F(DrawingTest, TextSizeIsInPixelsOfTheZoom) {
  start();
  struct Case {
    double fontsize;
    double zoom;
    const char* font;
    const char* expected;
  };
  for (const Case& k :
       {Case{24, 1.15, "helv", "Arial -27 normal"}, Case{6, 0.2, "tirob", "Times -1 bold"},
        Case{24, 1.0, "couri", "Courier -24 italic"}, Case{24, 1.0, "comic", "Arial -24 normal"}}) {
    SCOPED_TRACE(k.expected);
    zoom_of(*app) = k.zoom;
    auto text = quorel::create_text_annotation(0, 10, 30, [&](auto& r) {
      r.fontsize = k.fontsize;
      r.font = k.font;
    });
    show({text});
    // One item, or one per character where the screen's whole pixels cannot keep the width
    // of the text: all in the same font, together the text.
    const std::vector<CanvasItem> drawn = items(canvas_of(*app).ops(), "annot_" + text.id);
    ASSERT_FALSE(drawn.empty());
    std::string shown;
    const std::string font = opt(drawn.front(), "-font");
    for (const CanvasItem& i : drawn) {
      EXPECT_EQ(opt(i, "-font"), font);
      EXPECT_EQ(opt(i, "-anchor"), "nw");
      EXPECT_EQ(i.fill, "#FF0000");
      shown += i.text;
    }
    EXPECT_EQ(shown, "Nouveau texte");
    // The table's family, size and style; another family only where the screen's face for
    // the table's lacks the standard font's widths and that one has them more nearly.
    std::vector<std::string> got = interp->split_list(font), want = interp->split_list(k.expected);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(std::vector(got.begin() + 1, got.end()), std::vector(want.begin() + 1, want.end()));
    if (got[0] != want[0]) {
      const std::string sample = "Hamburgefonstiv";
      const double in_file = pdf::text_width(sample, text.font, 100);
      auto off = [&](const std::string& family) {
        const tk::Arg f = tk::list({family, -100, want[2]});
        return std::fabs(tk::to_double(interp->call({"font", "measure", f, sample})) - in_file);
      };
      EXPECT_LT(off(got[0]), off(want[0])) << got[0] << " instead of " << want[0];
    }
    const CanvasItem& item = drawn.front();
    const quorel::PagePos p = app->page_positions().at(0);
    // Hung by the font's ascent from the baseline where saving puts it.
    const int ascent = tk::to_int(interp->call({"font", "metrics", font, "-ascent"}));
    expect_coords(item.coords,
                  {p.x + 10 * k.zoom, p.y + (30 + 0.85 * k.fontsize) * k.zoom - ascent});
  }
  // The line is about as tall as the text's size in page pixels (Tk's points would make it
  // taller by the screen's scaling).
  zoom_of(*app) = 2;
  auto big = quorel::create_text_annotation(0, 0, 0, [](auto& r) { r.fontsize = 40; });
  show({big});
  auto box = canvas_of(*app).ops().bbox("annot_" + big.id);
  ASSERT_TRUE(box);
  EXPECT_LT(box->y1 - box->y0, 80 * 1.25);
  EXPECT_GT(box->y1 - box->y0, 80 * 0.9);
}

// What the canvas shows is where the file gets it: for each of the nine fonts, at zoom 1 and
// 2, the canvas text's baseline (its top plus the screen font's ascent) and that of the
// in-place edit field lie within half a point of the baseline read back from the saved file.
TEST_F(DrawingTest, TextsSitOnTheBaselineTheyAreSavedOn) {
  PDFEditorV10& a = start();
  quorel::AnnotationList texts;
  for (size_t i = 0; i < quorel::TK_FONT_MAP.size(); ++i) {
    texts.push_back(quorel::create_text_annotation(0, 40, 40 + 70.0 * i, [&](auto& r) {
      r.font = std::string(quorel::TK_FONT_MAP[i].key);
      r.fontsize = i % 2 ? 26 : 24;
      r.text = std::string(1, static_cast<char>('A' + i)) + "xg";
    }));
  }
  editing_of(a).set_annotations(texts);
  ASSERT_TRUE(a.save_pdf_edit(false));
  pdf::Document saved = pdf::Document::open_file(dir / "doc.pdf");
  std::map<int, double> file_baseline;  // first letter → baseline, points
  for (const pdf::PageChar& ch : pdf::page_chars(saved, 0))
    if (!file_baseline.count(ch.c)) file_baseline[ch.c] = ch.origin.y;

  auto ascent = [&](const std::string& font) {
    return tk::to_int(interp->call({"font", "metrics", font, "-ascent"}));
  };
  for (double zoom : {1.0, 2.0}) {
    zoom_of(a) = zoom;
    a.update_view();
    pump();
    const quorel::PagePos page = a.page_positions().at(0);
    for (size_t i = 0; i < texts.size(); ++i) {
      const quorel::Annotation& t = texts[i];
      SCOPED_TRACE(t.font + " at zoom " + std::to_string(zoom));
      ASSERT_TRUE(file_baseline.count('A' + static_cast<int>(i)));
      const double in_file = file_baseline['A' + static_cast<int>(i)];
      // The first item: a text the screen cannot draw at its width comes letter by letter.
      const std::vector<CanvasItem> drawn = items(canvas_of(a).ops(), "annot_" + t.id);
      ASSERT_FALSE(drawn.empty());
      const CanvasItem& item = drawn.front();
      ASSERT_EQ(item.coords.size(), 2u);
      const double on_canvas = (item.coords[1] + ascent(opt(item, "-font")) - page.y) / zoom;
      EXPECT_NEAR(on_canvas, in_file, 0.5);

      // The edit field of the same text, opened by a double click.
      editing_of(a).select({t.id});
      tk::Canvas c = canvas_of(a).ops();
      auto b = c.bbox("annot_" + t.id);
      ASSERT_TRUE(b);
      c.yview({"moveto", (b->y0 - 100) / c.bbox("all")->y1});
      pump();
      double_click(canvas_of(a).path(), static_cast<int>((b->x0 + b->x1) / 2 - c.canvasx(0)),
                   static_cast<int>((b->y0 + b->y1) / 2 - c.canvasy(0)));
      auto windows = items(c, "edit_window");
      ASSERT_EQ(windows.size(), 1u);
      const std::string field = c.itemcget(tk::Canvas::id(windows[0].id), "-window");
      const std::string font = interp->call({field, "cget", "-font"});
      const int height = tk::to_int(interp->call({"winfo", "reqheight", field}));
      const int descent = tk::to_int(interp->call({"font", "metrics", font, "-descent"}));
      const double field_line = windows[0].coords[1] + (height + ascent(font) - descent) / 2;
      EXPECT_NEAR((field_line - page.y) / zoom, in_file, 0.5) << "in the edit field";
      gestures_of(a).close_edit_field();
    }
  }
}

// Every run of a text (the characters one face draws) covers on the canvas what it covers in the
// saved file: for each script, in each of the nine fonts, at zoom 1 and 2, each canvas item's
// left edge and width against the advances of its characters read back from the file, within
// 1 % of the run's width (and the pixel Tk leaves on each side of a text). Then the issue's
// mixed line, whose whole extent, selection frame and edit field agree with the file too; and
// a text with a line break keeps its two lines, in the file as on the canvas.
TEST_F(DrawingTest, EveryRunIsAsWideOnTheCanvasAsInTheFile) {
  PDFEditorV10& a = start_app();
  dialogs.open_file_answers.push_back(write_pages(dir / "wide.pdf", 1, 1500, 1120).string());
  a.open_pdf_edit();
  const std::vector<std::pair<const char*, std::string>> scripts = {
      {"Latin", "Bravo hiver"},
      {"accented", "Noël été ça Œuvre"},
      {"Greek", "Ωμέγα αβγδ"},
      {"Cyrillic", "Привет мир"},
      {"CJK", "中文测试汉字"},
      {"emoji", "😀😃😄 🚀🍕🎉🌍"},
      {"mixed", "…té à Noël ça αβγ Ωμέγα 中文测试 😀"}};
  quorel::AnnotationList texts;
  std::vector<std::string> label;
  for (size_t f = 0; f < quorel::TK_FONT_MAP.size(); ++f)
    for (size_t s = 0; s < scripts.size(); ++s) {
      // Six short texts in a row, the mixed one on a row of its own.
      const bool mixed = s + 1 == scripts.size();
      const double x = mixed ? 780 : 30 + 290.0 * static_cast<double>(s % 2);
      // Below the page's own line at the top.
      const double y = 100 + 110.0 * static_cast<double>(f) + (mixed ? 0 : 36 * (s / 2));
      texts.push_back(quorel::create_text_annotation(0, x, y, [&](auto& r) {
        r.font = std::string(quorel::TK_FONT_MAP[f].key);
        r.fontsize = mixed ? 24 : 20;
        r.text = scripts[s].second;
      }));
      label.push_back(std::string(scripts[s].first) + " in " + texts.back().font);
    }
  editing_of(a).set_annotations(texts);
  ASSERT_TRUE(a.save_pdf_edit(false));
  pdf::Document saved = pdf::Document::open_file(dir / "wide.pdf");

  // The file's characters of each text, in order, with the advance each covers (its quad).
  struct FileChar {
    int c;
    double x0, x1, y;
  };
  std::vector<FileChar> file_chars;
  for (const pdf::Word& w : pdf::extract_words(saved, 0)) {
    size_t i = 0;
    for (const pdf::Rect& b : w.char_boxes) {
      int c = 0;
      i += static_cast<size_t>(utf8_decode(w.text, i, &c));
      file_chars.push_back({c, b.x0, b.x1, (b.y0 + b.y1) / 2});
    }
  }
  auto chars_of_text = [&](const quorel::Annotation& t) {
    std::vector<FileChar> out;
    for (const FileChar& ch : file_chars)
      if (ch.y > t.y && ch.y < t.y + t.fontsize * 1.2 && ch.x0 >= t.x - 1 &&
          ch.x0 < t.x + (t.x < 700 ? 280 : 720))
        out.push_back(ch);
    std::sort(out.begin(), out.end(), [](auto& l, auto& r) { return l.x0 < r.x0; });
    return out;
  };

  for (double zoom : {1.0, 2.0}) {
    zoom_of(a) = zoom;
    a.update_view();
    pump();
    const quorel::PagePos page = a.page_positions().at(0);
    tk::Canvas c = canvas_of(a).ops();
    for (size_t t = 0; t < texts.size(); ++t) {
      SCOPED_TRACE(label[t] + " at zoom " + std::to_string(zoom));
      const std::vector<FileChar> in_file = chars_of_text(texts[t]);
      // The runs: consecutive items in one font (a run the screen cannot draw at its width
      // comes as one item per character, each where the file puts it).
      struct Run {
        std::string font, text;
        double x0 = 0, x1 = 0;  // canvas pixels, Tk's pixel of room on each side left out
      };
      std::vector<Run> runs;
      for (const CanvasItem& item : items(c, "annot_" + texts[t].id)) {
        auto box = c.bbox(tk::Canvas::id(item.id));
        if (!box) continue;
        const std::string font = opt(item, "-font");
        if (runs.empty() || runs.back().font != font) runs.push_back({font, "", box->x0 + 1, 0});
        runs.back().text += item.text;
        runs.back().x1 = box->x1 - 1;
        // White space at the end of the run has no character in the file.
        const size_t kept = item.text.find_last_not_of(' ') + 1;
        if (kept < item.text.size())
          runs.back().x1 -=
              tk::to_double(interp->call({"font", "measure", font, item.text.substr(kept)}));
      }
      size_t next = 0;  // the first file character of the run
      for (const Run& run : runs) {
        std::vector<int> runes;
        for (size_t i = 0; i < run.text.size();) {
          int r = 0;
          i += static_cast<size_t>(utf8_decode(run.text, i, &r));
          if (r != ' ') runes.push_back(r);
        }
        if (runes.empty()) continue;  // white space: the file has no character for it
        ASSERT_LE(next + runes.size(), in_file.size()) << run.text;
        for (size_t k = 0; k < runes.size(); ++k)
          ASSERT_EQ(in_file[next + k].c, runes[k]) << run.text;
        const double file_x0 = in_file[next].x0, file_x1 = in_file[next + runes.size() - 1].x1;
        next += runes.size();
        const double x0 = (run.x0 - page.x) / zoom, x1 = (run.x1 - page.x) / zoom;
        const double slack = 0.01 * (file_x1 - file_x0) + 1 / zoom;
        EXPECT_NEAR(x0, file_x0, slack) << run.text << " starts";
        EXPECT_NEAR(x1 - x0, file_x1 - file_x0, slack) << run.text << " width";
      }
      EXPECT_EQ(next, in_file.size()) << "every character of the file is on the canvas";
      if (texts[t].fontsize != 24 || in_file.empty()) continue;

      // The mixed line: its selection frame spans what the file's characters span, and its
      // edit field is not narrower than the text.
      const double file_width = in_file.back().x1 - in_file.front().x0;
      editing_of(a).select({texts[t].id});
      a.update_selection_box();
      auto frame = items(c, "selection");
      ASSERT_EQ(frame.size(), 1u);
      const double frame_x0 = (frame[0].coords[0] - page.x) / zoom;
      const double frame_x1 = (frame[0].coords[2] - page.x) / zoom;
      EXPECT_NEAR(frame_x0, in_file.front().x0, 0.01 * file_width + 1 / zoom);
      EXPECT_NEAR(frame_x1, in_file.back().x1, 0.01 * file_width + 1 / zoom);
      c.xview({"moveto", (frame[0].coords[0] - 50) / c.bbox("all")->x1});
      c.yview({"moveto", (frame[0].coords[1] - 100) / c.bbox("all")->y1});
      pump();
      double_click(canvas_of(a).path(), static_cast<int>(frame[0].coords[0] + 10 - c.canvasx(0)),
                   static_cast<int>((frame[0].coords[1] + frame[0].coords[3]) / 2 - c.canvasy(0)));
      auto windows = items(c, "edit_window");
      ASSERT_EQ(windows.size(), 1u);
      const std::string field = c.itemcget(tk::Canvas::id(windows[0].id), "-window");
      EXPECT_GE(tk::to_int(interp->call({"winfo", "reqwidth", field})), file_width * zoom)
          << "the edit field";
      gestures_of(a).close_edit_field();
    }
  }
}

// A text with a line break keeps its lines: each on its own baseline, 1.2 sizes apart, at the
// same height in the file as on the canvas, the Greek and Chinese runs of the second line on
// the baseline of the first run.
TEST_F(DrawingTest, ALineBreakGivesTheSameLinesOnTheCanvasAndInTheFile) {
  PDFEditorV10& a = start();
  auto text = quorel::create_text_annotation(0, 40, 200, [](auto& r) {
    r.font = "tiro";
    r.fontsize = 20;
    r.text = "Première\nΔεύτερη 中文 deux";
  });
  editing_of(a).set_annotations({text});
  ASSERT_TRUE(a.save_pdf_edit(false));
  pdf::Document saved = pdf::Document::open_file(dir / "doc.pdf");
  std::map<int, double> file_baseline;  // character → baseline, points
  for (const pdf::PageChar& ch : pdf::page_chars(saved, 0)) file_baseline[ch.c] = ch.origin.y;
  ASSERT_TRUE(file_baseline.count('P') && file_baseline.count(0x0394) &&
              file_baseline.count(0x4E2D) && file_baseline.count('x'));
  EXPECT_NEAR(file_baseline['P'], 200 + 0.85 * 20, 0.05);
  for (int second_line : {0x0394, 0x4E2D, int{'x'}})
    EXPECT_NEAR(file_baseline[second_line], 200 + (0.85 + 1.2) * 20, 0.05);

  for (double zoom : {1.0, 2.0}) {
    zoom_of(a) = zoom;
    a.update_view();
    pump();
    const quorel::PagePos page = a.page_positions().at(0);
    std::map<int, double> canvas_baseline;  // first character of an item → baseline, points
    for (const CanvasItem& item : items(canvas_of(a).ops(), "annot_" + text.id)) {
      const int ascent =
          tk::to_int(interp->call({"font", "metrics", opt(item, "-font"), "-ascent"}));
      int first = 0;
      utf8_decode(item.text, 0, &first);
      canvas_baseline[first] = (item.coords[1] + ascent - page.y) / zoom;
    }
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    ASSERT_TRUE(canvas_baseline.count('P') && canvas_baseline.count(0x0394) &&
                canvas_baseline.count(0x4E2D));
    EXPECT_NEAR(canvas_baseline['P'], file_baseline['P'], 0.5 / zoom + 0.01);
    for (int run : {0x0394, 0x4E2D})
      EXPECT_NEAR(canvas_baseline[run], file_baseline['x'], 0.5 / zoom + 0.01) << run;
  }
}

// A censure box is saved black and upright whatever its colour and rotation: it is shown so,
// and neither the colour buttons nor a rotation handle are offered for it.
TEST_F(DrawingTest, CensureBoxesShowAsTheyAreSaved) {
  PDFEditorV10& a = start();
  auto box = quorel::create_censure_annotation(0, 100, 100, [](auto& r) {
    r.color = "#FF0000";
    r.rotation = 30;
    r.thickness = 4;
  });
  editing_of(a).set_annotations({box});
  editing_of(a).select({box.id});
  a.update_view();
  pump();
  CanvasItem item = only(box);
  EXPECT_EQ(item.type, "polygon");
  EXPECT_EQ(item.fill, "#000000");
  EXPECT_EQ(item.outline, "#000000");
  EXPECT_EQ(opt(item, "-width"), "0.0");
  const quorel::PagePos p = a.page_positions().at(0);
  const double w = quorel::shape_width(box), h = quorel::shape_height(box);
  expect_coords(item.coords, {p.x + 100, p.y + 100, p.x + 100 + w, p.y + 100, p.x + 100 + w,
                              p.y + 100 + h, p.x + 100, p.y + 100 + h});
  EXPECT_TRUE(items(canvas_of(a).ops(), "rotation_handle").empty());
  EXPECT_EQ(sidebar_of(a).floating_toolbar().manager(), "place");
  EXPECT_EQ(sidebar_of(a).float_btn_color().state(), ui::State::disabled);
  EXPECT_EQ(sidebar_of(a).btn_color().state(), ui::State::disabled);
  a.change_color();
  EXPECT_TRUE(dialogs.of_kind(platform::ScriptedDialogs::Kind::choose_color).empty());
  EXPECT_EQ(a.annotations().front(), box);
}

TEST_F(DrawingTest, PicturesFollowTheirFiles) {
  start();
  zoom_of(*app) = 1.5;
  const auto file = dir / "pic.png";
  write_picture(*interp, file, 40, 20, "#FF0000");
  auto pic = quorel::create_image_annotation(0, 10, 10, file.string(), 100, 50);
  auto none = quorel::create_image_annotation(0, 10, 10, "");
  show({pic, none});
  CanvasItem item = only(pic);
  EXPECT_EQ(item.type, "image");
  EXPECT_EQ(item.tags, (std::vector<std::string>{"movable", "annot_" + pic.id, "page_0_annot"}));
  const quorel::PagePos p = app->page_positions().at(0);
  expect_coords(item.coords, {p.x + 15, p.y + 15});
  std::string photo = opt(item, "-image");
  EXPECT_EQ(interp->call({"image", "width", photo}), "150");
  EXPECT_EQ(interp->call({"image", "height", photo}), "75");
  EXPECT_EQ(pixel(*interp, photo, 75, 37), "255 0 0");
  EXPECT_TRUE(items(canvas_of(*app).ops(), "annot_" + none.id).empty());

  // Rebuilds reuse the scaled picture, and hold only the pictures of the last drawing.
  for (int i = 0; i < 3; ++i) app->update_view();
  EXPECT_EQ(picture_cache_of(*app).decodes(), 1u);
  EXPECT_EQ(drawn_pictures_of(*app).size(), 1u);

  // Replaced on disk: the new picture at the next rebuild.
  write_picture(*interp, file, 30, 30, "#0000FF");
  app->update_view();
  EXPECT_EQ(pixel(*interp, opt(only(pic), "-image"), 75, 37), "0 0 255");

  // Removed: no item, nothing to click; restored: back at the next rebuild.
  std::filesystem::remove(file);
  app->update_view();
  EXPECT_TRUE(items(canvas_of(*app).ops(), "annot_" + pic.id).empty());
  EXPECT_TRUE(drawn_pictures_of(*app).empty());
  write_picture(*interp, file, 40, 20, "#00FF00");
  app->update_view();
  EXPECT_EQ(pixel(*interp, opt(only(pic), "-image"), 10, 10), "0 255 0");

  // Not a picture any more: a grey placeholder of the object's size.
  testpdf::write_file(file, pdf::Bytes(64, 'x'));
  app->update_view();
  CanvasItem holder = only(pic);
  EXPECT_EQ(holder.type, "rectangle");
  EXPECT_EQ(holder.outline, "#888");
  EXPECT_EQ(holder.fill, "#333");
  expect_coords(holder.coords, {p.x + 15, p.y + 15, p.x + 165, p.y + 90});
  EXPECT_EQ(holder.tags.at(1), "annot_" + pic.id);
}

// A resize changes a picture's size at every motion, a zoom every text's font: what the
// rebuilds keep for the next one stays bounded.
TEST_F(DrawingTest, RebuildsKeepOnlyWhatTheLastDrawingsUsed) {
  start();
  write_picture(*interp, dir / "pic.png", 50, 50, "#FF0000");
  auto pic = quorel::create_image_annotation(0, 0, 0, (dir / "pic.png").string());
  auto text = quorel::create_text_annotation(0);
  for (int step = 0; step < 30; ++step) {
    pic.width = 100 + step;
    text.fontsize = 10 + step;
    text.color = step % 2 ? "#112233" : "#445566";
    show({pic, text});
  }
  EXPECT_EQ(picture_cache_of(*app).decodes(), 30u);
  EXPECT_LE(picture_cache_of(*app).size(), 2u);
  EXPECT_EQ(drawn_pictures_of(*app).size(), 1u);
  // Two passes of: the label font and colour, the text's font and colour.
  EXPECT_LE(kept_resources_of(*app).size(), 8u);
  EXPECT_EQ(interp->call({"image", "width", opt(only(pic), "-image")}), "129");
}

TEST_F(DrawingTest, PicturesThatCannotBeShownGetThePlaceholder) {
  start();
  write_picture(*interp, dir / "ok.png", 10, 10, "#FF0000");
  auto tiny = quorel::create_image_annotation(0, 0, 0, (dir / "ok.png").string(), 0.5, 50);
  auto huge = quorel::create_image_annotation(0, 0, 0, (dir / "ok.png").string(), 1e6, 1e6);
  auto folder = quorel::create_image_annotation(0, 0, 0, dir.path().string());
  show({tiny, huge, folder});
  for (const auto& r : {tiny, huge, folder}) {
    CanvasItem holder = only(r);
    EXPECT_EQ(holder.type, "rectangle");
    EXPECT_EQ(holder.fill, "#333");
  }
  EXPECT_EQ(picture_cache_of(*app).decodes(), 0u);
}

}  // namespace
}  // namespace gui_test
