// The themed widget set: exact colours, pixel sizes, states, commands run only by the user.

#include <gtest/gtest.h>

#include "gui/ui/appearance.h"
#include "gui/ui/button.h"
#include "gui/ui/checkbox.h"
#include "gui/ui/combobox.h"
#include "gui/ui/entry.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "gui/ui/listbox.h"
#include "gui/ui/scrollable_frame.h"
#include "gui/ui/tabview.h"
#include "gui/ui/window.h"
#include "harness.h"

namespace gui_test {
namespace {

// Drives the themed widgets through a live Tk interpreter and checks them by asking Tk for option
// values, requested sizes, window coordinates and even screen pixels. The tests build widgets
// under `root`, and where a check depends on layout or queued events they call pump() before
// reading the result. User actions are imitated with clicks, generated events, toggle() or
// invoke(), and program changes with setters. Counters and lists captured by reference in the
// commands then show which of the two ran them.
class WidgetsTest : public GuiTest {
 protected:
  // The base set-up has to come first, because the lines after it dereference `interp`.
  void SetUp() override {
    GuiTest::SetUp();
    root = ui::Window(*interp);
    // An explicit geometry stops the main window from shrinking to fit whatever a test packs into
    // it.
    interp->call({"wm", "geometry", ".", "600x400"});
  }
  // Undoes SetUp in reverse order: the handle is emptied first, so `root` no longer names a window
  // while the base fixture cleans up.
  void TearDown() override {
    root = ui::Window();
    GuiTest::TearDown();
  }
  ui::Window root;
};

TEST_F(WidgetsTest, ButtonColoursSizeStateAndCommand) {
  // The panel gets an explicit colour because the transparent button and the disabled face are
  // both compared with it below.
  ui::Frame panel(root, {.fg_color = "#1a1a1a"});
  panel.pack({"-fill", "both", "-expand", "1"});
  int runs = 0;
  ui::Button b(panel, {.text = "⬛ CENSURE",
                       .width = 120,
                       .height = 40,
                       .fg_color = "black",
                       .hover_color = "#333333",
                       .text_color = "white",
                       .border_width = 1,
                       .border_color = "#555555",
                       .command = [&] { ++runs; }});
  b.pack();
  ui::Button t(panel, {.text = "⚙", .width = 40, .height = 40, .fg_color = "transparent"});
  t.pack();
  pump();
  EXPECT_EQ(option(b, "-background"), "black");
  EXPECT_EQ(option(b, "-activebackground"), "#333333");
  EXPECT_EQ(option(b, "-foreground"), "white");
  EXPECT_EQ(option(b, "-highlightbackground"), "#555555");
  // The border counts inside the requested size: with a border of 1 the width is still 120, not
  // 122.
  EXPECT_EQ(b.req_width(), 120);
  EXPECT_EQ(b.req_height(), 40);
  EXPECT_EQ(t.req_width(), 40);
  EXPECT_EQ(option(t, "-background"), "#1a1a1a");  // transparent: the parent's colour
  click_button(b.path());
  EXPECT_EQ(runs, 1);
  b.set_state(ui::State::disabled);
  click_button(b.path());
  // A click and a direct invoke() are separate ways to the command, and a disabled button must
  // ignore both, so `runs` stays at 1.
  b.invoke();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(state_of(b), "disabled");
  // A disabled button's face fades toward its parent's colour and its text stays readable on
  // it; enabled, it shows its own face again.
  auto rgb = [&](const std::string& option_name) {
    return ui::rgb_of(*interp, option(b, option_name));
  };
  const quorel::Rgb parent = ui::rgb_of(*interp, "#1a1a1a");
  // A lower contrast with the parent means a closer colour. By the WCAG formula black against
  // #1a1a1a gives about 1.2, so the faded face must come out below that.
  EXPECT_LT(quorel::contrast_ratio(rgb("-background"), parent),
            quorel::contrast_ratio(ui::rgb_of(*interp, "black"), parent));
  // 4.5 is the WCAG AA minimum for normal text, measured here against the faded face and not the
  // original black.
  EXPECT_GE(quorel::contrast_ratio(rgb("-disabledforeground"), rgb("-background")), 4.5);
  b.set_state(ui::State::normal);
  EXPECT_EQ(option(b, "-background"), "black");
  b.set_fg_color("#C62828");
  b.invoke();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(option(b, "-background"), "#C62828");
}

// The command destroys the dialog that holds the button while that button's own callback is still
// running, so the callback has to outlive its widget.
TEST_F(WidgetsTest, ACallbackMayDestroyItsOwnWidget) {
  ui::Toplevel dialog(root,
                      {.title = "Paramètres", .width = 420, .height = 380, .transient_for = &root});
  ui::Button close(dialog, {.text = "Fermer", .command = [&] { dialog.destroy(); }});
  close.pack();
  pump();
  EXPECT_EQ(interp->call({"wm", "title", dialog.path()}), "Paramètres");
  EXPECT_EQ(interp->call({"wm", "transient", dialog.path()}), ".");
  click_button(close.path());
  pump();
  // Destroying a Tk window takes its children with it: the dialog's handle turns false, and the
  // button's C++ object remains but reports that its window is gone.
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(close.exists());
}

TEST_F(WidgetsTest, TabViewRunsItsCommandOnlyForTheUsersPick) {
  std::vector<std::string> picked;
  ui::TabView tabs(root, {.command = [&](const std::string& n) { picked.push_back(n); }});
  tabs.pack({"-fill", "both", "-expand", "1"});
  ui::Frame& merge = tabs.add("📄 MODIFIER");
  ui::Frame& edit = tabs.add("🎨 ÉDITEUR STUDIO");
  tabs.set("🎨 ÉDITEUR STUDIO");
  pump();
  // Neither adding the first tab nor the program's set() may count as a pick.
  EXPECT_TRUE(picked.empty());
  EXPECT_TRUE(edit.viewable());
  EXPECT_FALSE(merge.viewable());
  click_button(tabs.button_path("📄 MODIFIER"));
  pump();
  EXPECT_EQ(picked, std::vector<std::string>{"📄 MODIFIER"});
  EXPECT_TRUE(merge.viewable());
  click_button(tabs.button_path("📄 MODIFIER"));  // the tab already shown: nothing to do
  EXPECT_EQ(picked.size(), 1u);
  // Renaming keeps the tab shown and runs nothing.
  tabs.rename("📄 MODIFIER", "📄 MODIFY");
  // One rename hits the tab shown and the other a hidden one, so the checks below cover the
  // current name, the order of the tabs and the lookup of a button by its new name.
  tabs.rename("🎨 ÉDITEUR STUDIO", "🎨 EDITOR STUDIO");
  EXPECT_EQ(tabs.get(), "📄 MODIFY");
  EXPECT_EQ(tabs.names(), (std::vector<std::string>{"📄 MODIFY", "🎨 EDITOR STUDIO"}));
  EXPECT_EQ(interp->call({tabs.button_path("📄 MODIFY"), "cget", "-text"}), "📄 MODIFY");
  tabs.set("🎨 EDITOR STUDIO");
  EXPECT_EQ(picked.size(), 1u);
  EXPECT_THROW(tabs.set("nope"), std::invalid_argument);
}

TEST_F(WidgetsTest, ComboBoxAndCheckBoxCommandsRunOnlyForTheUser) {
  std::vector<std::string> picks;
  int toggles = 0;
  ui::ComboBox combo(root, {.values = {"bas gauche", "bas droite"},
                            .width = 120,
                            .state = ui::State::readonly,
                            .command = [&](const std::string& v) { picks.push_back(v); }});
  combo.pack();
  ui::CheckBox check(root, {.text = "Rempli", .command = [&] { ++toggles; }});
  check.pack();
  pump();
  // No value was set, so the box starts on the first of its values.
  EXPECT_EQ(combo.get(), "bas gauche");
  EXPECT_EQ(combo.req_width(), 120);
  combo.set("bas droite");
  // The new list no longer holds the current value \"bas droite\", and replacing it still must not
  // run the command.
  combo.set_values({"1", "2", "3"});
  check.select();
  pump();
  EXPECT_TRUE(picks.empty());
  EXPECT_EQ(toggles, 0);
  EXPECT_TRUE(check.get());
  // A user's pick from the list: Tk's own event.
  interp->call({combo.path(), "current", 2});
  // In ttk, `current` changes the value without sending this event, so the test sends it by hand.
  // Index 2 of {\"1\", \"2\", \"3\"} is \"3\", the one pick expected.
  interp->generate(combo.path(), "<<ComboboxSelected>>");
  pump();
  EXPECT_EQ(picks, std::vector<std::string>{"3"});
  // toggle() stands for the user's click, unlike select(): it runs the command, and it unticks the
  // box that select() had ticked.
  check.toggle();
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(check.get());
  check.set_state(ui::State::disabled);
  check.toggle();
  EXPECT_EQ(toggles, 1);
  combo.set_state(ui::State::disabled);
  // pick() takes the user's way in, so a disabled combo box must drop it and `picks` keeps its
  // single entry.
  combo.pick("1");
  EXPECT_EQ(picks.size(), 1u);
}

// On screen, an unticked box is empty and a ticked one is filled with the tick colour, whether
// the user toggled it or the program set it.
TEST_F(WidgetsTest, AnUntickedCheckBoxLooksEmpty) {
  ui::Frame panel(root, {.fg_color = "#1a1a1a"});
  panel.pack({"-fill", "both", "-expand", "1"});
  ui::CheckBox compress(panel, {.text = "Compresser à la sauvegarde", .checked = true});
  ui::CheckBox filled(panel, {.text = "Rempli", .text_color = "white"});
  compress.pack({"-padx", 20, "-pady", 20});
  filled.pack({"-padx", 20, "-pady", 20});
  // The window is put at the screen's corner and raised so that the boxes are on screen and
  // uncovered. The screenshot is read below at root coordinates.
  interp->call({"wm", "geometry", ".", "600x400+0+0"});
  interp->call({"raise", "."});
  pump(10);
  // `winfo rgb` gives 16-bit channels while a photo's pixels have 8 bits. As 65535 / 255 is 257,
  // the division maps 65535 to 255 and 0x1F1F (7967) to 31.
  const std::vector<int> tick = [&] {
    std::vector<int> rgb;
    for (const std::string& v :
         interp->split_list(interp->call({"winfo", "rgb", ".", ui::theme_color("checkbox.fg")})))
      rgb.push_back(tk::to_int(v) / 257);
    return rgb;
  }();
  const std::filesystem::path png = home / "boxes.png";
  // Pixels of the tick colour in the box at the left end of `box`, in the last screenshot.
  auto tick_pixels = [&](const ui::CheckBox& box) {
    // The file is loaded anew on each call, since the second screenshot overwrites the first under
    // the same name.
    const std::string shot = interp->call({"image", "create", "photo", "-file", png.string()});
    const int x0 = tk::to_int(interp->call({"winfo", "rootx", box.path()}));
    const int y0 = tk::to_int(interp->call({"winfo", "rooty", box.path()}));
    const int h = tk::to_int(interp->call({"winfo", "height", box.path()}));
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
      // Only the leftmost 24 pixels are scanned, over the widget's full height, which keeps most
      // of the label's text out of the count.
      for (int x = x0; x < x0 + 24; ++x) {
        std::vector<std::string> p = interp->split_list(interp->call({shot, "get", x, y}));
        // Only exact matches count. Blended pixels at the edges are missed, which is why a ticked
        // box is checked against a threshold and not an exact area.
        n += tk::to_int(p[0]) == tick[0] && tk::to_int(p[1]) == tick[1] &&
             tk::to_int(p[2]) == tick[2];
      }
    }
    // A photo image stays in the interpreter until it is deleted, whatever happens to the C++
    // string that names it.
    interp->call({"image", "delete", shot});
    return n;
  };
  ASSERT_TRUE(screenshot(png));
  EXPECT_GT(tick_pixels(compress), 30) << "ticked";
  EXPECT_EQ(tick_pixels(filled), 0) << "unticked";

  compress.toggle();  // as the user's click
  filled.select();    // as the program's
  pump(5);
  ASSERT_TRUE(screenshot(png));
  EXPECT_EQ(tick_pixels(compress), 0) << "unticked by the user";
  EXPECT_GT(tick_pixels(filled), 30) << "ticked by the program";
}

TEST_F(WidgetsTest, AppearanceModeRecoloursThemeDefaultsOnly) {
  ui::set_appearance_mode("Light");
  ui::Frame frame(root);
  ui::Label themed(frame, {.text = "Chargement..."});
  // The explicit face colour is the control case: it must survive the change of mode that
  // recolours the frame and the label.
  ui::Button fixed(frame, {.text = "x", .fg_color = "#2E7D32"});
  EXPECT_EQ(option(themed, "-foreground"), ui::theme_color("label.text"));
  const std::string light_frame = option(frame, "-background");
  ui::set_appearance_mode("Dark");
  EXPECT_NE(option(frame, "-background"), light_frame);
  // The label was given no background, so it has to follow its frame into the new mode.
  EXPECT_EQ(option(themed, "-background"), option(frame, "-background"));
  EXPECT_EQ(option(themed, "-foreground"), "#DCE4EE");
  EXPECT_EQ(option(fixed, "-background"), "#2E7D32");
  EXPECT_EQ(interp->call({"ttk::style", "theme", "use"}), "clam");
  // A widget whose Tk window went with its parent is skipped, not an error.
  ui::Label orphan(frame, {.text = "x"});
  frame.destroy();
  // The frame took its children's Tk windows with it, but their C++ handles are still in scope
  // when the mode changes.
  EXPECT_NO_THROW(ui::set_appearance_mode("Light"));
  // A see-through button's text stays readable on a light window.
  ui::Button gear(root, {.text = "⚙", .fg_color = "transparent"});
  // With no face of its own the button sits on the window's colour, so its text takes the label's
  // theme colour.
  EXPECT_EQ(option(gear, "-foreground"), ui::theme_color("label.text"));
  EXPECT_THROW(ui::set_appearance_mode("Blue"), std::invalid_argument);
}

TEST_F(WidgetsTest, ScrollableFrameScrollsItsContentWithTheWheel) {
  ui::ScrollableFrame scroll(root, {.width = 200, .height = 100, .fg_color = "transparent"});
  scroll.pack({"-fill", "both", "-expand", "1"});
  std::vector<ui::Label> rows;
  // The frame is packed to fill a window 400 pixels high, so its view can be much taller than the
  // 100 requested. The rows must overflow that height for the wheel to have any effect.
  for (int i = 0; i < 30; ++i) {
    rows.emplace_back(scroll, ui::LabelOptions{.text = "ligne " + std::to_string(i)});
    rows.back().pack({"-fill", "x"});
  }
  pump();
  // The scrollable's path() is the direct Tk parent of the rows; the canvas has a path of its own,
  // canvas_path().
  EXPECT_EQ(interp->call({"winfo", "parent", rows[0].path()}), scroll.path());
  EXPECT_DOUBLE_EQ(scroll.yview().first, 0.0);
  // Buttons 5 and 4 are X11's wheel down and wheel up. They are sent to a row, because the wheel
  // must work over the content and not just over the bare canvas.
  interp->generate(rows[3].path(), "<Button-5>");
  pump();
  EXPECT_GT(scroll.yview().first, 0.0);
  interp->generate(rows[3].path(), "<Button-4>");
  pump();
  EXPECT_DOUBLE_EQ(scroll.yview().first, 0.0);
}

TEST_F(WidgetsTest, ScrollableFrameScrollsSidewaysOnlyWhenTheContentIsWider) {
  ui::ScrollableFrame scroll(
      root, {.width = 200, .height = 100, .fg_color = "transparent", .horizontal = true});
  // Packed without fill or expand, the view keeps its requested width of 200: one cell of 150
  // fits, and two cells, 300 in all, do not.
  scroll.pack({});
  const std::string canvas = scroll.canvas_path();
  // Root coordinates let a cell and the canvas be compared although they have different parents
  // and the content moves under the view.
  auto x_of = [&](const std::string& w) { return tk::to_int(interp->call({"winfo", "rootx", w})); };
  auto width_of = [&](const std::string& w) {
    return tk::to_int(interp->call({"winfo", "width", w}));
  };
  std::vector<ui::Label> cells;
  cells.emplace_back(scroll, ui::LabelOptions{.text = "A", .width = 150});
  cells.back().pack({"-side", "left"});
  pump();
  // Narrower than the view: nothing to scroll, and the content still spans the view.
  scroll.xview_moveto(1.0);
  // State 1 is the Shift modifier, which turns the wheel sideways.
  interp->generate(cells[0].path(), "<Button-5>", {"-state", 1});
  pump();
  // The pair gives the visible part as fractions of the content, so 0 to 1 means that all of it
  // shows.
  EXPECT_EQ(scroll.xview(), (std::pair<double, double>{0.0, 1.0}));
  EXPECT_EQ(width_of(scroll.path()), width_of(canvas));

  // Growing past the view makes the right part reachable, by the view and by Shift+wheel.
  cells.emplace_back(scroll, ui::LabelOptions{.text = "B", .width = 150});
  cells.back().pack({"-side", "left"});
  pump();
  EXPECT_DOUBLE_EQ(scroll.xview().first, 0.0);
  EXPECT_LT(scroll.xview().second, 1.0);
  EXPECT_GT(x_of(cells[1].path()) + width_of(cells[1].path()), x_of(canvas) + width_of(canvas));
  scroll.xview_moveto(1.0);
  pump();
  EXPECT_DOUBLE_EQ(scroll.xview().second, 1.0);
  // At the far end the last cell's right edge meets the canvas's edge exactly, with no gap and
  // nothing cut off.
  EXPECT_EQ(x_of(cells[1].path()) + width_of(cells[1].path()), x_of(canvas) + width_of(canvas));
  scroll.xview_moveto(0.0);
  interp->generate(cells[0].path(), "<Button-5>", {"-state", 1});
  pump();
  EXPECT_GT(scroll.xview().first, 0.0);
  EXPECT_DOUBLE_EQ(scroll.yview().first, 0.0);
}

TEST_F(WidgetsTest, EntryIsAPlainTextField) {
  ui::Entry entry(root, {.text = "Nouveau texte",
                         .fg_color = "#2B2B2B",
                         .text_color = "#FF0000",
                         .insert_color = "white",
                         .select_color = "#0078D7"});
  entry.pack();
  pump();
  EXPECT_EQ(entry.get(), "Nouveau texte");
  // The class is Tk's classic Entry and not ttk's TEntry; the classic one has the
  // -insertbackground option read next.
  EXPECT_EQ(interp->call({"winfo", "class", entry.path()}), "Entry");
  EXPECT_EQ(option(entry, "-insertbackground"), "white");
  entry.select_all();
  EXPECT_EQ(interp->call({entry.path(), "selection", "present"}), "1");
  // The emoji lies beyond U+FFFF, so this checks that such a character survives the trip into Tk
  // and back.
  entry.set("🎨 x");
  EXPECT_EQ(entry.get(), "🎨 x");
}

TEST_F(WidgetsTest, ListboxKeepsEntriesAndSelection) {
  ui::Listbox list(root, {.select_mode = "multiple"});
  list.pack();
  // Spaces and square brackets mean something to Tcl, so these names show that an entry is neither
  // split nor evaluated.
  for (const char* name : {"a.pdf", "b [x].pdf", "Document éditeur", "d.pdf", "e.pdf"}) {
    list.append(name);
  }
  list.select(1);
  list.select(3);
  EXPECT_EQ(list.selection(), (std::vector<int>{1, 3}));
  // The higher index goes first, so that the lower one still names the same entry. Removing 1
  // first would shift the list, and 3 would then be \"e.pdf\" instead of \"d.pdf\".
  list.remove(3);
  list.remove(1);
  EXPECT_EQ(list.items(), (std::vector<std::string>{"a.pdf", "Document éditeur", "e.pdf"}));
  list.clear();
  EXPECT_EQ(list.size(), 0);
}

// Which faces stand in for Arial, Times and Courier is fontconfig's choice (X11); Windows has
// its own faces.
#ifndef _WIN32
TEST_F(WidgetsTest, FontsResolveToMetricCompatibleFaces) {
  // A negative size is in pixels, and `font actual` reports the family really used, not the one
  // asked for.
  auto family = [&](const char* name) {
    return interp->call({"font", "actual", tk::list({name, -12}), "-family"});
  };
  EXPECT_EQ(family("Arial"), "Liberation Sans");
  const std::string serif = family("Times");
  // Either face is accepted, since the answer depends on the fonts installed; the family found is
  // printed on failure.
  EXPECT_TRUE(serif == "Liberation Serif" || serif == "Nimbus Roman") << serif;
  const std::string mono = family("Courier");
  EXPECT_TRUE(mono == "Liberation Mono" || mono == "Nimbus Mono PS") << mono;
  // Pictographs are drawn from a font that has them, not as boxes.
  auto families = interp->call_list({"font", "families"});
  EXPECT_NE(std::find(families.begin(), families.end(), "Noto Color Emoji"), families.end());
  for (const char* glyph : {"⚙", "⬛", "✕"}) {
    // With a character after `--`, Tk names the family it would use for that character, which can
    // differ from the font's own.
    EXPECT_NE(interp->call({"font", "actual", tk::list({"Arial", -18}), "-family", "--", glyph}),
              "")
        << glyph;
  }
}
#endif

}  // namespace
}  // namespace gui_test
