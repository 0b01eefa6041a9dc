// The object commands: the target page, the add buttons, pictures (sizes, bad files), delete,
// copy and paste, layer order and the property commands with their bounds.

#include <gtest/gtest.h>

#include <fstream>

#include "commands_fixture.h"
#include "model/config.h"
#include "model/object_commands.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

// Adds nothing to the fixture. GoogleTest builds a new fixture object for each test, so records,
// undo steps and queued dialog answers held by it do not carry over from one test to the next.
class CommandsTest : public EditorTest {};

// The page text is one-based and the record's page zero-based: " 2 " gives 1. Numbers out of range
// are clamped, so "999" and the twenty-digit value, too big for an int, give the last page, 2,
// while "0" and "-4" give 0. Text that is not a whole number ("abc", "2.5", empty) falls back to
// page 0.
TEST_F(CommandsTest, AddButtonsPutTheirObjectOnTheTargetPageSelected) {
  PDFEditorV10& a = start();
  a.toggle_shapes_section();
  struct Case {
    ui::Button* button;
    const char* page_text;
    int page;
    const char* type;
    const char* shape;
    bool redaction;
  };
  for (const Case& c :
       {Case{&sidebar_of(a).btn_add_text(), "0", 0, "text", "", false},
        Case{&sidebar_of(a).btn_add_rect(), "999", 2, "shape", "rectangle", false},
        Case{&sidebar_of(a).btn_add_circle(), "abc", 0, "shape", "circle", false},
        Case{&sidebar_of(a).btn_add_triangle(), "2.5", 0, "shape", "triangle", false},
        Case{&sidebar_of(a).btn_add_line(), " 2 ", 1, "shape", "line", false},
        Case{&sidebar_of(a).btn_add_censure(), "", 0, "shape", "rectangle", true},
        Case{&sidebar_of(a).btn_add_text(), "-4", 0, "text", "", false},
        Case{&sidebar_of(a).btn_add_text(), "99999999999999999999", 2, "text", "", false}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.shape + " on '" + c.page_text + "'");
    const size_t before = a.annotations().size();
    sidebar_of(a).page_combo().set(c.page_text);
    ASSERT_TRUE(sidebar_of(a).btn_add_text().enabled());
    c.button->invoke();
    pump();
    ASSERT_EQ(a.annotations().size(), before + 1);
    const quorel::Annotation& r = a.annotations().back();
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.shape, c.shape);
    EXPECT_EQ(r.is_redaction, c.redaction);
    EXPECT_EQ(r.page, c.page);
    EXPECT_EQ(a.selected_annot_ids(), std::vector<std::string>{r.id});
    // The document opens with no objects and no undo steps, and each round adds one of both, so
    // the object count taken before the click also serves as the expected number of steps.
    EXPECT_EQ(a.undo_stack().size(), before + 1);
    EXPECT_FALSE(items(canvas_of(a).ops(), "annot_" + r.id).empty());
    // One selection item although earlier rounds left their own objects selected: adding an object
    // replaces the selection instead of extending it.
    EXPECT_EQ(items(canvas_of(a).ops(), "selection").size(), 1u);
  }
  EXPECT_TRUE(title_marked());
}

TEST_F(CommandsTest, WithoutDocumentOrSelectionNothingHappens) {
  PDFEditorV10& a = start_app();
  a.add_text_object();
  a.add_shape_object("circle");
  a.add_censure_object();
  a.add_image_object();
  // The clipboard is filled by hand so that paste has something to insert; with no document open
  // it must still decline, and it returns proceed where a paste that works returns stop.
  editing_of(a).set_clipboard({quorel::create_text_annotation(0)});
  EXPECT_EQ(a.paste_annotations(), tk::Flow::proceed);
  // The record is in the list but not selected, so each command below has an object it could
  // change by mistake. The final count of 1 shows both that nothing was added before and that
  // delete removed nothing.
  editing_of(a).set_annotations({quorel::create_text_annotation(0)});
  a.delete_selected_object();
  a.bring_to_front();
  a.send_to_back();
  a.change_color();
  a.change_font_family("Courier");
  a.change_font_size(2);
  a.change_thickness(1);
  a.toggle_filled();
  EXPECT_EQ(a.annotations().size(), 1u);
  EXPECT_TRUE(a.undo_stack().empty());
  EXPECT_FALSE(is_modified(a));
  // Also covers the picture and colour commands: without a document or a selection they must
  // return before opening their dialogs.
  EXPECT_TRUE(dialogs.shown.empty());
}

// The longer side is brought down to 200, the other follows in proportion and its fraction is
// dropped: 400 × 225 is halved to 200 × 112.5 and stored as 200 × 112. 150 × 80 already fits and
// is not enlarged. 1 × 1000 would give a width of 0.2, which is raised to 1.
TEST_F(CommandsTest, PicturesAreSizedFromTheirPixels) {
  PDFEditorV10& a = start();
  struct Case {
    int w, h, want_w, want_h;
    const char* format;
  };
  for (const Case& c : {Case{400, 225, 200, 112, "png"}, Case{800, 600, 200, 150, "gif"},
                        Case{500, 499, 200, 199, "png"}, Case{150, 80, 150, 80, "png"},
                        Case{100, 300, 66, 200, "png"}, Case{1, 1000, 1, 200, "png"}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The widths in the table all differ, so each round gets its own folder and the last-directory
    // check below cannot pass on a value left by the round before. A new case needs a new width
    // too.
    const std::filesystem::path folder = dir / ("pics" + std::to_string(c.w));
    std::filesystem::create_directories(folder);
    const auto file = folder / (std::string("pic.") + c.format);
    write_picture(*interp, file, c.w, c.h, "#3366cc", c.format);
    sidebar_of(a).page_combo().set("2");
    dialogs.open_file_answers.push_back(file.string());
    a.add_image_object();
    pump();
    const quorel::Annotation& r = a.annotations().back();
    EXPECT_EQ(r.type, "image");
    EXPECT_EQ(r.image_path, file.string());
    EXPECT_EQ(r.page, 1);
    EXPECT_EQ(r.width, c.want_w);
    EXPECT_EQ(r.height, c.want_h);
    EXPECT_EQ(a.selected_annot_ids(), std::vector<std::string>{r.id});
    EXPECT_EQ(quorel::load_preferences().last_directory(), folder.string());
    EXPECT_EQ(items(canvas_of(a).ops(), "annot_" + r.id).size(), 1u);
  }
  // The last dialog opened before its own picture was chosen, so it starts in the folder of the
  // fifth case, pics100, and not in pics1.
  const platform::FileDialogOptions shown = dialogs.of_kind(Kind::open_file).back().file_options;
  ASSERT_EQ(shown.filetypes.size(), 4u);
  EXPECT_EQ(shown.filetypes[0].label, "Images");
  EXPECT_EQ(shown.filetypes[0].patterns, "*.png *.jpg *.jpeg *.gif *.bmp");
  EXPECT_EQ(shown.filetypes[2].patterns, "*.jpg *.jpeg");
  EXPECT_EQ(shown.filetypes[3].label, "Tous");
  EXPECT_EQ(shown.initial_dir, (dir / "pics100").string()) << "starts in the last folder";
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

// A PNG whose header announces 20000 × 20000 pixels, with a few bytes of pixel data.
void write_huge_png_header(const std::filesystem::path& path) {
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x4e, 0x20, 0x00, 0x00, 0x4e, 0x20, 0x08, 0x02, 0x00, 0x00,
      0x00, 0x6c, 0x12, 0xd1, 0x6e, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9c, 0x63, 0x60, 0xa0, 0x0c, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0xb7, 0x34, 0x7c,
      0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // Binary mode keeps bytes equal to a newline from being translated on platforms that do so.
  // sizeof gives the full byte count because png is an array here, not a pointer. The temporary
  // stream closes the file at the end of the statement, so it is complete when the caller opens
  // it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
}

TEST_F(CommandsTest, UnreadablePicturesShowTheErrorAndAddNothing) {
  PDFEditorV10& a = start();
  const auto damaged = dir / "damaged.png";
  std::ofstream(damaged) << "not a picture at all";
  const auto huge = dir / "huge.png";
  write_huge_png_header(huge);
  const quorel::TextTable t = a.get_t();
  for (const auto& file : {damaged, huge, dir / "missing.png"}) {
    SCOPED_TRACE(file.filename().string());
    // Counted anew in each round, so that the check after the command proves exactly one error per
    // file.
    const size_t errors = dialogs.of_kind(Kind::error).size();
    dialogs.open_file_answers.push_back(file.string());
    a.add_image_object();
    pump();
    ASSERT_EQ(dialogs.of_kind(Kind::error).size(), errors + 1);
    const auto shown = dialogs.of_kind(Kind::error).back();
    EXPECT_EQ(shown.title, t.at("error"));
    // rfind with position 0 matches only at the start, so this tests a prefix: the translated text
    // and a newline. The next check then requires at least one character of detail after it.
    EXPECT_EQ(shown.message.rfind(t.at("err_image_load") + "\n", 0), 0u) << shown.message;
    EXPECT_GT(shown.message.size(), t.at("err_image_load").size() + 1) << "with the reason";
    if (file == huge) {
      EXPECT_NE(shown.message.find("too large"), std::string::npos) << shown.message;
    }
    EXPECT_TRUE(a.annotations().empty());
    EXPECT_TRUE(a.undo_stack().empty());
  }
  // Each file queued above answered one dialog; with no answer left, this one counts as cancelled
  // and must add neither an object nor an error.
  a.add_image_object();  // cancelled
  EXPECT_TRUE(a.annotations().empty());
  EXPECT_FALSE(title_marked());
}

TEST_F(CommandsTest, DeleteRemovesTheSelectedObjects) {
  PDFEditorV10& a = start();
  auto t = quorel::create_text_annotation(0), s = quorel::create_shape_annotation(0, "line"),
       c = quorel::create_censure_annotation(1);
  // The selection is in another order than the list and holds an id that no record has. Delete
  // must skip that id, and undo must bring the records back in list order, not in selection order.
  show({t, s, c}, {c.id, t.id, "no-such-id"});
  sidebar_of(a).btn_delete_obj().invoke();
  EXPECT_EQ(ids(), std::vector<std::string>{s.id});
  EXPECT_TRUE(a.selected_annot_ids().empty());
  EXPECT_EQ(canvas_order(), std::vector<std::string>{s.id});
  a.undo();
  EXPECT_EQ(ids(), (std::vector<std::string>{t.id, s.id, c.id}));
}

TEST_F(CommandsTest, CopyAndPaste) {
  PDFEditorV10& a = start();
  auto t = quorel::create_text_annotation(0, 40, 60),
       s = quorel::create_shape_annotation(2, "circle");
  show({t, s}, {s.id, "gone", t.id});
  EXPECT_EQ(a.copy_annotations(), tk::Flow::stop);
  // The clipboard follows the selection order, s before t, although the list has t first; the
  // unknown id is left out.
  EXPECT_EQ(a.clipboard_annotations(), (quorel::AnnotationList{s, t}));
  EXPECT_FALSE(is_modified(a)) << "copying changes nothing";
  EXPECT_TRUE(a.undo_stack().empty());

  editing_of(a).select({});
  EXPECT_EQ(a.copy_annotations(), tk::Flow::stop);
  EXPECT_EQ(a.clipboard_annotations().size(), 2u) << "copy with nothing selected keeps it";

  // Page index 1 holds neither original (they are on 0 and 2), so the page check below proves that
  // paste uses the target page and not the page of the copied record.
  sidebar_of(a).page_combo().set("2");
  std::vector<quorel::Annotation> pasted;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(a.paste_annotations(), tk::Flow::stop);
    // Two originals plus two records per paste: 4 after the first round, 6 after the second. The
    // new pair is appended in clipboard order, at indexes 2 and 3, then 4 and 5.
    ASSERT_EQ(a.annotations().size(), 4u + 2 * round);
    const quorel::Annotation& ps = a.annotations()[2 + 2 * round];
    const quorel::Annotation& pt = a.annotations()[3 + 2 * round];
    EXPECT_EQ(a.selected_annot_ids(), (std::vector<std::string>{ps.id, pt.id}));
    for (const auto* p : {&ps, &pt}) {
      EXPECT_EQ(p->page, 1);
      EXPECT_NE(p->id, s.id);
      EXPECT_NE(p->id, t.id);
    }
    // Each paste lands 15 points from the copied records, not from the previous paste.
    EXPECT_EQ(ps.x, s.x + 15);
    EXPECT_EQ(ps.y, s.y + 15);
    EXPECT_EQ(pt.x, 55);
    EXPECT_EQ(pt.y, 75);
  }
  EXPECT_EQ(a.undo_stack().size(), 2u);
  EXPECT_EQ(items(canvas_of(a).ops(), "page_1_annot").size(), 4u);
  EXPECT_EQ(items(canvas_of(a).ops(), "selection").size(), 2u);
  // Paste gives the new ids, page and offset to its own copies; the clipboard records stay as they
  // were copied, which is why the second round lands on the same spot.
  EXPECT_EQ(a.clipboard_annotations(), (quorel::AnnotationList{s, t}));
}

TEST_F(CommandsTest, LayerOrderMovesTheSelectionAsAGroup) {
  PDFEditorV10& a = start();
  quorel::AnnotationList abcd;
  for (double x : {10, 20, 30, 40})
    abcd.push_back(quorel::create_shape_annotation(0, "rectangle", x));
  const std::string A = abcd[0].id, B = abcd[1].id, C = abcd[2].id, D = abcd[3].id;
  struct Case {
    void (PDFEditorV10::*command)();
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{&PDFEditorV10::bring_to_front, {A, C, B, D}},
                        Case{&PDFEditorV10::send_to_back, {B, D, A, C}}}) {
    // Rebuilt in each round, so both commands start from A B C D. The selection is given as D, B
    // to show that the moved group keeps its list order: to the front gives A C B D, not A C D B.
    show(abcd, {D, B});
    (a.*c.command)();
    EXPECT_EQ(ids(), c.want);
    EXPECT_EQ(canvas_order(), c.want);
    EXPECT_EQ(a.selected_annot_ids(), (std::vector<std::string>{D, B}));
  }
  // Already on top: still one undo step.
  show(abcd, {D});
  const size_t steps = a.undo_stack().size();
  a.bring_to_front();
  EXPECT_EQ(ids(), (std::vector<std::string>{A, B, C, D}));
  EXPECT_EQ(a.undo_stack().size(), steps + 1);
}

TEST_F(CommandsTest, FontSizeAndThicknessStopAtTheirBounds) {
  PDFEditorV10& a = start();
  auto t1 = quorel::create_text_annotation(0, 10, 10, [](auto& r) { r.fontsize = 7; });
  auto t2 = quorel::create_text_annotation(0, 10, 100, [](auto& r) { r.fontsize = 7; });
  auto s =
      quorel::create_shape_annotation(0, "rectangle", 200, 200, [](auto& r) { r.thickness = 1; });
  auto c1 = quorel::create_censure_annotation(1),
       c2 = quorel::create_censure_annotation(1, 100, 300);
  // Selection order t2 first; only the first selected text in list order changes.
  show({t1, t2, s, c1, c2}, {t2.id, t1.id, s.id, c1.id, c2.id});
  EXPECT_EQ(c1.thickness, 0);
  // 7 - 2 would be 5 and stops at 6; the second call stays at 6, and adding 2 then gives 8.
  a.change_font_size(-2);
  EXPECT_EQ(record(t1.id).fontsize, 6);
  EXPECT_EQ(record(t2.id).fontsize, 7);
  a.change_font_size(-2);
  EXPECT_EQ(record(t1.id).fontsize, 6);
  a.change_font_size(2);
  EXPECT_EQ(record(t1.id).fontsize, 8);
  a.change_thickness(-1);
  EXPECT_EQ(record(s.id).thickness, 1);
  EXPECT_EQ(record(c1.id).thickness, 1) << "a censure box's 0 becomes 1 with either button";
  // Puts c2 back to 0, as a new censure box has it, so that the next call tests the plus button:
  // c2 goes from 0 to 1 while c1, already at 1, goes to 2.
  editing_of(a).update_live(a.annotations()[4].id, [](quorel::Annotation& r) { r.thickness = 0; });
  a.change_thickness(1);
  EXPECT_EQ(record(s.id).thickness, 2);
  EXPECT_EQ(record(c1.id).thickness, 2);
  EXPECT_EQ(record(c2.id).thickness, 1);
  // Three font size calls and two thickness calls. The call that left the size at 6 counts as
  // well, while update_live and show add no step.
  EXPECT_EQ(a.undo_stack().size(), 5u);
  EXPECT_EQ(canvas_of(*app).ops().itemcget("annot_" + s.id, "-width"), "2.0");
}

TEST_F(CommandsTest, FillColourAndFontChangeTheSelectedRecords) {
  PDFEditorV10& a = start();
  auto text = quorel::create_text_annotation(0);
  auto shape = quorel::create_shape_annotation(0, "triangle");  // filled false, as a missing field
  auto censure = quorel::create_censure_annotation(0, 100, 300);
  auto picture = quorel::create_image_annotation(0, 300, 300, "");
  show({text, shape, censure, picture}, {shape.id, censure.id, text.id, picture.id});

  a.toggle_filled();
  EXPECT_TRUE(record(shape.id).filled);
  EXPECT_TRUE(record(censure.id).filled) << "a censure box is saved filled: it stays so";
  EXPECT_EQ(canvas_of(*app).ops().itemcget("annot_" + shape.id, "-fill"), "#0000FF");

  // The displayed name is mapped to a short font code, and a name without a mapping, such as
  // "Comic", becomes "helv". Only the text takes a font; the selected shape keeps its empty one.
  a.change_font_family("Courier Gras");
  EXPECT_EQ(record(text.id).font, "courb");
  EXPECT_EQ(record(shape.id).font, "");
  a.change_font_family("Comic");
  EXPECT_EQ(record(text.id).font, "helv");

  dialogs.color_answers.push_back("#00ff00");
  a.change_color();
  ASSERT_EQ(dialogs.of_kind(Kind::choose_color).size(), 1u);
  EXPECT_EQ(dialogs.of_kind(Kind::choose_color)[0].title, a.get_t().at("choose_color"));
  EXPECT_EQ(dialogs.of_kind(Kind::choose_color)[0].initial_color, "");
  // All four records are selected and the picture takes the colour too; only the censure box keeps
  // its black.
  for (const auto& r : a.annotations())
    EXPECT_EQ(r.color, r.is_redaction ? "#000000" : "#00ff00") << r.type << ", saved black";
  EXPECT_EQ(canvas_of(*app).ops().itemcget("annot_" + text.id, "-fill"), "#00ff00");

  // A cancelled dialog changes nothing but leaves its undo step.
  const auto before = a.annotations();
  const size_t steps = a.undo_stack().size();
  a.change_color();
  EXPECT_EQ(a.annotations(), before);
  EXPECT_EQ(a.undo_stack().size(), steps + 1);
  // The step holds the list as it was before the command, so undoing it here restores an identical
  // list.
  EXPECT_EQ(a.undo_stack().back(), before);
}

// Calls the two rules directly, without a window. "2a" gives 0 and not 1, so the whole text must
// be a number, while a plus sign and surrounding white space are accepted. With no pages the
// result is 0, which is then not a valid index.
TEST(ObjectCommandRules, TargetPageAndPictureSize) {
  struct Page {
    const char* text;
    int pages, want;
  };
  for (const Page& p : {Page{"1", 3, 0}, Page{"\t3\n", 3, 2}, Page{"+2", 3, 1}, Page{"2a", 3, 0},
                        Page{"-", 3, 0}, Page{"5", 0, 0}, Page{"١", 3, 0}})
    EXPECT_EQ(quorel::target_page_index(p.text, p.pages), p.want) << p.text;
  // 3 × 200 / 300 is exactly 2, so dropping the fraction must not turn it into 1. For 0 × 0 both
  // sides are raised to 1.
  EXPECT_EQ(quorel::image_object_size(300, 3), (quorel::ObjectSize{200, 2}));
  EXPECT_EQ(quorel::image_object_size(0, 0), (quorel::ObjectSize{1, 1}));
  EXPECT_EQ(quorel::image_object_size(30000, 30000), (quorel::ObjectSize{200, 200}));
}

}  // namespace
}  // namespace gui_test
