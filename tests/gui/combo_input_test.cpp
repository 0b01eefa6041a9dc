// The combo boxes of the sidebar and the floating toolbar: the mouse wheel over them scrolls
// the sidebar and never changes a value, and after a choice the keyboard acts on the objects
// again.

#include <gtest/gtest.h>

#include "commands_fixture.h"

namespace gui_test {
namespace {

class ComboInputTest : public EditorTest {
 protected:
  // A text selected, so that both font choosers are live; every section open, so that the
  // sidebar is taller than the window.
  PDFEditorV10& start_with_text() {
    PDFEditorV10& a = start(R"("window_width": 1300, "window_height": 850)");
    a.add_text_object();
    if (!a.shapes_section_expanded()) a.toggle_shapes_section();
    if (!a.prop_section_expanded()) a.toggle_prop_section();
    a.update_ui_state();
    pump(10);
    return a;
  }
  struct Named {
    const char* name;
    ui::ComboBox* combo;
  };
  std::vector<Named> combos() {
    return {{"target page", &sidebar_of(*app).page_combo()},
            {"font", &sidebar_of(*app).combo_font()},
            {"page number position", &sidebar_of(*app).page_num_combo()},
            {"toolbar font", &sidebar_of(*app).float_combo_font()}};
  }
  void wheel(const std::string& window, int button) {
    interp->update_idletasks();
    interp->generate(window, "<Button-" + std::to_string(button) + ">", {"-x", 5, "-y", 5});
    pump();
  }
  std::string focus() { return interp->call({"focus"}); }
};

TEST_F(ComboInputTest, TheWheelOverAComboBoxScrollsTheSidebarAndChangesNothing) {
  PDFEditorV10& a = start_with_text();
  ASSERT_EQ(sidebar_of(a).floating_toolbar().manager(), "place");
  const quorel::AnnotationList records = a.annotations();
  const size_t steps = a.undo_stack().size();
  ASSERT_LT(sidebar_of(a).sidebar_scroll().yview().second, 1.0)
      << "the sidebar must be taller than its view";
  for (const Named& c : combos()) {
    SCOPED_TRACE(c.name);
    const std::string shown = c.combo->get();
    for (int button : {5, 5, 4, 5}) wheel(c.combo->path(), button);
    EXPECT_EQ(c.combo->get(), shown);
    EXPECT_EQ(a.annotations(), records);
    EXPECT_EQ(a.undo_stack().size(), steps);
  }
  // Over the sidebar's own combo boxes the wheel moved the sidebar.
  sidebar_of(a).sidebar_scroll().yview_moveto(0);
  pump();
  wheel(sidebar_of(a).combo_font().path(), 5);
  EXPECT_GT(sidebar_of(a).sidebar_scroll().yview().first, 0.0);
}

TEST_F(ComboInputTest, AfterAChoiceOrReturnTheKeysActOnTheObjects) {
  PDFEditorV10& a = start_with_text();
  for (const Named& c : combos()) {
    SCOPED_TRACE(c.name);
    interp->call({"focus", "-force", c.combo->path()});
    interp->update();
    ASSERT_EQ(focus(), c.combo->path());
    interp->generate(c.combo->path(), "<<ComboboxSelected>>");
    pump();
    EXPECT_EQ(focus(), canvas_of(a).path());
  }
  // Typed into the target page and confirmed with Return: Delete then deletes the object.
  key(sidebar_of(a).page_combo().path(), "Return");
  pump();
  EXPECT_EQ(focus(), canvas_of(a).path());
  editing_of(a).select({a.annotations().at(0).id});
  key(focus(), "Delete");
  EXPECT_TRUE(a.annotations().empty());
  key(focus(), "z", tk::kControl);
  EXPECT_EQ(a.annotations().size(), 1u);

  // Typed into without Return, then a press on the page: the keys go to the page again.
  interp->call({"focus", "-force", sidebar_of(a).page_combo().path()});
  interp->update();
  click(canvas_of(a).path(), 5, 5);
  EXPECT_EQ(focus(), canvas_of(a).path());
}

}  // namespace
}  // namespace gui_test
