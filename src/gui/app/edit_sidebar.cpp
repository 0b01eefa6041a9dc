/*
 * Lays out the editing controls in a scrolling column and in a small toolbar placed near the
 * selected object, and keeps both in step with the session and the selection. A click leaves
 * through hooks_ as a command or a callback, and the result comes back through methods such as
 * update_state, set_pages and show_floating_toolbar, which write it into the widgets. build has to
 * run before the methods that touch the column, and build_floating_toolbar before the toolbar is
 * shown. The three expanded flags are shared by the toggles and by the label functions given to
 * LabelTable, so a header's arrow follows its section. The page number fields are read back only
 * when page_numbering_options is called.
 */
#include "gui/app/edit_sidebar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "gui/app/panel_text.h"
#include "gui/app/recent_entries.h"
#include "gui/ui/appearance.h"
#include "model/canvas_geometry.h"
#include "model/constants.h"
#include "model/object_commands.h"
#include "model/theme.h"

namespace app {

namespace {

using ui::State;

// Pack options: stretched left to right, 10 pixels on each side, (above, below) vertically.
tk::Args column_entry(int above, int below) {
  // Tk takes a two-element -pady as the space above and the space below. The gaps of neighbours
  // add up: Save has 2 below and Save as has 0 above, so 2 pixels part them.
  return {"-fill", "x", "-padx", 10, "-pady", tk::list({above, below})};
}

const ui::Font kHeaderFont{"Arial", 12, true};
const ui::Font kSubHeaderFont{"Arial", 10, true};

}  // namespace

// Text colour for controls that sit on the section panels, whose dark backgrounds are fixed values
// such as #1a1a1a and so do not follow the theme.
ui::Color on_dark() {
  return ui::theme_color("button.text");
}

namespace {

// "▼ " or "▶ " followed by the text of `key` in `t`.
std::string section_header(const quorel::TextTable& t, const std::string& key, bool expanded) {
  // The arrow is part of the label's text, so a change of the expanded flag shows only once the
  // text is set again, as the toggles do at their end.
  return std::string(expanded ? "▼ " : "▶ ") + quorel::tr(t, key);
}

}  // namespace

// A size or thickness as the panels show it: "24", "2.5".
std::string number_text(double v) {
  // 64 bytes are enough for both formats: below 1e15 a whole number has at most 15 digits and a
  // sign, and %g writes six significant digits with a short exponent.
  char buf[64];
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    // %g drops trailing zeros and rounds to six significant digits: 2.50 gives "2.5" and
    // 12.3456789 gives "12.3457". Whole values from 1e15 up also come here and get an exponent, as
    // in "1e+15".
    std::snprintf(buf, sizeof buf, "%g", v);
  }
  return buf;
}

std::string image_size_text(const quorel::Annotation& a) {
  // Each side is cut to a whole number, not rounded, before it is formatted: 120.9 by 80.2 shows
  // as "120×80". number_text then takes its whole-number path, so no decimals appear.
  return number_text(std::trunc(quorel::image_width(a))) + "×" +
         number_text(std::trunc(quorel::image_height(a)));
}

std::string font_display_name(const quorel::Annotation& a) {
  // A record stores the font's key, while the font choosers list display names, so the key is
  // translated before it is set in one of them.
  return std::string(quorel::display_name_for_font_key(a.font));
}

void enable(std::initializer_list<ui::Button*> buttons, bool on) {
  // Serves plain buttons, for which on means normal. Combo boxes are set one by one by the
  // callers, because some of them are readonly, not normal, when they can be used. The pointers
  // are followed without a check, so none may be null.
  for (ui::Button* b : buttons) b->set_state(on ? State::normal : State::disabled);
}

std::vector<std::string> font_display_names() {
  // The names keep the order of FONT_CHOICES. Both font choosers show the first one until a text
  // is selected, so the list must not be empty.
  std::vector<std::string> names;
  for (const quorel::FontChoice& f : quorel::FONT_CHOICES) names.emplace_back(f.display_name);
  return names;
}

std::string EditSidebar::section_header_text(const std::string& key, bool expanded) const {
  // Reads the current table through hooks_, for the toggles. The label functions made in build are
  // handed a table instead, and reach the same section_header with it.
  return section_header(hooks_.table(), key, expanded);
}

void EditSidebar::fill_recent_menu() {
  // The table and the list of recent files are fetched anew on each call, so the entries match the
  // present language and the files present at that moment.
  const quorel::TextTable t = hooks_.table();
  std::vector<ui::MenuEntry> entries;
  for (const RecentEntry& e : recent_entries(t)) {
    // The path is copied into the callback, since `e` lasts only for its turn of the loop and the
    // click comes later. A file that is not present is muted but keeps its command.
    entries.push_back({.label = e.label, .muted = !e.present, .command = [this, path = e.path] {
                         hooks_.open_recent(path);
                       }});
  }
  // With no recent file the menu still gets one muted line, which has no command, so the arrow
  // button never opens an empty menu.
  if (entries.empty()) entries.push_back({.label = quorel::tr(t, "recent_none"), .muted = true});
  recent_menu_.set_entries(std::move(entries));
}

void EditSidebar::show_recent_menu() {
  // Filling comes before posting, so the menu opens with the fresh entries. It hangs below the
  // Open button, although the click came from the arrow beside it.
  fill_recent_menu();
  recent_menu_.post_below(btn_open_);
}

std::vector<std::string> EditSidebar::page_number_positions(const quorel::TextTable& t) {
  // The corner is later recovered from the label's text by number_position_from_text, so the table
  // given there must be the one these labels came from. The first entry, bottom left, is the
  // initial choice.
  return {quorel::tr(t, "pos_bottom_left", "bas gauche"),
          quorel::tr(t, "pos_bottom_right", "bas droite"),
          quorel::tr(t, "pos_top_left", "haut gauche"),
          quorel::tr(t, "pos_top_right", "haut droite")};
}

// Creates the column from top to bottom, and the order of the pack calls is the order on screen.
// labels.add receives each member before the new widget is assigned to it, and the callbacks
// capture `this`, so the sidebar object must stay at one address from here on.
void EditSidebar::build(ui::Frame& tab, LabelTable& labels) {
  const quorel::TextTable t = hooks_.table();
  // Set before any header is made, because the header texts come from functions that read these
  // flags. They must also agree with the frames below: the Add content stays gridded, while the
  // Shapes and Properties contents are removed.
  add_section_expanded_ = true;
  shapes_section_expanded_ = false;
  prop_section_expanded_ = false;
  font_values_ = font_display_names();

  // ---- Sidebar
  sidebar_ = ui::Frame(tab, {.width = 250});
  sidebar_.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  sidebar_.grid_propagate(false);  // exactly 250 pixels wide, whatever its content asks
  // A frame that no longer follows its content also needs its one cell to stretch. The weights
  // make the scrolled column fill the whole frame; without them the cell would keep the size its
  // content asks for.
  sidebar_.grid_rowconfigure(0, {"-weight", 1});
  sidebar_.grid_columnconfigure(0, {"-weight", 1});
  sidebar_scroll_ = ui::ScrollableFrame(sidebar_, {.fg_color = "transparent"});
  sidebar_scroll_.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  sidebar_scroll_.grid_columnconfigure(0, {"-weight", 1});
  ui::Widget& col = sidebar_scroll_;

  open_row_ = ui::Frame(col, {.fg_color = "transparent"});
  open_row_.pack(column_entry(20, 10));
  btn_recent_ =
      ui::Button(open_row_, {.text = "▾", .width = 28, .command = [this] { show_recent_menu(); }});
  // Packed before the Open button, because pack hands out space in the order of its calls: the
  // arrow keeps its place on the right and Open expands over what is left.
  btn_recent_.pack({"-side", "right", "-padx", tk::list({2, 0})});
  btn_open_ = ui::Button(open_row_, {.text = labels.add(btn_open_, "open_pdf"),
                                     .command = [this] { hooks_.command(Command::open); }});
  btn_open_.pack({"-side", "left", "-fill", "x", "-expand", 1});
  btn_recent_.lift();  // Tab reaches it after the Open button on its left
  recent_menu_ = ui::Menu(btn_recent_);
  // Controls that need a document begin disabled, here and below. update_state turns them on once
  // it is told that a document is open.
  btn_save_ = ui::Button(col, {.text = labels.add(btn_save_, "save"),
                               .fg_color = "#2E7D32",
                               .state = State::disabled,
                               .command = [this] { hooks_.command(Command::save); }});
  btn_save_.pack(column_entry(0, 2));
  btn_save_as_ = ui::Button(col, {.text = labels.add(btn_save_as_, "save_as"),
                                  .fg_color = "transparent",
                                  .state = State::disabled,
                                  .command = [this] { hooks_.command(Command::save_as); }});
  btn_save_as_.pack(column_entry(0, 5));

  target_page_row_ = ui::Frame(col, {.fg_color = "transparent"});
  target_page_row_.pack(column_entry(0, 15));
  target_page_row_.grid_columnconfigure(1, {"-weight", 1});
  lbl_target_page_ =
      ui::Label(target_page_row_, {.text = labels.add(lbl_target_page_, "target_page")});
  lbl_target_page_.grid({"-row", 0, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 5})});
  // "1" only fills the chooser until set_pages puts in the real page list. This command handles a
  // pick from the list, while a typed number goes through set_return_command below.
  page_combo_ = ui::ComboBox(target_page_row_, {.values = {"1"},
                                                .width = 80,
                                                .state = State::disabled,
                                                .command = [this](const std::string& picked) {
                                                  // Recorded before the command goes out, so that a
                                                  // wrong number typed later falls back to this page
                                                  // and not to an older one.
                                                  accepted_page_ = picked;
                                                  hooks_.command(Command::go_to_target_page);
                                                }});
  page_combo_.grid({"-row", 0, "-column", 1, "-sticky", "ew"});
  // A typed text can be anything, so it takes its own path through go_to_typed_page, which checks
  // it against the page count. A pick from the list needs no such check.
  page_combo_.set_return_command([this](const std::string& typed) { go_to_typed_page(typed); });
  btn_search_ = ui::Button(col, {.text = labels.add(btn_search_, "search"),
                                 .fg_color = "transparent",
                                 .border_width = 1,
                                 .state = State::disabled,
                                 .command = [this] { hooks_.command(Command::search); }});
  btn_search_.pack(column_entry(0, 10));
  outline_.build(
      col, btn_search_.geometry_path(), labels, [this] { return hooks_.table(); },
      [this](const std::string& uri) {
        // The callback is made once and serves every document opened later, so it looks at the
        // session at the time of the click and does nothing when no document is open.
        if (!session_.doc) return;
        pdf::OutlineTarget t;
        try {
          t = pdf::outline_target(*session_.doc, uri);
        } catch (const pdf::Error&) {
          return;  // a link that leads nowhere readable: the click only opens the entry
        }
        // A negative page means that the target names no page to show, and the view stays where it
        // is. Page numbers count from 0 here, so 0 is a valid target.
        if (t.page >= 0) hooks_.scroll_to_destination(t.page, t.y);
      });

  // ---- Add section, with its Shapes sub-section
  add_section_frame_ = ui::Frame(col, {.fg_color = "#1a1a1a"});
  add_section_frame_.pack(column_entry(5, 5));
  add_section_frame_.grid_columnconfigure(0, {"-weight", 1});
  add_header_frame_ = ui::Frame(add_section_frame_, {.fg_color = "transparent"});
  add_header_frame_.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  btn_toggle_add_ = ui::Button(add_header_frame_,
                               {.text = labels.add(btn_toggle_add_,
                                                   [this](const quorel::TextTable& t) {
                                                     // The flag is read at each call, not fixed when the
                                                     // button is made, so a change of language while the
                                                     // section is collapsed keeps the "▶".
                                                     return section_header(t, "add_section",
                                                                           add_section_expanded_);
                                                   }),
                                .font = kHeaderFont,
                                .fg_color = "transparent",
                                .hover_color = "#333333",
                                .text_color = on_dark(),
                                .anchor = "w",
                                .command = [this] { toggle_add_section(); }});
  btn_toggle_add_.pack({"-fill", "x"});
  add_content_frame_ = ui::Frame(add_section_frame_, {.fg_color = "transparent"});
  add_content_frame_.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  const tk::Args stacked{"-fill", "x", "-pady", 3};
  btn_add_text_ =
      ui::Button(add_content_frame_, {.text = labels.add(btn_add_text_, "add_text"),
                                      .fg_color = "#F57C00",
                                      .hover_color = "#E65100",
                                      .state = State::disabled,
                                      .command = [this] { hooks_.command(Command::add_text); }});
  btn_add_text_.pack(stacked);
  btn_add_censure_ =
      ui::Button(add_content_frame_, {.text = labels.add(btn_add_censure_, "add_censure"),
                                      .fg_color = "black",
                                      .hover_color = "#333333",
                                      .text_color = "white",
                                      .border_width = 1,
                                      .border_color = "#555555",
                                      .state = State::disabled,
                                      .command = [this] { hooks_.command(Command::add_censure); }});
  btn_add_censure_.pack(stacked);
  btn_select_mode_ = ui::Button(
      add_content_frame_, {.text = labels.add(btn_select_mode_,
                                              [this](const quorel::TextTable& t) {
                                                // The mode is asked for at each call, so a change of
                                                // language during censor mode keeps the active
                                                // wording. show_censor_mode uses the same two keys
                                                // and must go on doing so.
                                                return quorel::tr(t, hooks_.censor_mode_on()
                                                                         ? "censure_active"
                                                                         : "censure_select");
                                              }),
                           .fg_color = "#555555",
                           .hover_color = "#444444",
                           .state = State::disabled,
                           .command = [this] { hooks_.command(Command::toggle_censor_mode); }});
  btn_select_mode_.pack(stacked);

  shapes_section_frame_ = ui::Frame(add_content_frame_, {.fg_color = "#2a2a2a"});
  shapes_section_frame_.pack({"-fill", "x", "-pady", 5});
  shapes_section_frame_.grid_columnconfigure(0, {"-weight", 1});
  btn_toggle_shapes_ =
      ui::Button(shapes_section_frame_,
                 {.text = labels.add(btn_toggle_shapes_,
                                     [this](const quorel::TextTable& t) {
                                       return section_header(t, "shapes", shapes_section_expanded_);
                                     }),
                  .font = kSubHeaderFont,
                  .fg_color = "transparent",
                  .hover_color = "#3a3a3a",
                  .text_color = on_dark(),
                  .anchor = "w",
                  .command = [this] { toggle_shapes_section(); }});
  btn_toggle_shapes_.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 3});
  shapes_content_frame_ = ui::Frame(shapes_section_frame_, {.fg_color = "transparent"});
  // Gridded once for its place and options, then removed: hidden until expanded.
  shapes_content_frame_.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  shapes_content_frame_.grid_remove();
  const tk::Args shape_stacked{"-fill", "x", "-pady", 2};
  // The label key and the kind sent to add_shape are kept apart because they can differ: the
  // rectangle's label is looked up as "rect", but its kind is "rectangle".
  struct ShapeButton {
    ui::Button* button;
    const char* key;
    const char* kind;
  };
  // The table holds pointers to the members, so the assignment in the loop fills the real button,
  // the same object that labels.add is given.
  for (const ShapeButton& s : {ShapeButton{&btn_add_rect_, "rect", "rectangle"},
                               ShapeButton{&btn_add_circle_, "circle", "circle"},
                               ShapeButton{&btn_add_triangle_, "triangle", "triangle"},
                               ShapeButton{&btn_add_line_, "line", "line"}}) {
    // Copied into a string that the callback then captures by value, as the click comes long after
    // this turn of the loop has ended.
    const std::string kind = s.kind;
    *s.button =
        ui::Button(shapes_content_frame_, {.text = labels.add(*s.button, s.key),
                                           .fg_color = "#1976D2",
                                           .state = State::disabled,
                                           .command = [this, kind] { hooks_.add_shape(kind); }});
    s.button->pack(shape_stacked);
  }
  btn_add_image_ = ui::Button(shapes_content_frame_,
                              {.text = labels.add(btn_add_image_, "add_image"),
                               .fg_color = "#7B1FA2",
                               .state = State::disabled,
                               .command = [this] { hooks_.command(Command::add_image); }});
  btn_add_image_.pack(shape_stacked);

  // ---- Properties section
  prop_section_frame_ = ui::Frame(col, {.fg_color = "#1a1a1a"});
  prop_section_frame_.pack(column_entry(5, 5));
  prop_section_frame_.grid_columnconfigure(0, {"-weight", 1});
  prop_header_frame_ = ui::Frame(prop_section_frame_, {.fg_color = "transparent"});
  prop_header_frame_.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  btn_toggle_prop_ = ui::Button(prop_header_frame_,
                                {.text = labels.add(btn_toggle_prop_,
                                                    [this](const quorel::TextTable& t) {
                                                      return section_header(t, "properties",
                                                                            prop_section_expanded_);
                                                    }),
                                 .font = kHeaderFont,
                                 .fg_color = "transparent",
                                 .hover_color = "#333333",
                                 .text_color = on_dark(),
                                 .anchor = "w",
                                 .command = [this] { toggle_prop_section(); }});
  btn_toggle_prop_.pack({"-fill", "x"});
  prop_frame_ = ui::Frame(prop_section_frame_, {.fg_color = "#333333"});
  prop_frame_.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  // Starts collapsed, in line with prop_section_expanded_. The controls inside exist all the same,
  // so update_state can set them while the section is hidden.
  prop_frame_.grid_remove();

  // This button doubles as a colour sample: update_state paints its background with the colour of
  // the selected record, or makes it transparent when there is none to show.
  btn_color_ =
      ui::Button(prop_frame_, {.text = labels.add(btn_color_, "color"),
                               .width = 150,
                               .state = State::disabled,
                               .command = [this] { hooks_.command(Command::change_color); }});
  btn_color_.pack({"-pady", 5});

  // The text and shape groups are both packed at first. update_state later removes the one that
  // does not apply and puts the other back next to btn_color_ or btn_delete_obj_, so those two
  // buttons must stay packed in prop_frame_ for the positions to be found.
  text_props_frame_ = ui::Frame(prop_frame_, {.fg_color = "transparent"});
  text_props_frame_.pack({"-fill", "x", "-pady", 5});
  combo_font_ = ui::ComboBox(text_props_frame_, {.values = font_values_,
                                                 .text = font_values_.front(),
                                                 .state = State::disabled,
                                                 .command = [this](const std::string& name) {
                                                   hooks_.change_font_family(name);
                                                 }});
  combo_font_.pack({"-pady", 5});
  size_row_ = ui::Frame(text_props_frame_, {.fg_color = "transparent"});
  size_row_.pack({"-pady", 5});
  btn_size_minus_ =
      ui::Button(size_row_, {.text = "-", .width = 30, .state = State::disabled, .command = [this] {
                               hooks_.command(Command::font_smaller);
                             }});
  btn_size_minus_.pack({"-side", "left", "-padx", 2});
  // "--" stands for no single value to show. update_state writes the size here when exactly one
  // text is selected, and puts the dashes back when nothing or several objects are.
  lbl_size_ = ui::Label(size_row_, {.text = "--", .text_color = on_dark()});
  lbl_size_.pack({"-side", "left", "-padx", 5});
  btn_size_plus_ =
      ui::Button(size_row_, {.text = "+", .width = 30, .state = State::disabled, .command = [this] {
                               hooks_.command(Command::font_larger);
                             }});
  btn_size_plus_.pack({"-side", "left", "-padx", 2});

  shape_props_frame_ = ui::Frame(prop_frame_, {.fg_color = "transparent"});
  shape_props_frame_.pack({"-fill", "x", "-pady", 5});
  lbl_thickness_title_ =
      ui::Label(shape_props_frame_,
                {.text = labels.add(lbl_thickness_title_, "thickness"), .text_color = on_dark()});
  lbl_thickness_title_.pack();
  thickness_row_ = ui::Frame(shape_props_frame_, {.fg_color = "transparent"});
  thickness_row_.pack({"-pady", 5});
  btn_thickness_minus_ = ui::Button(
      thickness_row_, {.text = "-", .width = 30, .state = State::disabled, .command = [this] {
                         hooks_.command(Command::thinner);
                       }});
  btn_thickness_minus_.pack({"-side", "left", "-padx", 2});
  lbl_thickness_ = ui::Label(thickness_row_, {.text = "--", .text_color = on_dark()});
  lbl_thickness_.pack({"-side", "left", "-padx", 5});
  btn_thickness_plus_ = ui::Button(
      thickness_row_, {.text = "+", .width = 30, .state = State::disabled, .command = [this] {
                         hooks_.command(Command::thicker);
                       }});
  btn_thickness_plus_.pack({"-side", "left", "-padx", 2});
  chk_filled_ = ui::CheckBox(shape_props_frame_,
                             {.text = labels.add(chk_filled_, "filled"),
                              .text_color = on_dark(),
                              .state = State::disabled,
                              .command = [this] { hooks_.command(Command::toggle_filled); }});
  chk_filled_.pack({"-pady", 5});

  btn_delete_obj_ =
      ui::Button(prop_frame_, {.text = labels.add(btn_delete_obj_, "delete"),
                               .fg_color = "#C62828",
                               .hover_color = "#B71C1C",
                               .state = State::disabled,
                               .command = [this] { hooks_.command(Command::delete_object); }});
  btn_delete_obj_.pack({"-pady", 10});
  layer_row_ = ui::Frame(prop_frame_, {.fg_color = "transparent"});
  layer_row_.pack({"-pady", 5});
  btn_bring_front_ =
      ui::Button(layer_row_, {.text = labels.add(btn_bring_front_, "bring_front"),
                              .width = 100,
                              .state = State::disabled,
                              .command = [this] { hooks_.command(Command::bring_to_front); }});
  btn_bring_front_.pack({"-side", "left", "-padx", 2});
  btn_send_back_ =
      ui::Button(layer_row_, {.text = labels.add(btn_send_back_, "send_back"),
                              .width = 100,
                              .state = State::disabled,
                              .command = [this] { hooks_.command(Command::send_to_back); }});
  btn_send_back_.pack({"-side", "left", "-padx", 2});

  // ---- Page numbering row
  page_num_row_ = ui::Frame(col, {.fg_color = "transparent"});
  page_num_row_.pack(column_entry(10, 10));
  page_num_row_.grid_columnconfigure(1, {"-weight", 1});
  lbl_page_numbers_ =
      ui::Label(page_num_row_,
                {.text = labels.add(lbl_page_numbers_,
                                    app::LabelTable::keyed("page_numbers", "Numérotation", ":")),
                 .fg_color = "transparent"});
  // Remembers which table the two choosers below take their labels from.
  // reset_page_number_positions needs it to understand the chosen labels after the language has
  // changed.
  page_num_table_ = t;
  // The choosers are as wide as their longest entry in either language, plus the arrow's box.
  const auto fitting = [this](auto entries_of) {
    // Going through all the tables makes the width hold for each language, so a change of language
    // replaces the entries without touching the width. If the longest entry measures 90, the
    // chooser is 130 wide.
    int widest = 0;
    for (const auto& [lang, table] : quorel::TRANSLATIONS())
      for (const std::string& e : entries_of(table))
        widest = std::max(widest, ui::text_width(page_num_row_.interp(), ui::Font{}, e));
    return widest + 40;
  };
  // The number fields share this maker so that they start alike: empty and disabled. Empty is a
  // meaningful value, which page_numbering_options replaces by a default for each field.
  const auto field = [this](ui::Widget& parent, int width) {
    return ui::Entry(parent, {.text = "", .width = width, .state = State::disabled});
  };
  lbl_page_numbers_.grid(
      {"-row", 0, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", tk::list({0, 3})});
  lbl_page_num_position_ = ui::Label(
      page_num_row_, {.text = labels.add(lbl_page_num_position_, "page_num_position", "Position:"),
                      .fg_color = "transparent"});
  lbl_page_num_position_.grid({"-row", 1, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 5})});
  const std::vector<std::string> positions = page_number_positions(t);
  page_num_combo_ = ui::ComboBox(page_num_row_, {.values = positions,
                                                 .text = positions.front(),
                                                 .width = fitting(page_number_positions),
                                                 .state = State::disabled});
  page_num_combo_.grid({"-row", 1, "-column", 1, "-sticky", "w", "-pady", 2});
  lbl_page_num_format_ =
      ui::Label(page_num_row_, {.text = labels.add(lbl_page_num_format_, "num_format", "Format :"),
                                .fg_color = "transparent"});
  lbl_page_num_format_.grid({"-row", 2, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 5})});
  // The labels stand in the order of the NumberFormat values, since reset_page_number_positions
  // uses the format as an index into this list. The initial choice takes index 1, so at least two
  // labels are needed.
  const std::vector<std::string> formats = quorel::number_format_labels(t);
  page_num_format_combo_ =
      ui::ComboBox(page_num_row_, {.values = formats,
                                   .text = formats[1],  // "N/total", as numbers always were
                                   .width = fitting(quorel::number_format_labels),
                                   .state = State::disabled});
  page_num_format_combo_.grid({"-row", 2, "-column", 1, "-sticky", "w", "-pady", 2});
  page_num_range_row_ = ui::Frame(page_num_row_, {.fg_color = "transparent"});
  page_num_range_row_.grid({"-row", 3, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 2});
  lbl_page_num_from_ = ui::Label(
      page_num_range_row_,
      {.text = labels.add(lbl_page_num_from_, "num_from", "Pages de"), .fg_color = "transparent"});
  lbl_page_num_from_.pack({"-side", "left", "-padx", tk::list({0, 5})});
  page_num_from_ = field(page_num_range_row_, 50);
  page_num_from_.pack({"-side", "left"});
  lbl_page_num_to_ =
      ui::Label(page_num_range_row_,
                {.text = labels.add(lbl_page_num_to_, "num_to", "à"), .fg_color = "transparent"});
  lbl_page_num_to_.pack({"-side", "left", "-padx", 5});
  page_num_to_ = field(page_num_range_row_, 50);
  page_num_to_.pack({"-side", "left"});
  lbl_page_num_first_ = ui::Label(
      page_num_row_, {.text = labels.add(lbl_page_num_first_, "num_first", "Premier numéro"),
                      .fg_color = "transparent"});
  lbl_page_num_first_.grid({"-row", 4, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 5})});
  page_num_first_ = field(page_num_row_, 50);
  page_num_first_.grid({"-row", 4, "-column", 1, "-sticky", "w", "-pady", 2});
  btn_add_page_numbers_ =
      ui::Button(page_num_row_,
                 {.text = labels.add(btn_add_page_numbers_, "add_page_numbers", "Ajouter numéros"),
                  .state = State::disabled,
                  .command = [this] { hooks_.command(Command::add_page_numbers); }});
  btn_add_page_numbers_.grid(
      {"-row", 5, "-column", 0, "-columnspan", 2, "-sticky", "ew", "-pady", 5});

  // ---- Zoom row
  zoom_row_ = ui::Frame(col, {.fg_color = "transparent"});
  zoom_row_.pack(column_entry(10, 10));
  btn_zoom_out_ =
      ui::Button(zoom_row_, {.text = "-", .width = 40, .state = State::disabled, .command = [this] {
                               hooks_.command(Command::zoom_out);
                             }});
  btn_zoom_out_.pack({"-side", "left", "-padx", 5});
  // The stored zoom shows once a document is drawn.
  lbl_zoom_ = ui::Label(zoom_row_, {.text = "100%"});
  lbl_zoom_.pack({"-side", "left", "-padx", 5});
  btn_zoom_in_ =
      ui::Button(zoom_row_, {.text = "+", .width = 40, .state = State::disabled, .command = [this] {
                               hooks_.command(Command::zoom_in);
                             }});
  btn_zoom_in_.pack({"-side", "left", "-padx", 5});
  // The two fits share the row below, half of it each.
  zoom_fit_row_ = ui::Frame(col, {.fg_color = "transparent"});
  zoom_fit_row_.pack(column_entry(0, 10));
  // The shared -uniform group keeps the two columns equal when one label is longer than the other.
  // Weights alone would share out only the spare space and leave the longer label's column wider.
  zoom_fit_row_.grid_columnconfigure(0, {"-weight", 1, "-uniform", "fit"});
  zoom_fit_row_.grid_columnconfigure(1, {"-weight", 1, "-uniform", "fit"});
  btn_fit_width_ = ui::Button(
      zoom_fit_row_, {.text = labels.add(btn_fit_width_, "zoom_fit_width", "Pleine largeur"),
                      .width = 0,
                      .state = State::disabled,
                      .command = [this] { hooks_.command(Command::fit_width); }});
  btn_fit_width_.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", tk::list({0, 2})});
  btn_fit_page_ =
      ui::Button(zoom_fit_row_, {.text = labels.add(btn_fit_page_, "zoom_fit_page", "Page entière"),
                                 .width = 0,
                                 .state = State::disabled,
                                 .command = [this] { hooks_.command(Command::fit_page); }});
  btn_fit_page_.grid({"-row", 0, "-column", 1, "-sticky", "ew", "-padx", tk::list({2, 0})});
}

// Creates the toolbar inside the pane without placing it, so it stays unseen until
// show_floating_toolbar. Its controls send the same commands as those of the Properties section,
// so both routes change a record in the same way.
void EditSidebar::build_floating_toolbar(ui::Frame& pane, LabelTable& labels) {
  floating_toolbar_ = ui::Frame(
      pane,
      {.fg_color = "#1a1a1a", .corner_radius = 8, .border_width = 1, .border_color = "#00A8E8"});
  floating_toolbar_content_ = ui::Frame(floating_toolbar_, {.fg_color = "transparent"});
  floating_toolbar_content_.pack({"-padx", 8, "-pady", 6});
  float_text_frame_ = ui::Frame(floating_toolbar_content_, {.fg_color = "transparent"});
  float_text_frame_.pack({"-side", "left", "-padx", 3});
  float_combo_font_ = ui::ComboBox(float_text_frame_, {.values = font_display_names(),
                                                       .text = font_display_names().front(),
                                                       .width = 130,
                                                       .state = State::disabled,
                                                       .command = [this](const std::string& name) {
                                                         hooks_.change_font_family(name);
                                                       }});
  float_combo_font_.pack({"-side", "left", "-padx", 2});
  float_size_row_ = ui::Frame(float_text_frame_, {.fg_color = "transparent"});
  float_size_row_.pack({"-side", "left", "-padx", 2});
  float_btn_size_minus_ = ui::Button(
      float_size_row_, {.text = "-", .width = 28, .state = State::disabled, .command = [this] {
                          hooks_.command(Command::font_smaller);
                        }});
  float_btn_size_minus_.pack({"-side", "left", "-padx", 1});
  float_lbl_size_ =
      ui::Label(float_size_row_, {.text = "--", .width = 28, .text_color = on_dark()});
  float_lbl_size_.pack({"-side", "left", "-padx", 2});
  float_btn_size_plus_ = ui::Button(
      float_size_row_, {.text = "+", .width = 28, .state = State::disabled, .command = [this] {
                          hooks_.command(Command::font_larger);
                        }});
  float_btn_size_plus_.pack({"-side", "left", "-padx", 1});

  // Not packed here, unlike the text group: show_floating_toolbar packs the group that suits the
  // record, in front of the colour button.
  float_shape_frame_ = ui::Frame(floating_toolbar_content_, {.fg_color = "transparent"});
  float_thick_row_ = ui::Frame(float_shape_frame_, {.fg_color = "transparent"});
  float_thick_row_.pack({"-side", "left", "-padx", 2});
  float_btn_thick_minus_ = ui::Button(
      float_thick_row_, {.text = "-", .width = 28, .state = State::disabled, .command = [this] {
                           hooks_.command(Command::thinner);
                         }});
  float_btn_thick_minus_.pack({"-side", "left", "-padx", 1});
  float_lbl_thick_ =
      ui::Label(float_thick_row_, {.text = "--", .width = 28, .text_color = on_dark()});
  float_lbl_thick_.pack({"-side", "left", "-padx", 2});
  float_btn_thick_plus_ = ui::Button(
      float_thick_row_, {.text = "+", .width = 28, .state = State::disabled, .command = [this] {
                           hooks_.command(Command::thicker);
                         }});
  float_btn_thick_plus_.pack({"-side", "left", "-padx", 1});
  float_chk_filled_ = ui::CheckBox(float_shape_frame_,
                                   {.text = labels.add(float_chk_filled_, "filled"),
                                    .text_color = on_dark(),
                                    .state = State::disabled,
                                    .command = [this] { hooks_.command(Command::toggle_filled); }});
  float_chk_filled_.pack({"-side", "left", "-padx", 2});

  float_btn_color_ = ui::Button(floating_toolbar_content_,
                                {.text = labels.add(float_btn_color_, "color"),
                                 .width = 90,
                                 .state = State::disabled,
                                 .command = [this] { hooks_.command(Command::change_color); }});
  float_btn_color_.pack({"-side", "left", "-padx", 3});

  // After a choice in one of the combo boxes the keys act on the objects again.
}

void EditSidebar::hide_floating_toolbar() {
  // Only the placement is dropped. The controls keep their settings and toolbar_spot_ is kept, so
  // showing the same object again at the same place can reuse the earlier position.
  floating_toolbar_.place_forget();
}

// Fits the controls to the record, measures the result, then places it. `box` is in canvas
// coordinates, which include the scrolled distance, while the final place is relative to the
// visible area: subtracting `scroll` goes from the first to the second, and adding it goes back.
void EditSidebar::show_floating_toolbar(const quorel::Annotation& record, const quorel::Rect& box,
                                        quorel::Point scroll, int canvas_width, int canvas_height,
                                        const std::vector<quorel::Rect>& others) {
  // Filled before it is measured, so that its size is that of the controls it will show.
  const bool is_text = record.type == "text";
  const bool is_image = record.type == "image";
  // A picture's toolbar had its colour button taken out; the groups are packed before it.
  if (float_btn_color_.manager().empty()) float_btn_color_.pack({"-side", "left", "-padx", 3});
  // A record without a colour of its own gets a disabled, transparent button, so the colour of the
  // object shown before does not linger on it.
  if (!quorel::takes_color(record)) {
    float_btn_color_.set_state(State::disabled);
    float_btn_color_.set_fg_color("transparent");
  } else {
    float_btn_color_.set_state(State::normal);
    float_btn_color_.set_fg_color(record.color);
  }
  // Both branches pack their group with -before the colour button, which works only while that
  // button is itself packed. The check above has put it back if a picture had removed it.
  if (is_text) {
    float_shape_frame_.pack_forget();
    float_text_frame_.pack(
        {"-side", "left", "-padx", 3, "-before", float_btn_color_.geometry_path()});
    // Readonly lets the user pick a font from the list but not type a name that no font has.
    float_combo_font_.set_state(State::readonly);
    float_combo_font_.set(font_display_name(record));
    enable({&float_btn_size_minus_, &float_btn_size_plus_}, true);
    float_lbl_size_.set_text(number_text(record.fontsize));
  } else {
    float_text_frame_.pack_forget();
    float_shape_frame_.pack(
        {"-side", "left", "-padx", 3, "-before", float_btn_color_.geometry_path()});
    enable({&float_btn_thick_minus_, &float_btn_thick_plus_}, !is_image);
    // A picture has no thickness, fill or colour: only its sign shows.
    if (is_image) {
      // The list needs one common element type, hence the casts from buttons and check box to
      // Widget. The thickness label is left out because it carries the picture's sign.
      for (ui::Widget* w : {static_cast<ui::Widget*>(&float_btn_thick_minus_),
                            static_cast<ui::Widget*>(&float_btn_thick_plus_),
                            static_cast<ui::Widget*>(&float_chk_filled_),
                            static_cast<ui::Widget*>(&float_btn_color_)})
        w->pack_forget();
    } else if (float_chk_filled_.manager().empty()) {
      // The label stayed packed while a picture was shown, so it serves as the anchor: minus goes
      // before it, plus after it, and the check box after the whole row, which is the order of
      // build_floating_toolbar. The check box alone is tested, since these three leave together.
      const std::string label = float_lbl_thick_.geometry_path();
      float_btn_thick_minus_.pack({"-side", "left", "-padx", 1, "-before", label});
      float_btn_thick_plus_.pack({"-side", "left", "-padx", 1, "-after", label});
      float_chk_filled_.pack(
          {"-side", "left", "-padx", 2, "-after", float_thick_row_.geometry_path()});
    }
    if (is_image) {
      float_lbl_thick_.set_text("🖼");
      float_chk_filled_.set_state(State::disabled);  // its tick stays as it was
    } else {
      float_lbl_thick_.set_text(number_text(record.thickness));
      float_chk_filled_.set_state(quorel::takes_fill(record) ? State::normal : State::disabled);
      if (record.filled) {
        float_chk_filled_.select();
      } else {
        float_chk_filled_.deselect();
      }
    }
  }

  // Tk works out requested sizes when it is idle. Without this call the width and height read next
  // could still be those of the controls shown for the previous object.
  interp_.update_idletasks();
  // Shapes show the rotation handle just above their box; the toolbar goes above it.
  const double w = floating_toolbar_.req_width(), h = floating_toolbar_.req_height();
  quorel::Point p =
      quorel::floating_toolbar_position(box, scroll.x, scroll.y, w, h, canvas_width, canvas_height,
                                        quorel::takes_rotation(record), others, ui::scale());
  // The earlier place is considered when the record is the same and its box's top left corner
  // moved by less than 2 pixels each way, as when an object only grows to the right or down. A
  // corner going from (100, 200) to (101, 200) qualifies; one going to (105, 200) gets the newly
  // computed place.
  if (toolbar_spot_ && toolbar_spot_->id == record.id &&
      std::abs(toolbar_spot_->corner.x - box.x0) < 2 &&
      std::abs(toolbar_spot_->corner.y - box.y0) < 2) {
    // The earlier place is stored in canvas coordinates, so the present scroll gives where it lies
    // in view now: stored at y 500 with a scroll of 300, it shows at 200.
    const quorel::Point kept{toolbar_spot_->at.x - scroll.x, toolbar_spot_->at.y - scroll.y};
    // Uses the width and height just measured, since the controls may have changed, and stays in
    // canvas coordinates so that it can be compared with `box`.
    const quorel::Rect spot{toolbar_spot_->at.x, toolbar_spot_->at.y, toolbar_spot_->at.x + w,
                            toolbar_spot_->at.y + h};
    const double inset = quorel::TOOLBAR_INSET * ui::scale();
    // The whole toolbar must fit with the inset on all four sides. With an inset of 10, a toolbar
    // 200 wide on a canvas 800 wide may have its left edge anywhere from 10 to 590.
    const bool in_view = kept.x >= inset && kept.y >= inset && kept.x + w <= canvas_width - inset &&
                         kept.y + h <= canvas_height - inset;
    // The earlier place loses if the object has grown into it or scrolling has pushed it out of
    // view; the position computed above then stands.
    if (in_view && !spot.touches(box)) p = kept;
  }
  // Stored with the scroll added, so it stays tied to the page and not to the window. The corner
  // is renewed at each showing, so the 2 pixel tolerance counts from the last showing, not from
  // the first.
  toolbar_spot_ = ToolbarSpot{record.id, {box.x0, box.y0}, {p.x + scroll.x, p.y + scroll.y}};
  floating_toolbar_.place({"-x", static_cast<int>(p.x), "-y", static_cast<int>(p.y)});
  // Widgets with the same parent stack in the order they were made, so one created in the pane
  // after the toolbar would cover it without this.
  floating_toolbar_.lift();
}

void EditSidebar::return_focus_to(const std::string& path) {
  // Once a choice is made in one of these boxes, the keyboard goes to the widget at `path`, so
  // that the keys act on it again. The list reaches into both the column and the toolbar, so both
  // must have been built.
  for (ui::ComboBox* combo : {&page_combo_, &combo_font_, &page_num_combo_, &float_combo_font_})
    combo->set_focus_after_choice(path);
}

// Gives the chooser the labels "1" to `total`, enables it and goes back to the first page. `total`
// must not be negative: converted to size_t it would become a huge number for reserve.
void EditSidebar::set_pages(int total) {
  std::vector<std::string> pages;
  pages.reserve(static_cast<size_t>(total));
  for (int i = 1; i <= total; ++i) pages.push_back(std::to_string(i));
  page_combo_.set_values(pages);
  page_combo_.set_state(ui::State::normal);
  page_combo_.set("1");
  // Kept equal to what the chooser shows. Otherwise a wrong number typed in a new document would
  // bring back a page chosen in the previous one.
  accepted_page_ = "1";
}

void EditSidebar::go_to_typed_page(const std::string& typed) {
  // The Return key can reach the chooser at a time when there is no page to go to, so both the
  // widget's state and the session are checked first.
  if (page_combo_.state() == ui::State::disabled || !session_.doc) return;
  const int total = session_.total_pages;
  // The result counts from 0 while the user counts from 1: a typed "3" gives index 2. An empty
  // result means that the text names no page of this document.
  const std::optional<int> page = quorel::typed_page_index(typed, total);
  if (!page) {
    // The target stays the page chosen before, and the chooser shows it again.
    page_combo_.set(accepted_page_);
    const quorel::TextTable t = hooks_.table();
    // The message is joined from the translated text, the page count and a full stop, as in "...
    // entre 1 et 12." for 12 pages. A translation therefore has to end just where the number
    // follows.
    hooks_.show_info(quorel::tr(t, "go_to_page", "Aller à la page"),
                     quorel::tr(t, "page_out_of_range",
                                "Ce numéro de page n'existe pas : tapez un numéro entre 1 et") +
                         " " + std::to_string(total) + ".");
    return;
  }
  // Written from the index and not from the typed text, so the chooser shows the plain number
  // whatever form was typed, and a later wrong entry falls back to this page.
  accepted_page_ = std::to_string(*page + 1);
  page_combo_.set(accepted_page_);
  hooks_.bring_page_into_view(*page);
}

void EditSidebar::focus_page_chooser() {
  if (page_combo_.state() == ui::State::disabled) return;
  // The whole number is selected and the cursor put at its end, so the first digit typed replaces
  // the page shown instead of being added to it.
  interp_.call({"focus", page_combo_.path()});
  interp_.call({page_combo_.path(), "selection", "range", 0, "end"});
  interp_.call({page_combo_.path(), "icursor", "end"});
}

// Shows the mode it is told and does not change it. The grey for the off state is the one the
// button is built with, and the two texts are those of its label function, so a change here
// belongs in build as well.
void EditSidebar::show_censor_mode(bool on, const quorel::TextTable& t) {
  btn_select_mode_.set_fg_color(on ? quorel::color("danger", "#F44336") : "#555555");
  btn_select_mode_.set_text(quorel::tr(t, on ? "censure_active" : "censure_select"));
}

void EditSidebar::reset_page_number_positions(const quorel::TextTable& t) {
  // The chosen corner and format are read through the table whose labels they show, and shown
  // again by the new table's labels of the same corner and format.
  const quorel::NumberPosition position =
      quorel::number_position_from_text(page_num_table_, page_num_combo_.get());
  const quorel::NumberFormat format =
      quorel::number_format_from_text(page_num_table_, page_num_format_combo_.get());
  // Replaced only after both choices have been read. Looked up in the new table, an old label such
  // as "bas gauche" would not be among that language's labels, and the user's choice could not be
  // recovered.
  page_num_table_ = t;
  page_num_combo_.set_values(page_number_positions(t));
  page_num_combo_.set(quorel::tr(t, quorel::number_position_key(position)));
  const std::vector<std::string> formats = quorel::number_format_labels(t);
  page_num_format_combo_.set_values(formats);
  // The format's value is its index in the label list, so the enumeration and number_format_labels
  // must keep the same order.
  page_num_format_combo_.set(formats[static_cast<size_t>(format)]);
}

namespace {

// A whole number from `min` typed in a field; an empty field gives `empty`.
int field_number(const std::string& typed, int min, int empty) {
  // Blanks around the number are allowed, and a field holding only spaces or tabs counts as empty.
  const size_t first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return empty;
  // A non-blank character is known to exist by now, so the backward search finds one too. For "
  // 12 " the first is at 2 and the last at 3, which gives a length of 2 and the text "12".
  const std::string text = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses a text that does not start with a number or does not fit an int, one with something
  // left over such as "12a", and a value below `min`. A negative number is read without error and
  // falls to the last test.
  if (ec != std::errc() || end != text.data() + text.size() || value < min)
    throw std::invalid_argument(typed);
  return value;
}

}  // namespace

// `t` must be the table whose labels the two choosers show at present. Throws
// std::invalid_argument for a bad number or a reversed range, so the caller has to be ready for
// that before it numbers any page.
quorel::NumberingOptions EditSidebar::page_numbering_options(const quorel::TextTable& t) const {
  quorel::NumberingOptions o;
  o.position = quorel::number_position_from_text(t, page_num_combo_.get());
  o.format = quorel::number_format_from_text(t, page_num_format_combo_.get());
  o.page_word = quorel::tr(t, "num_page_word", "Page");
  o.of_word = quorel::tr(t, "num_of_word", "sur");
  o.from = field_number(page_num_from_.get(), 1, 1);
  // 0 marks an end that was left empty. It cannot be confused with a typed value, because the
  // minimum of 1 turns a typed 0 into an error.
  o.to = field_number(page_num_to_.get(), 1, 0);
  // Numbering may start at 0, unlike the page range, whose pages count from 1. An empty field
  // starts it at 1.
  o.first_number = field_number(page_num_first_.get(), 0, 1);
  // From 5 to 3 is refused, from 5 to 5 is a single page, and from 5 with an empty end passes,
  // since 0 is left out of the comparison.
  if (o.to != 0 && o.to < o.from) throw std::invalid_argument("range");
  return o;
}

// ---- Section toggles: the content leaves the layout (its widgets and states stay) and comes
// back in the same place with the same options.

void EditSidebar::toggle_add_section() {
  // The flag turns first because both the layout and the header text below are taken from it. The
  // header's label function reads the same flag, so a later change of language gives the same
  // arrow.
  add_section_expanded_ = !add_section_expanded_;
  if (add_section_expanded_) {
    add_content_frame_.grid();
  } else {
    add_content_frame_.grid_remove();
  }
  btn_toggle_add_.set_text(section_header_text("add_section", add_section_expanded_));
}

void EditSidebar::toggle_shapes_section() {
  // This section lies inside the Add content, so collapsing Add hides it too without changing this
  // flag. When Add opens again, the shapes are as they were left.
  shapes_section_expanded_ = !shapes_section_expanded_;
  if (shapes_section_expanded_) {
    shapes_content_frame_.grid();
  } else {
    shapes_content_frame_.grid_remove();
  }
  btn_toggle_shapes_.set_text(section_header_text("shapes", shapes_section_expanded_));
}

void EditSidebar::toggle_prop_section() {
  // Opening and closing is left to the user: update_state changes what the section holds but not
  // whether it is expanded.
  prop_section_expanded_ = !prop_section_expanded_;
  if (prop_section_expanded_) {
    prop_frame_.grid();
  } else {
    prop_frame_.grid_remove();
  }
  btn_toggle_prop_.set_text(section_header_text("properties", prop_section_expanded_));
}

// Brings the column in line with the document, the selection and the zoom. It first sets what
// depends only on an open document, then clears the property controls, then fills them for one
// known record. It can be called again at any time, since nothing depends on what the controls
// showed before, except that with no selection the groups stay as they are.
void EditSidebar::update_state(bool document_open, size_t selected,
                               const quorel::Annotation* single, double zoom) {
  lbl_zoom_.set_text(quorel::zoom_label(zoom));
  const bool open = document_open;
  enable({&btn_add_censure_, &btn_save_, &btn_save_as_, &btn_add_text_, &btn_add_rect_,
          &btn_add_circle_, &btn_add_triangle_, &btn_add_line_, &btn_add_image_, &btn_select_mode_,
          &btn_zoom_in_, &btn_zoom_out_, &btn_fit_width_, &btn_fit_page_, &btn_add_page_numbers_},
         open);
  // Normal and not readonly, because go_to_typed_page takes page numbers typed into this box.
  page_combo_.set_state(open ? State::normal : State::disabled);
  btn_search_.set_state(open ? State::normal : State::disabled);
  page_num_combo_.set_state(open ? State::normal : State::disabled);
  page_num_format_combo_.set_state(open ? State::readonly : State::disabled);
  for (ui::Entry* e : {&page_num_from_, &page_num_to_, &page_num_first_})
    e->set_state(open ? State::normal : State::disabled);

  // `single` counts only when exactly one object is selected, and it may be null. In both other
  // cases the kind is empty and the method ends at the early return below.
  const quorel::Annotation* record = selected == 1 ? single : nullptr;
  const std::string kind = record ? record->type : "";
  const bool known = kind == "text" || kind == "shape" || kind == "image";

  // What holds for every case but one text, one shape and one image; those set their own below.
  enable({&btn_delete_obj_, &btn_bring_front_, &btn_send_back_}, selected != 0);
  // Cleared before the kind is looked at, so each branch below only has to turn on what its record
  // has. A control that a branch does not mention is therefore off, and does not keep its state
  // from the previous selection.
  btn_color_.set_state(State::disabled);
  btn_color_.set_fg_color("transparent");
  combo_font_.set_state(State::disabled);
  enable({&btn_size_minus_, &btn_size_plus_, &btn_thickness_minus_, &btn_thickness_plus_}, false);
  chk_filled_.set_state(State::disabled);
  // With nothing selected, the groups stay in the layout, disabled and showing "--". With several
  // objects, or one of a kind not known here, both groups are removed and only the colour, delete
  // and layer buttons remain.
  if (selected == 0 || !known) {
    lbl_size_.set_text("--");
    lbl_thickness_.set_text("--");
    if (selected != 0) {
      text_props_frame_.pack_forget();
      shape_props_frame_.pack_forget();
    }
    return;
  }

  const tk::Args group_options{"-fill", "x", "-pady", 5};
  // Each group is placed relative to a button that stays packed, so the order comes out the same
  // whichever group was hidden before: colour, then text or shape properties, then delete.
  auto show_text_group = [&](bool on) {
    if (!on) return text_props_frame_.pack_forget();
    // A copy, since the shared options must not carry the position of one group over to the other.
    tk::Args o = group_options;
    o.insert(o.end(), {"-after", btn_color_.geometry_path()});
    text_props_frame_.pack(o);
  };
  auto show_shape_group = [&](bool on) {
    if (!on) return shape_props_frame_.pack_forget();
    tk::Args o = group_options;
    o.insert(o.end(), {"-before", btn_delete_obj_.geometry_path()});
    shape_props_frame_.pack(o);
  };

  if (kind == "text") {
    btn_color_.set_state(State::normal);
    btn_color_.set_fg_color(record->color);
    show_text_group(true);
    show_shape_group(false);
    combo_font_.set_state(State::readonly);
    combo_font_.set(font_display_name(*record));
    enable({&btn_size_minus_, &btn_size_plus_}, true);
    lbl_size_.set_text(number_text(record->fontsize));
  } else if (kind == "shape") {
    // A shape that takes no colour keeps the disabled, transparent button set by the clearing
    // above.
    if (quorel::takes_color(*record)) {
      btn_color_.set_state(State::normal);
      btn_color_.set_fg_color(record->color);
    }
    show_text_group(false);
    show_shape_group(true);
    enable({&btn_thickness_minus_, &btn_thickness_plus_}, true);
    // A censure box stays filled: its tick shows that, and cannot be taken away.
    chk_filled_.set_state(quorel::takes_fill(*record) ? State::normal : State::disabled);
    lbl_thickness_.set_text(number_text(record->thickness));
    // The tick is set from the record and not from the last click, so after an undo or a new
    // selection it shows what the object really has.
    if (record->filled) {
      chk_filled_.select();
    } else {
      chk_filled_.deselect();
    }
  } else {  // image: no colour of its own; the thickness label tells its size
    // The shape group is shown only for its label, which reads for example "120×80". The thickness
    // buttons and the fill box in it stay disabled from the clearing above.
    show_text_group(false);
    show_shape_group(true);
    lbl_thickness_.set_text(image_size_text(*record));
  }
}

}  // namespace app
