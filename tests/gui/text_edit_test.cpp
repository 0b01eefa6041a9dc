// The in-place field for a text object's text: opened by a double-click, Return stores what was
// typed (unless blank) in one undo step, Escape and a rebuild of the view close it unchanged.

#include <gtest/gtest.h>

#include "harness.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using quorel::Annotation;

class TextEditTest : public GuiTest {
 protected:
  PDFEditorV10& start() {
    write_prefs(R"({"zoom_level": 1.5})");
    PDFEditorV10& a = start_app();
    dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 1).string());
    a.open_pdf_edit();
    text = quorel::create_text_annotation(0, 100, 100, [](Annotation& r) {
      r.text = "Hello";
      r.fontsize = 12;
      r.color = "#FF0000";
      r.font = "tiro";
    });
    shape = quorel::create_shape_annotation(0, "rectangle", 300, 300);
    editing_of(a).set_annotations({text, shape});
    a.update_view();
    settle(*interp, a);
    return a;
  }
  // Double-clicks the middle of the object's items.
  void double_click_on(const Annotation& r) {
    auto b = canvas_of(*app).ops().bbox("annot_" + r.id);
    ASSERT_TRUE(b);
    tk::Canvas c = canvas_of(*app).ops();
    double_click(canvas_of(*app).path(), static_cast<int>((b->x0 + b->x1) / 2 - c.canvasx(0)),
                 static_cast<int>((b->y0 + b->y1) / 2 - c.canvasy(0)));
  }
  // The field's widget path, or empty when no field is on the canvas.
  std::string field() {
    auto found = items(canvas_of(*app).ops(), "edit_window");
    if (found.empty()) return "";
    return canvas_of(*app).ops().itemcget(tk::Canvas::id(found[0].id), "-window");
  }
  void type(const std::string& path, const std::string& s) {
    interp->call({path, "delete", 0, "end"});
    interp->call({path, "insert", 0, s});
  }
  const Annotation& rec() { return app->annotations().at(0); }
  // A key typed into the field (which the key may destroy: no release is sent after it).
  void type_key(const std::string& path, const std::string& keysym) {
    interp->call({"focus", "-force", path});
    interp->update();
    interp->generate(path, "<KeyPress>", {"-keysym", keysym});
  }

  Annotation text, shape;
  testpdf::TempDir dir;
};

TEST_F(TextEditTest, TheFieldOpensOverTheTextAndReturnStoresItAsTyped) {
  PDFEditorV10& a = start();
  double_click_on(text);
  const std::string f = field();
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(a.undo_stack().empty());  // the first click only selected
  EXPECT_EQ(interp->call({f, "get"}), "Hello");
  EXPECT_EQ(interp->call({f, "index", "sel.first"}), "0");
  EXPECT_EQ(interp->call({f, "index", "sel.last"}), "5");
  interp->update();  // Tk gives the focus once the field is on screen
  EXPECT_EQ(interp->call({"focus"}), f);
  // Arial at fontsize × zoom pixels, like the canvas text, over the text's anchor.
  EXPECT_EQ(interp->split_list(interp->call({f, "cget", "-font"})).at(1), "-18");
  EXPECT_EQ(interp->call({f, "cget", "-foreground"}), "#FF0000");
  auto win = items(canvas_of(a).ops(), "edit_window").at(0);
  auto txt = items(canvas_of(a).ops(), "annot_" + text.id).at(0);
  // The field's line on the text's baseline (Tk centres an entry's line in its height).
  ASSERT_EQ(win.coords.size(), 2u);
  EXPECT_EQ(win.coords[0], txt.coords[0]);
  auto metric = [&](const std::string& font, const char* which) {
    return tk::to_int(interp->call({"font", "metrics", font, which}));
  };
  const std::string font = interp->call({f, "cget", "-font"});
  const int height = tk::to_int(interp->call({"winfo", "reqheight", f}));
  const double field_baseline =
      win.coords[1] + (height + metric(font, "-ascent") - metric(font, "-descent")) / 2;
  const std::string text_font = canvas_of(a).ops().itemcget(tk::Canvas::id(txt.id), "-font");
  EXPECT_NEAR(field_baseline, txt.coords[1] + metric(text_font, "-ascent"), 0.5);

  type(f, "  New words ");
  type_key(f, "Return");
  EXPECT_EQ(rec().text, "  New words ");
  ASSERT_EQ(a.undo_stack().size(), 1u);
  EXPECT_EQ(a.undo_stack().back().at(0).text, "Hello");
  EXPECT_TRUE(field().empty());
  EXPECT_FALSE(interp->call({"winfo", "exists", f}) == "1");
  // The runs (or, where the screen cannot keep a run's width, its characters) of the text.
  std::string shown;
  for (const CanvasItem& item : items(canvas_of(a).ops(), "annot_" + text.id)) shown += item.text;
  EXPECT_EQ(shown, "  New words ");
}

TEST_F(TextEditTest, EscapeBlanksAndARebuildLeaveTheTextAlone) {
  PDFEditorV10& a = start();
  struct Case {
    const char* name;
    std::function<void(const std::string& field)> close;
  };
  const std::vector<Case> cases = {
      {"escape", [&](const std::string& f) { type(f, "Changed"), type_key(f, "Escape"); }},
      {"blanks", [&](const std::string& f) { type(f, "  \t "), type_key(f, "Return"); }},
      {"rebuild", [&](const std::string& f) { type(f, "Changed"), a.change_zoom(0.5); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    editing_of(a).select({});
    a.update_view();
    double_click_on(text);
    const std::string f = field();
    ASSERT_FALSE(f.empty());
    const size_t steps = a.undo_stack().size();
    k.close(f);
    EXPECT_EQ(rec().text, "Hello");
    EXPECT_EQ(a.undo_stack().size(), steps);
    EXPECT_TRUE(field().empty());
    EXPECT_EQ(interp->call({"winfo", "exists", f}), "0");
    EXPECT_NE(interp->call({"focus"}), f);
  }
}

TEST_F(TextEditTest, ADoubleClickOnAShapeOnlySelectsIt) {
  PDFEditorV10& a = start();
  auto b = canvas_of(a).ops().bbox("annot_" + shape.id);
  ASSERT_TRUE(b);
  tk::Canvas c = canvas_of(a).ops();
  double_click(canvas_of(a).path(), static_cast<int>(b->x0 + 1 - c.canvasx(0)),
               static_cast<int>((b->y0 + b->y1) / 2 - c.canvasy(0)));
  EXPECT_EQ(a.selected_annot_ids(), std::vector<std::string>{shape.id});
  EXPECT_TRUE(field().empty());
}

}  // namespace
}  // namespace gui_test
