// The edit tab as built: texts in both languages, initial states, hidden groups, looks, and
// the three section toggles.

#include <gtest/gtest.h>

#include "gui/ui/appearance.h"
#include "harness.h"
#include "model/theme.h"
#include "platform/utf8_path.h"
#include "view_helpers.h"
#include "widget_tree.h"

namespace gui_test {
namespace {

// Starts the real editor from a small preferences file and compares its edit sidebar with fixed
// expectations: wording, enabled states, visibility and colours, before a document is open except
// at the end of the contrast test. Preferences have to be written before the editor is built, so
// the tests go through write_prefs and then start_app, either directly or by start. Tests that
// loop over a language or a theme build a fresh editor on each pass and destroy it with
// app.reset() before the next. References taken from the editor must not outlive that reset.
// Clicks are followed by pump() so that layout and visibility have settled before they are
// checked.
class EditTabTest : public GuiTest {
 protected:
  PDFEditorV10& start(const std::string& lang) {
    // The language is pasted into the JSON unescaped, so pass a plain code: "fr" gives
    // {"language": "fr", "zoom_level": 2.5}. The zoom differs from 1 on purpose, since the first
    // test checks that the stored value and the label shown at start are separate things.
    write_prefs(R"({"language": ")" + lang + R"(", "zoom_level": 2.5})");
    return start_app();
  }
  // This asks whether the widget can be seen now, so content inside a collapsed section counts as
  // not shown even when its own layout is in place.
  bool shown(const ui::Widget& w) { return w.viewable(); }
  // A widget without a geometry manager reports an empty name. This can be true while shown() is
  // false: text_props_frame is laid out inside the collapsed prop_frame.
  bool managed(const ui::Widget& w) { return !w.manager().empty(); }
};

// Literal strings pin a sample of texts in both languages, while the rest are compared with the
// editor's own table. The literals would catch a wrong or swapped table, which the table
// comparison alone would let through.
TEST_F(EditTabTest, TextsAtStartInBothLanguages) {
  // All fields are plain strings filled by position, so a new field must be inserted at the same
  // place in both rows below; a swapped pair would still compile and show up just as a failed
  // comparison.
  struct Expected {
    const char* lang;
    const char* open;
    const char* save;
    const char* save_as;
    const char* circle;
    const char* add_header;
    const char* shapes_header;
    const char* prop_header;
    const char* numbers;
    const char* position;
  };
  for (const Expected& e :
       {Expected{"fr", "📂 Ouvrir PDF", "💾 Enregistrer", "💾 Enregistrer sous...", "⚫ Cercle",
                 "▼ AJOUTER", "▶ Formes", "▶ PROPRIÉTÉS", "Numérotation des pages:", "bas gauche"},
        Expected{"en", "📂 Open PDF", "💾 Save", "💾 Save as...", "⚫ Circle", "▼ ADD", "▶ Shapes",
                 "▶ PROPERTIES", "Page numbers:", "bottom left"}}) {
    SCOPED_TRACE(e.lang);
    PDFEditorV10& a = start(e.lang);
    // Taken from this pass's editor, so the lookups below follow the language under test.
    const quorel::TextTable t = a.get_t();
    EXPECT_EQ(sidebar_of(a).btn_open().text(), e.open);
    EXPECT_EQ(sidebar_of(a).btn_save().text(), e.save);
    EXPECT_EQ(sidebar_of(a).btn_save_as().text(), e.save_as);
    EXPECT_EQ(sidebar_of(a).btn_add_circle().text(), e.circle);
    EXPECT_EQ(sidebar_of(a).btn_toggle_add().text(), e.add_header);
    EXPECT_EQ(sidebar_of(a).btn_toggle_shapes().text(), e.shapes_header);
    EXPECT_EQ(sidebar_of(a).btn_toggle_prop().text(), e.prop_header);
    EXPECT_EQ(sidebar_of(a).lbl_page_numbers().text(), e.numbers);
    EXPECT_EQ(sidebar_of(a).page_num_combo().get(), e.position);
    // The combo box and the variable behind it are checked separately, because they could disagree
    // while the box still looks right.
    EXPECT_EQ(a.page_num_pos_var(), e.position);
    // The order matters as well as the content: bottom left comes first and is also the position
    // selected at start.
    EXPECT_EQ(sidebar_of(a).page_num_combo().values(),
              (std::vector<std::string>{t.at("pos_bottom_left"), t.at("pos_bottom_right"),
                                        t.at("pos_top_left"), t.at("pos_top_right")}));
    // Every keyed text comes from the table.
    const std::pair<const ui::Button*, const char*> keyed[] = {
        {&sidebar_of(a).btn_add_text(), "add_text"},
        {&sidebar_of(a).btn_add_censure(), "add_censure"},
        {&sidebar_of(a).btn_select_mode(), "censure_select"},
        {&sidebar_of(a).btn_add_rect(), "rect"},
        {&sidebar_of(a).btn_add_triangle(), "triangle"},
        {&sidebar_of(a).btn_add_line(), "line"},
        {&sidebar_of(a).btn_add_image(), "add_image"},
        {&sidebar_of(a).btn_color(), "color"},
        {&sidebar_of(a).btn_delete_obj(), "delete"},
        {&sidebar_of(a).btn_bring_front(), "bring_front"},
        {&sidebar_of(a).btn_send_back(), "send_back"},
        {&sidebar_of(a).btn_add_page_numbers(), "add_page_numbers"},
        {&sidebar_of(a).float_btn_color(), "color"}};
    // The key is added to the message because thirteen buttons share this one check, and the line
    // alone would not tell which failed.
    for (const auto& [button, key] : keyed) EXPECT_EQ(button->text(), t.at(key)) << key;
    EXPECT_EQ(sidebar_of(a).lbl_target_page().text(), t.at("target_page"));
    EXPECT_EQ(sidebar_of(a).lbl_thickness_title().text(), t.at("thickness"));
    EXPECT_EQ(sidebar_of(a).chk_filled().text(), t.at("filled"));
    EXPECT_EQ(sidebar_of(a).float_chk_filled().text(), t.at("filled"));
    // Fixed texts, whatever the stored zoom.
    EXPECT_EQ(sidebar_of(a).lbl_zoom().text(), "100%");
    // The stored 2.5 has been loaded even though the label reads 100%, so the label is not derived
    // from the zoom at this point.
    EXPECT_DOUBLE_EQ(zoom_of(a), 2.5);
    // With nothing selected there is no size or thickness to show, in the sidebar or in the
    // floating toolbar.
    for (const ui::Label* l : {&sidebar_of(a).lbl_size(), &sidebar_of(a).lbl_thickness(),
                               &sidebar_of(a).float_lbl_size(), &sidebar_of(a).float_lbl_thick()})
      EXPECT_EQ(l->text(), "--");
    // The same list feeds both font boxes. Its size and first entry are pinned here, so adding a
    // font to the list means updating the count of 9.
    const std::vector<std::string> font_values = app::font_display_names();
    EXPECT_EQ(font_values.size(), 9u);
    EXPECT_EQ(font_values.front(), "Arial");
    EXPECT_EQ(sidebar_of(a).combo_font().get(), "Arial");
    EXPECT_EQ(sidebar_of(a).float_combo_font().get(), "Arial");
    EXPECT_EQ(sidebar_of(a).combo_font().values(), font_values);
    EXPECT_EQ(sidebar_of(a).float_combo_font().values(), font_values);
    // Before a document is open the page choice already holds "1", as its sole value, rather than
    // being empty.
    EXPECT_EQ(sidebar_of(a).page_combo().get(), "1");
    EXPECT_EQ(a.target_page_var(), "1");
    EXPECT_EQ(sidebar_of(a).page_combo().values(), std::vector<std::string>{"1"});
    // The editor goes before the next pass writes new preferences and starts another. From here on
    // `a` refers to a destroyed object, so this stays the last statement of the loop.
    app.reset();
  }
}

// Covers the state before a document is open: which controls react, then which groups are visible
// or laid out. A new sidebar button has to be added to one of the two lists by hand to be covered
// here.
TEST_F(EditTabTest, OnlyOpenAndTheHeadersReactAtStart) {
  PDFEditorV10& a = start("fr");
  for (const ui::Button* b : {&sidebar_of(a).btn_open(), &sidebar_of(a).btn_toggle_add(),
                              &sidebar_of(a).btn_toggle_shapes(), &sidebar_of(a).btn_toggle_prop()})
    EXPECT_TRUE(b->enabled()) << b->text();
  const ui::Button* disabled[] = {&sidebar_of(a).btn_save(),
                                  &sidebar_of(a).btn_save_as(),
                                  &sidebar_of(a).btn_add_text(),
                                  &sidebar_of(a).btn_add_censure(),
                                  &sidebar_of(a).btn_select_mode(),
                                  &sidebar_of(a).btn_add_rect(),
                                  &sidebar_of(a).btn_add_circle(),
                                  &sidebar_of(a).btn_add_triangle(),
                                  &sidebar_of(a).btn_add_line(),
                                  &sidebar_of(a).btn_add_image(),
                                  &sidebar_of(a).btn_color(),
                                  &sidebar_of(a).btn_size_minus(),
                                  &sidebar_of(a).btn_size_plus(),
                                  &sidebar_of(a).btn_thickness_minus(),
                                  &sidebar_of(a).btn_thickness_plus(),
                                  &sidebar_of(a).btn_delete_obj(),
                                  &sidebar_of(a).btn_bring_front(),
                                  &sidebar_of(a).btn_send_back(),
                                  &sidebar_of(a).btn_add_page_numbers(),
                                  &sidebar_of(a).btn_zoom_out(),
                                  &sidebar_of(a).btn_zoom_in(),
                                  &sidebar_of(a).float_btn_size_minus(),
                                  &sidebar_of(a).float_btn_size_plus(),
                                  &sidebar_of(a).float_btn_thick_minus(),
                                  &sidebar_of(a).float_btn_thick_plus(),
                                  &sidebar_of(a).float_btn_color()};
  for (const ui::Button* b : disabled) {
    EXPECT_FALSE(b->enabled()) << b->text();
    // The wrapper's answer and the state option are both checked, so a flag kept apart from the
    // widget's real state would be noticed.
    EXPECT_EQ(state_of(*b), "disabled") << b->text();
  }
  for (const ui::ComboBox* c : {&sidebar_of(a).page_combo(), &sidebar_of(a).combo_font(),
                                &sidebar_of(a).page_num_combo(), &sidebar_of(a).float_combo_font()})
    EXPECT_EQ(state_of(*c), "disabled");
  for (const ui::CheckBox* c : {&sidebar_of(a).chk_filled(), &sidebar_of(a).float_chk_filled()})
    EXPECT_EQ(state_of(*c), "disabled");

  // Hidden: the Shapes content (with the image button), the Properties content, both panels.
  EXPECT_TRUE(shown(sidebar_of(a).add_content_frame()));
  // A button inside the Add content is checked too, since a visible frame does not prove that its
  // children are laid out.
  EXPECT_TRUE(shown(sidebar_of(a).btn_add_censure()));
  EXPECT_FALSE(shown(sidebar_of(a).shapes_content_frame()));
  EXPECT_FALSE(shown(sidebar_of(a).btn_add_image()));
  EXPECT_FALSE(shown(sidebar_of(a).prop_frame()));
  // For the two floating panels the test is stricter than "not visible": no geometry manager holds
  // them at all, so they take no part in the layout.
  EXPECT_FALSE(managed(sidebar_of(a).floating_toolbar()));
  EXPECT_FALSE(managed(loading_panel_of(a)));
  // Inside the collapsed Properties section both groups are laid out, ready to show.
  EXPECT_TRUE(managed(sidebar_of(a).text_props_frame()));
  EXPECT_TRUE(managed(sidebar_of(a).shape_props_frame()));
  EXPECT_TRUE(managed(sidebar_of(a).float_text_frame()));
  // The floating toolbar starts with its text group laid out and its shape group left out, unlike
  // the Properties section, where both are in place.
  EXPECT_FALSE(managed(sidebar_of(a).float_shape_frame()));
}

TEST_F(EditTabTest, LayoutAndLooks) {
  PDFEditorV10& a = start("fr");
  // The sidebar has a fixed width, so this fails if its content is allowed to stretch or shrink
  // it.
  EXPECT_EQ(sidebar_of(a).sidebar().width(), 250);
  EXPECT_GT(canvas_of(a).width(), 800);  // the canvas pane takes the rest
  EXPECT_EQ(option(canvas_of(a), "-background"), quorel::color("bg_dark"));
  EXPECT_EQ(option(canvas_of(a), "-highlightthickness"), "0");
  // The faces as they show enabled (disabled ones fade: DisabledButtonsStayReadable).
  for (ui::Button* b :
       {&sidebar_of(a).btn_save(), &sidebar_of(a).btn_add_text(), &sidebar_of(a).btn_add_censure(),
        &sidebar_of(a).btn_select_mode(), &sidebar_of(a).btn_add_rect(),
        &sidebar_of(a).btn_add_image(), &sidebar_of(a).btn_delete_obj()})
    b->set_state(ui::State::normal);
  EXPECT_EQ(option(sidebar_of(a).btn_save(), "-background"), "#2E7D32");
  EXPECT_EQ(option(sidebar_of(a).btn_add_text(), "-background"), "#F57C00");
  EXPECT_EQ(option(sidebar_of(a).btn_add_text(), "-activebackground"), "#E65100");
  // Colours are compared as strings, not as resolved values: a face set to "#000000" would look
  // the same but fail against "black".
  EXPECT_EQ(option(sidebar_of(a).btn_add_censure(), "-background"), "black");
  EXPECT_EQ(option(sidebar_of(a).btn_add_censure(), "-foreground"), "white");
  EXPECT_EQ(option(sidebar_of(a).btn_add_censure(), "-highlightbackground"), "#555555");
  EXPECT_EQ(option(sidebar_of(a).btn_select_mode(), "-background"), "#555555");
  EXPECT_EQ(option(sidebar_of(a).btn_add_rect(), "-background"), "#1976D2");
  EXPECT_EQ(option(sidebar_of(a).btn_add_image(), "-background"), "#7B1FA2");
  EXPECT_EQ(option(sidebar_of(a).btn_delete_obj(), "-background"), "#C62828");
  EXPECT_EQ(option(sidebar_of(a).add_section_frame(), "-background"), "#1a1a1a");
  EXPECT_EQ(option(sidebar_of(a).shapes_section_frame(), "-background"), "#2a2a2a");
  EXPECT_EQ(option(sidebar_of(a).prop_frame(), "-background"), "#333333");
  // The header has the same colour as add_section_frame, checked above as #1a1a1a; changing one of
  // them alone would make the header stand out as a box.
  EXPECT_EQ(option(sidebar_of(a).btn_toggle_add(), "-background"),
            "#1a1a1a");  // see-through header
  EXPECT_EQ(option(sidebar_of(a).btn_toggle_add(), "-activebackground"), "#333333");
  EXPECT_EQ(option(sidebar_of(a).btn_toggle_add(), "-anchor"), "w");
  EXPECT_EQ(option(sidebar_of(a).floating_toolbar(), "-background"), "#1a1a1a");
  EXPECT_EQ(option(sidebar_of(a).floating_toolbar(), "-highlightbackground"), "#00A8E8");
  EXPECT_EQ(option(loading_panel_of(a), "-background"), quorel::color("bg_dark"));
  // Texts on the fixed dark panels stay light in the light appearance too.
  EXPECT_EQ(option(sidebar_of(a).btn_toggle_prop(), "-foreground"),
            option(sidebar_of(a).btn_open(), "-foreground"));
  // Comparing with the Open button's text colour, instead of a literal, keeps this valid if the
  // shared light colour changes.
  EXPECT_EQ(option(sidebar_of(a).lbl_thickness(), "-foreground"),
            option(sidebar_of(a).btn_open(), "-foreground"));
}

// Every disabled button and check box of the window, in the dark and the light appearance,
// shows a text that reads on its face (a contrast of at least 4.5 to 1); a button's face fades
// from its own.
TEST_F(EditTabTest, DisabledButtonsStayReadable) {
  // The theme comes from the preferences file, so each appearance needs its own editor.
  for (const char* theme : {"dark", "light"}) {
    SCOPED_TRACE(theme);
    write_prefs(std::string(R"({"language": "fr", "theme": ")") + theme + R"("})");
    PDFEditorV10& a = start_app();
    // Add is missing from this list because it starts expanded; invoking its header would collapse
    // it.
    for (ui::Button* b : {&sidebar_of(a).btn_toggle_shapes(), &sidebar_of(a).btn_toggle_prop()})
      b->invoke();  // every section open
    pump();
    std::vector<std::string> disabled;
    // Walking the tree from the root window finds the widgets by class, so a button added later is
    // covered without being named here. Combo boxes have another class and are left out.
    for (const std::string& w : widget_tree(*interp, ".")) {
      const std::string kind = interp->call({"winfo", "class", w});
      if ((kind == "Button" || kind == "Checkbutton") &&
          interp->call({w, "cget", "-state"}) == "disabled")
        disabled.push_back(w);
    }
    // Without this floor, an empty or nearly empty list would let the loop below pass having
    // checked next to nothing.
    ASSERT_GE(disabled.size(), 20u);  // the add, save, zoom and property buttons at least
    for (const std::string& w : disabled) {
      // Colours may be names or hex strings, so both are resolved to RGB before the contrast is
      // computed.
      const quorel::Rgb text =
          ui::rgb_of(*interp, interp->call({w, "cget", "-disabledforeground"}));
      const quorel::Rgb face = ui::rgb_of(*interp, interp->call({w, "cget", "-background"}));
      EXPECT_GE(quorel::contrast_ratio(text, face), 4.5)
          << w << " " << interp->call({w, "cget", "-text"});
    }
    // The orange Text button: faded while off, its own orange once a document is open.
    ui::Button& add_text = sidebar_of(a).btn_add_text();
    EXPECT_NE(option(add_text, "-background"), "#F57C00");
    testpdf::TempDir dir;
    // The scripted dialog needs its answer queued before the click, because the click itself asks
    // for the file.
    dialogs.open_file_answers.push_back(platform::utf8_of(write_pages(dir / "one.pdf", 1)));
    click_button(sidebar_of(a).btn_open().path());
    pump();
    // Stops here if the open failed, since the colour check below means nothing without a
    // document.
    ASSERT_TRUE(document_of(a));
    EXPECT_EQ(option(add_text, "-background"), "#F57C00");
    // Resets while `dir` is still in scope, so the editor is gone before the directory object that
    // held its open file. `add_text` is invalid from here too.
    app.reset();
  }
}

TEST_F(EditTabTest, SectionTogglesShowAndHideTheirContent) {
  PDFEditorV10& a = start("fr");
  // Each header, twice: the arrow always matches what is shown.
  click_button(sidebar_of(a).btn_toggle_shapes().path());
  pump();
  // Three things have to agree after a toggle: the stored flag, what is on screen and the arrow in
  // the header.
  EXPECT_TRUE(a.shapes_section_expanded());
  EXPECT_TRUE(shown(sidebar_of(a).btn_add_image()));
  EXPECT_EQ(sidebar_of(a).btn_toggle_shapes().text(), "▼ Formes");
  click_button(sidebar_of(a).btn_toggle_prop().path());
  pump();
  EXPECT_TRUE(shown(sidebar_of(a).prop_frame()));
  EXPECT_EQ(sidebar_of(a).btn_toggle_prop().text(), "▼ PROPRIÉTÉS");
  click_button(sidebar_of(a).btn_toggle_prop().path());
  pump();
  EXPECT_FALSE(shown(sidebar_of(a).prop_frame()));
  EXPECT_EQ(sidebar_of(a).btn_toggle_prop().text(), "▶ PROPRIÉTÉS");

  // Collapsing Add hides the Shapes sub-section too; expanding it brings it back as it was,
  // in its place.
  click_button(sidebar_of(a).btn_toggle_add().path());
  pump();
  EXPECT_EQ(sidebar_of(a).btn_toggle_add().text(), "▶ AJOUTER");
  EXPECT_FALSE(shown(sidebar_of(a).btn_add_text()));
  EXPECT_FALSE(shown(sidebar_of(a).shapes_section_frame()));
  // The flag keeps the sub-section's own state while its parent hides it; that is what lets the
  // Shapes content return expanded further down.
  EXPECT_TRUE(a.shapes_section_expanded());
  // Measured while Add is collapsed, as a screen coordinate, to be compared with the content's
  // position once it is expanded again.
  const int header_y =
      tk::to_int(interp->call({"winfo", "rooty", sidebar_of(a).btn_toggle_add().path()}));
  // Setting the language alone retranslates nothing at once; the toggle that follows rewrites the
  // header, which turns "▶ AJOUTER" into "▼ ADD".
  a.lang = "en";  // the header reads the table at the moment of the toggle
  click_button(sidebar_of(a).btn_toggle_add().path());
  pump();
  EXPECT_EQ(sidebar_of(a).btn_toggle_add().text(), "▼ ADD");
  // The image button sits in the Shapes content, so seeing it proves that both levels came back
  // from a single click.
  EXPECT_TRUE(shown(sidebar_of(a).btn_add_image()));
  EXPECT_GT(tk::to_int(interp->call({"winfo", "rooty", sidebar_of(a).btn_add_text().path()})),
            header_y);
  // With the check above, this fixes the order from top to bottom: the Add header, the Text
  // button, then the image button. Content re-added at the wrong place would be visible yet fail
  // here.
  EXPECT_LT(tk::to_int(interp->call({"winfo", "rooty", sidebar_of(a).btn_add_text().path()})),
            tk::to_int(interp->call({"winfo", "rooty", sidebar_of(a).btn_add_image().path()})));
  click_button(sidebar_of(a).btn_toggle_shapes().path());
  pump();
  EXPECT_FALSE(shown(sidebar_of(a).btn_add_image()));
  // The header last read "▼ Formes"; collapsing it now changes both the arrow and the language, as
  // with the Add header.
  EXPECT_EQ(sidebar_of(a).btn_toggle_shapes().text(), "▶ Shapes");
}

}  // namespace
}  // namespace gui_test
