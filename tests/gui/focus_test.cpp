// The keyboard focus: Tab walks the controls of the main window and of the dialogs in a
// sensible order (the tab bar, the sidebar top to bottom, then the page view; the Modify tab's
// buttons, its list, then the cards in grid order), brings the control it reaches into view,
// and the control holding the focus shows it with a ring of the focus colour, in the light and
// the dark mode.

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/app/merge.h"
#include "gui/ui/appearance.h"
#include "modify_fixture.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

class FocusTest : public ModifyTest {
 protected:
  void TearDown() override {
    ui::set_appearance_mode("Light");
    ModifyTest::TearDown();
  }
  // Tab (or Shift+Tab) pressed where the focus is, as the keyboard does; the focus after it.
  std::string press_tab(bool back = false) {
    std::string at = interp->call({"focus"});
    if (at.empty()) at = ".";
    const char* keysym = back ? kBackTab : "Tab";
    interp->generate(at, "<KeyPress>", {"-keysym", keysym, "-state", back ? tk::kShift : 0});
    interp->generate(at, "<KeyRelease>", {"-keysym", keysym, "-state", back ? tk::kShift : 0});
    pump();
    return interp->call({"focus"});
  }
  // The controls Tab visits from `top`, once round; each one, when Tab reaches it, holds the
  // focus, shows it and is on screen, inside any of `views` (scrolled areas) it lies in.
  std::vector<std::string> tab_round(const std::string& top,
                                     const std::vector<std::string>& views = {}) {
    interp->call({"focus", "-force", top});
    pump();
    std::vector<std::string> seen;
    for (int i = 0; i < 200; ++i) {
      const std::string w = press_tab();
      if (w.empty() || (!seen.empty() && w == seen.front())) break;
      seen.push_back(w);
      SCOPED_TRACE(w + " " + interp->call({"winfo", "class", w}));
      EXPECT_EQ(why_focus_not_shown(w), "");
      EXPECT_EQ(interp->call({"winfo", "viewable", w}), "1");
      for (const std::string& view : views)
        if (w.rfind(view + ".", 0) == 0) expect_inside(w, view);
    }
    return seen;
  }
  // `wanted` appear in `seen` in this order (others may come between them).
  static void expect_in_order(const std::vector<std::string>& seen,
                              const std::vector<std::string>& wanted) {
    auto at = seen.begin();
    for (const std::string& w : wanted) {
      const auto found = std::find(at, seen.end(), w);
      EXPECT_NE(found, seen.end()) << w << " is not reached by Tab after the one before it";
      if (found != seen.end()) at = found + 1;
    }
  }
  std::vector<int> rgb(const std::string& color) {
    std::vector<int> out;
    for (const std::string& c : interp->call_list({"winfo", "rgb", ".", color}))
      out.push_back(tk::to_int(c));
    return out;
  }
  // The sides of the ring shown over canvas `w`'s edges: frames of a colour apart from its own.
  int canvas_ring(const std::string& w) {
    const auto bg = rgb(interp->call({w, "cget", "-background"}));
    int sides = 0;
    for (const std::string& c : interp->call_list({"winfo", "children", w}))
      if (interp->call({"winfo", "manager", c}) == "place" &&
          interp->call({"winfo", "viewable", c}) == "1" &&
          rgb(interp->call({c, "cget", "-background"})) != bg &&
          std::min(tk::to_int(interp->call({"winfo", "width", c})),
                   tk::to_int(interp->call({"winfo", "height", c}))) >= 2)
        ++sides;
    return sides;
  }
  // Why the focused control `w` does not show the focus; empty when it does.
  std::string why_focus_not_shown(const std::string& w) {
    if (interp->call({"focus"}) != w) return "does not hold the focus";
    const std::string cls = interp->call({"winfo", "class", w});
    if (cls == "TCombobox") {
      if (interp->call({w, "instate", "focus"}) != "1") return "not in the focus state";
      std::string style = interp->call({w, "cget", "-style"});
      if (style.empty()) style = cls;
      auto look = [&](const char* option, const char* state) {
        tk::Args args{"ttk::style", "lookup", style, option};
        if (state) args.push_back(state);
        return rgb(interp->call(args));
      };
      const auto ring = look("-bordercolor", "focus");
      if (ring == look("-bordercolor", nullptr)) return "its border keeps its colour";
      if (ring == look("-fieldbackground", nullptr)) return "its border has the field's colour";
      return "";
    }
    if (cls == "Canvas") return canvas_ring(w) >= 4 ? "" : "no ring over its edges";
    const int thickness = tk::to_int(interp->call({w, "cget", "-highlightthickness"}));
    if (thickness < (cls == "Entry" ? 1 : 2)) return "no ring";
    const auto ring = rgb(interp->call({w, "cget", "-highlightcolor"}));
    if (ring == rgb(interp->call({w, "cget", "-highlightbackground"})))
      return "the ring keeps its colour";
    const std::string parent = interp->call({"winfo", "parent", w});
    if (ring == rgb(interp->call({parent, "cget", "-background"})))
      return "the ring has the colour behind it";
    return "";
  }
  // `w` lies wholly inside `view` on screen.
  void expect_inside(const std::string& w, const std::string& view) {
    auto n = [&](const char* what, const std::string& x) {
      return tk::to_int(interp->call({"winfo", what, x}));
    };
    EXPECT_GE(n("rooty", w), n("rooty", view)) << w;
    EXPECT_LE(n("rooty", w) + n("height", w), n("rooty", view) + n("height", view)) << w;
  }
};

// The editor: the settings button, the tabs, the sidebar top to bottom, then the page view,
// each shown with the ring in both modes; a sidebar taller than the window scrolls to the
// control Tab reaches; Shift+Tab goes back.
TEST_F(FocusTest, TabWalksTheEditorTopToBottomThenThePagesAndShowsWhereItIs) {
  write_prefs(R"({"default_tab": "edit"})");
  PDFEditorV10& a = start_app();
  dialogs.open_file_answers.push_back(write_pages(dir / "doc.pdf", 3).string());
  a.open_pdf_edit();
  pump();
  app::EditSidebar& s = sidebar_of(a);
  const std::vector<std::string> wanted = {a.btn_settings.path(),
                                           a.tabview.button_path(a.tab_names.merge),
                                           a.tabview.button_path(a.tab_names.edit),
                                           s.btn_open().path(),
                                           s.btn_save().path(),
                                           s.btn_save_as().path(),
                                           s.page_combo().path(),
                                           s.btn_search().path(),
                                           s.btn_toggle_add().path(),
                                           s.btn_add_text().path(),
                                           s.btn_add_censure().path(),
                                           s.btn_select_mode().path(),
                                           s.btn_toggle_shapes().path(),
                                           s.btn_toggle_prop().path(),
                                           s.page_num_combo().path(),
                                           s.page_num_format_combo().path(),
                                           s.btn_add_page_numbers().path(),
                                           s.btn_zoom_out().path(),
                                           s.btn_zoom_in().path(),
                                           canvas_of(a).path()};
  for (const char* mode : {"Light", "Dark"}) {
    SCOPED_TRACE(mode);
    ui::set_appearance_mode(mode);
    // In the dark, a window too low for the whole sidebar.
    if (std::string(mode) == "Dark") {
      interp->call({"wm", "geometry", ".", "1300x480"});
      s.toggle_shapes_section();
    }
    pump(5);
    const std::vector<std::string> seen = tab_round(".", {s.sidebar_scroll().canvas_path()});
    ASSERT_GE(seen.size(), wanted.size());
    EXPECT_EQ(seen[3], s.btn_open().path()) << "the fourth Tab reaches the first sidebar button";
    expect_in_order(seen, wanted);
    EXPECT_EQ(seen.back(), canvas_of(a).path()) << "the page view comes after the sidebar";
    interp->call({"focus", "-force", seen[seen.size() - 2]});
    pump();
    EXPECT_EQ(press_tab(), canvas_of(a).path());
    EXPECT_EQ(press_tab(true), seen[seen.size() - 2]) << "Shift+Tab goes back";
    interp->call({"focus", "-force", canvas_of(a).path()});
    pump();
    EXPECT_EQ(why_focus_not_shown(canvas_of(a).path()), "");
    interp->call({"focus", "-force", s.btn_open().path()});
    pump();
    EXPECT_EQ(canvas_ring(canvas_of(a).path()), 0) << "the ring goes with the focus";
  }
}

// The Modify tab: its buttons, the list, then each card's "↺", "↻" and "✕" in grid order, every
// card reached and brought into view though only those near the view have widgets; the
// settings dialog's and the licence window's controls in order. All show the ring, in both modes.
TEST_F(FocusTest, TheModifyTabAndTheSettingsDialogShowTheFocusInOrder) {
  add({pdf_file("a.pdf", "A", 12)});
  ModifyTab& t = tab();
  PDFEditorV10& a = *app;
  interp->call({"wm", "geometry", ".", "1300x600"});
  pump(5);
  settle_grid();
  std::vector<std::string> wanted = {
      t.btn_add.path(),       t.btn_remove.path(), t.btn_clear.path(), t.btn_move_up.path(),
      t.btn_move_down.path(), t.btn_merge.path(),  t.listbox.path()};
  for (const ui::Button* b : {&cards()[0].turn_left, &cards()[0].turn_right, &cards()[0].strike})
    wanted.push_back(b->path());
  std::vector<std::string> all;
  for (int k = 1; k <= 12; ++k) all.push_back(std::to_string(k) + "/12");
  for (const char* mode : {"Light", "Dark"}) {
    SCOPED_TRACE(mode);
    ui::set_appearance_mode(mode);
    t.grid->yview_moveto(0);
    pump();
    std::vector<std::string> pages;  // the cards whose "✕" Tab reached, in order
    const std::vector<std::string> seen = tab_round(".", {t.grid->canvas_path()});
    expect_in_order(seen, wanted);
    // Tab from the list enters the grid at the top of its view.
    t.grid->yview_moveto(0);
    interp->call({"focus", "-force", t.listbox.path()});
    pump();
    for (int i = 0; i < 3 * 12; ++i) {
      const std::string w = press_tab();
      for (const auto& c : cards())
        if (w == c.strike.path()) pages.push_back(c.count_text);
    }
    EXPECT_EQ(pages, all);
  }

  a.open_settings();
  pump();
  for (const char* mode : {"Light", "Dark"}) {
    SCOPED_TRACE(mode);
    ui::set_appearance_mode(mode);
    pump();
    const std::vector<std::string> in_dialog = tab_round(settings_window_of(a)->path());
    expect_in_order(in_dialog,
                    {settings_language_of(a)->path(), settings_of(a)->compress_check().path(),
                     settings_of(a)->link_button().path(), settings_of(a)->licenses_button().path(),
                     settings_of(a)->close_button().path()});
  }
  // The licence window: its text, then its Close button.
  a.open_licenses();
  pump();
  for (const char* mode : {"Light", "Dark"}) {
    SCOPED_TRACE(mode);
    ui::set_appearance_mode(mode);
    pump();
    expect_in_order(tab_round(licenses_window_of(a).path()),
                    {licenses_text_of(a).path(), licenses_close_of(a).path()});
  }
}

}  // namespace
}  // namespace gui_test
