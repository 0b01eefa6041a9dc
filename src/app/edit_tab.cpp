// The Editor Studio tab: the editor state's initial values, the sidebar with its collapsible
// sections, the canvas pane with the loading panel, the hidden floating toolbar, and the
// canvas bindings. Controls that need a document or a selection start disabled; the selection
// display enables them.

#include "app/editor.h"
#include "core/constants.h"
#include "core/theme.h"
#include "ui/appearance.h"

namespace {

using ui::State;

// Pack options: stretched left to right, 10 pixels on each side, (above, below) vertically.
tk::Args column_entry(int above, int below) {
  // The two distances go in as one nested list, because pack reads a single number as the same
  // space on both sides and a two-element list as top and bottom. column_entry(20, 10) leaves 20
  // pixels above the entry and 10 below it.
  return {"-fill", "x", "-padx", 10, "-pady", tk::list({above, below})};
}

// Size 12 marks the headers of the two outer sections and size 10 the header of the Shapes section
// nested inside Add, so the nesting can be seen.
const ui::Font kHeaderFont{"Arial", 12, true};
const ui::Font kSubHeaderFont{"Arial", 10, true};

// The sections and the floating toolbar have fixed dark colours in both appearance modes: their
// texts take the theme's light button text, or a light window's dark text would vanish there.
ui::Color on_dark() {
  return ui::theme_color("button.text");
}

// "▼ " or "▶ " followed by the text of `key` in `t`.
std::string section_header(const quorel::TextTable& t, const std::string& key, bool expanded) {
  // The table is a parameter so that the label callbacks in setup_edit_tab can use the one they
  // are handed, while _section_header_text passes the current one. Both ways build the same
  // string.
  return std::string(expanded ? "▼ " : "▶ ") + quorel::tr(t, key);
}

}  // namespace

// The section toggles call this after flipping their flag. It shares section_header with the label
// callbacks, so a click and a label refresh give the same text for the same flag.
std::string PDFEditorV10::_section_header_text(const std::string& key, bool expanded) const {
  return section_header(get_t(), key, expanded);
}

// The order matters: the combo box in the sidebar starts on the first entry, so moving another
// position to the front changes the initial choice from bottom left.
std::vector<std::string> PDFEditorV10::_page_number_positions(const quorel::TextTable& t) {
  return {quorel::tr(t, "pos_bottom_left", "bas gauche"),
          quorel::tr(t, "pos_bottom_right", "bas droite"),
          quorel::tr(t, "pos_top_left", "haut gauche"),
          quorel::tr(t, "pos_top_right", "haut droite")};
}

// Builds the whole tab in dependency order: state, sidebar, canvas, page view, floating panels,
// bindings. A parent widget has to be assigned before its children are created, and tab_edit has
// to exist already because it is dereferenced here. The commands and bindings capture this, so the
// editor must stay at its address and outlive the widgets.
void PDFEditorV10::setup_edit_tab(const quorel::Preferences* prefs) {
  // Comes first because the callbacks and widgets created below may read the editor state.
  _init_editor_state(prefs);
  const quorel::TextTable t = get_t();

  // These flags have to agree with the layout built below: the Add content stays gridded, while
  // the shapes and properties contents are removed. They are set before the header buttons are
  // created, since the header texts take their arrow from them.
  add_section_expanded = true;
  shapes_section_expanded = false;
  prop_section_expanded = false;
  // Cleared first, so running the setup again does not list the fonts twice. Both font combo boxes
  // start on font_values.front(), so FONT_CHOICES must hold at least one font.
  font_values.clear();
  for (const quorel::FontChoice& f : quorel::FONT_CHOICES) font_values.emplace_back(f.display_name);

  ui::Frame& tab = *tab_edit;
  // Only column 1, the canvas pane, has a weight, so it takes all the extra width when the window
  // grows and the sidebar in column 0 keeps its own.
  tab.grid_columnconfigure(1, {"-weight", 1});
  tab.grid_rowconfigure(0, {"-weight", 1});

  // ---- Sidebar
  sidebar = ui::Frame(tab, {.width = 250});
  sidebar.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  sidebar.grid_propagate(false);  // exactly 250 pixels wide, whatever its content asks
  // With propagation off, the content no longer sets the height of the frame either. The weights
  // here make the scrollable frame fill whatever area the tab's grid gives the sidebar.
  sidebar.grid_rowconfigure(0, {"-weight", 1});
  sidebar.grid_columnconfigure(0, {"-weight", 1});
  sidebar_scroll = ui::ScrollableFrame(sidebar, {.fg_color = "transparent"});
  sidebar_scroll.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  sidebar_scroll.grid_columnconfigure(0, {"-weight", 1});
  // The parent of the sidebar rows. They are packed from the top down, so the order of the pack
  // calls below is the order on screen.
  ui::Widget& col = sidebar_scroll;

  // labels.add is given the member itself and not the new button on the right, which is a
  // temporary that is gone once it has been assigned. The other registered texts follow the same
  // pattern.
  btn_open = ui::Button(
      col, {.text = labels.add(btn_open, "open_pdf"), .command = [this] { open_pdf_edit(); }});
  btn_open.pack(column_entry(20, 10));
  btn_save = ui::Button(col, {.text = labels.add(btn_save, "save"),
                              .fg_color = "#2E7D32",
                              .state = State::disabled,
                              .command = [this] { save_pdf_edit(false); }});
  btn_save.pack(column_entry(0, 2));
  // Shares save_pdf_edit with the button above; the argument is true here and false for the plain
  // save.
  btn_save_as = ui::Button(col, {.text = labels.add(btn_save_as, "save_as"),
                                 .fg_color = "transparent",
                                 .state = State::disabled,
                                 .command = [this] { save_pdf_edit(true); }});
  btn_save_as.pack(column_entry(0, 5));

  target_page_row = ui::Frame(col, {.fg_color = "transparent"});
  target_page_row.pack(column_entry(0, 15));
  // Column 1 takes the width the label leaves over, so the combo box stretches to the right edge
  // of the row.
  target_page_row.grid_columnconfigure(1, {"-weight", 1});
  lbl_target_page =
      ui::Label(target_page_row, {.text = labels.add(lbl_target_page, "target_page")});
  lbl_target_page.grid({"-row", 0, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 5})});
  page_combo = ui::ComboBox(target_page_row, {.values = {"1"},
                                              .width = 80,
                                              .state = State::disabled,
                                              .command = [this](const std::string&) {
                                                // The chosen text is not used. The page comes from
                                                // _target_page(), so this command and other users of
                                                // the target page share one way of finding it.
                                                _bring_page_into_view(_target_page());
                                              }});
  page_combo.grid({"-row", 0, "-column", 1, "-sticky", "ew"});

  // ---- Add section, with its Shapes sub-section
  add_section_frame = ui::Frame(col, {.fg_color = "#1a1a1a"});
  add_section_frame.pack(column_entry(5, 5));
  add_section_frame.grid_columnconfigure(0, {"-weight", 1});
  add_header_frame = ui::Frame(add_section_frame, {.fg_color = "transparent"});
  add_header_frame.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  // The text is registered as a callback and not as a plain key, because it depends on the flag as
  // well as on the language. The flag is read on each call, so a refreshed label keeps the right
  // arrow.
  btn_toggle_add = ui::Button(add_header_frame,
                              {.text = labels.add(btn_toggle_add,
                                                  [this](const quorel::TextTable& t) {
                                                    return section_header(t, "add_section",
                                                                          add_section_expanded);
                                                  }),
                               .font = kHeaderFont,
                               .fg_color = "transparent",
                               .hover_color = "#333333",
                               .text_color = on_dark(),
                               .anchor = "w",
                               .command = [this] { toggle_add_section(); }});
  btn_toggle_add.pack({"-fill", "x"});
  // The content has a grid row of its own under the header. toggle_add_section takes out this
  // frame alone, which leaves the header in row 0 visible and clickable.
  add_content_frame = ui::Frame(add_section_frame, {.fg_color = "transparent"});
  add_content_frame.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  const tk::Args stacked{"-fill", "x", "-pady", 3};
  btn_add_text = ui::Button(add_content_frame, {.text = labels.add(btn_add_text, "add_text"),
                                                .fg_color = "#F57C00",
                                                .hover_color = "#E65100",
                                                .state = State::disabled,
                                                .command = [this] { add_text_object(); }});
  btn_add_text.pack(stacked);
  btn_add_censure =
      ui::Button(add_content_frame, {.text = labels.add(btn_add_censure, "add_censure"),
                                     .fg_color = "black",
                                     .hover_color = "#333333",
                                     .text_color = "white",
                                     .border_width = 1,
                                     .border_color = "#555555",
                                     .state = State::disabled,
                                     .command = [this] { add_censure_object(); }});
  btn_add_censure.pack(stacked);
  btn_select_mode =
      ui::Button(add_content_frame,
                 {.text = labels.add(btn_select_mode,
                                     [this](const quorel::TextTable& t) {
                                       // The key is picked when the text is asked for:
                                       // "censure_active" while is_text_mode() is true, otherwise
                                       // "censure_select". Registering a fixed key would lose the
                                       // mode at the next label refresh.
                                       return quorel::tr(
                                           t, is_text_mode() ? "censure_active" : "censure_select");
                                     }),
                  .fg_color = "#555555",
                  .hover_color = "#444444",
                  .state = State::disabled,
                  .command = [this] { toggle_text_selection(); }});
  btn_select_mode.pack(stacked);

  // Nested in add_content_frame, so collapsing Add hides the shapes as well.
  // shapes_section_expanded does not change then, and reopening Add shows the shapes section as it
  // was left.
  shapes_section_frame = ui::Frame(add_content_frame, {.fg_color = "#2a2a2a"});
  shapes_section_frame.pack({"-fill", "x", "-pady", 5});
  shapes_section_frame.grid_columnconfigure(0, {"-weight", 1});
  btn_toggle_shapes =
      ui::Button(shapes_section_frame,
                 {.text = labels.add(btn_toggle_shapes,
                                     [this](const quorel::TextTable& t) {
                                       return section_header(t, "shapes", shapes_section_expanded);
                                     }),
                  .font = kSubHeaderFont,
                  .fg_color = "transparent",
                  .hover_color = "#3a3a3a",
                  .text_color = on_dark(),
                  .anchor = "w",
                  .command = [this] { toggle_shapes_section(); }});
  btn_toggle_shapes.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 3});
  shapes_content_frame = ui::Frame(shapes_section_frame, {.fg_color = "transparent"});
  // Gridded once for its place and options, then removed: hidden until expanded.
  shapes_content_frame.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  // grid_remove keeps the row, column, sticky and padding options, and grid_forget would drop
  // them. toggle_shapes_section depends on this, as it calls grid() without options to bring the
  // frame back.
  shapes_content_frame.grid_remove();
  const tk::Args shape_stacked{"-fill", "x", "-pady", 2};
  // One row of the table that drives the loop below: the member that receives the button, the key
  // of its label, and the kind passed to add_shape_object. Label key and kind are separate values:
  // the first row has "rect" for the label and "rectangle" for the kind.
  struct ShapeButton {
    ui::Button* button;
    const char* key;
    const char* kind;
  };
  for (const ShapeButton& s : {ShapeButton{&btn_add_rect, "rect", "rectangle"},
                               ShapeButton{&btn_add_circle, "circle", "circle"},
                               ShapeButton{&btn_add_triangle, "triangle", "triangle"},
                               ShapeButton{&btn_add_line, "line", "line"}}) {
    // The command runs long after the loop, when s would refer into a list that no longer exists.
    // The lambda therefore captures its own copy of the kind.
    const std::string kind = s.kind;
    *s.button =
        ui::Button(shapes_content_frame, {.text = labels.add(*s.button, s.key),
                                          .fg_color = "#1976D2",
                                          .state = State::disabled,
                                          .command = [this, kind] { add_shape_object(kind); }});
    s.button->pack(shape_stacked);
  }
  // Lives in the shapes content frame, so it is hidden together with the shape buttons while that
  // section is collapsed.
  btn_add_image = ui::Button(shapes_content_frame, {.text = labels.add(btn_add_image, "add_image"),
                                                    .fg_color = "#7B1FA2",
                                                    .state = State::disabled,
                                                    .command = [this] { add_image_object(); }});
  btn_add_image.pack(shape_stacked);

  // ---- Properties section
  prop_section_frame = ui::Frame(col, {.fg_color = "#1a1a1a"});
  prop_section_frame.pack(column_entry(5, 5));
  // The same arrangement as the Add section: the header stays in row 0 and the content in row 1
  // comes and goes.
  prop_section_frame.grid_columnconfigure(0, {"-weight", 1});
  prop_header_frame = ui::Frame(prop_section_frame, {.fg_color = "transparent"});
  prop_header_frame.grid({"-row", 0, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  btn_toggle_prop = ui::Button(prop_header_frame,
                               {.text = labels.add(btn_toggle_prop,
                                                   [this](const quorel::TextTable& t) {
                                                     return section_header(t, "properties",
                                                                           prop_section_expanded);
                                                   }),
                                .font = kHeaderFont,
                                .fg_color = "transparent",
                                .hover_color = "#333333",
                                .text_color = on_dark(),
                                .anchor = "w",
                                .command = [this] { toggle_prop_section(); }});
  btn_toggle_prop.pack({"-fill", "x"});
  prop_frame = ui::Frame(prop_section_frame, {.fg_color = "#333333"});
  prop_frame.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 5, "-pady", 5});
  // Matches prop_section_expanded = false above. The grid options set one line earlier are
  // remembered for the first toggle.
  prop_frame.grid_remove();

  btn_color = ui::Button(prop_frame, {.text = labels.add(btn_color, "color"),
                                      .width = 150,
                                      .state = State::disabled,
                                      .command = [this] { change_color(); }});
  btn_color.pack({"-pady", 5});

  // The text controls and the shape controls each get a frame of their own inside prop_frame, so
  // one group can be shown or hidden without touching the other. The colour, delete and layer
  // buttons belong to neither group.
  text_props_frame = ui::Frame(prop_frame, {.fg_color = "transparent"});
  text_props_frame.pack({"-fill", "x", "-pady", 5});
  // The list holds the display names from FONT_CHOICES, so change_font_family receives a display
  // name as its argument.
  combo_font = ui::ComboBox(
      text_props_frame, {.values = font_values,
                         .text = font_values.front(),
                         .state = State::disabled,
                         .command = [this](const std::string& name) { change_font_family(name); }});
  combo_font.pack({"-pady", 5});
  size_row = ui::Frame(text_props_frame, {.fg_color = "transparent"});
  size_row.pack({"-pady", 5});
  btn_size_minus =
      ui::Button(size_row, {.text = "-", .width = 30, .state = State::disabled, .command = [this] {
                              // The floating toolbar passes the same steps, -2 and 2, so change
                              // both places together or the two pairs of buttons will behave
                              // differently.
                              change_font_size(-2);
                            }});
  btn_size_minus.pack({"-side", "left", "-padx", 2});
  // Dashes stand in for a number while there is no size to show.
  lbl_size = ui::Label(size_row, {.text = "--", .text_color = on_dark()});
  lbl_size.pack({"-side", "left", "-padx", 5});
  btn_size_plus =
      ui::Button(size_row, {.text = "+", .width = 30, .state = State::disabled, .command = [this] {
                              change_font_size(2);
                            }});
  btn_size_plus.pack({"-side", "left", "-padx", 2});

  shape_props_frame = ui::Frame(prop_frame, {.fg_color = "transparent"});
  shape_props_frame.pack({"-fill", "x", "-pady", 5});
  lbl_thickness_title =
      ui::Label(shape_props_frame,
                {.text = labels.add(lbl_thickness_title, "thickness"), .text_color = on_dark()});
  lbl_thickness_title.pack();
  thickness_row = ui::Frame(shape_props_frame, {.fg_color = "transparent"});
  thickness_row.pack({"-pady", 5});
  btn_thickness_minus = ui::Button(
      thickness_row, {.text = "-", .width = 30, .state = State::disabled, .command = [this] {
                        // Thickness moves in steps of 1, not 2 as the font size does. The floating
                        // toolbar uses the same step.
                        change_thickness(-1);
                      }});
  btn_thickness_minus.pack({"-side", "left", "-padx", 2});
  lbl_thickness = ui::Label(thickness_row, {.text = "--", .text_color = on_dark()});
  lbl_thickness.pack({"-side", "left", "-padx", 5});
  btn_thickness_plus = ui::Button(
      thickness_row, {.text = "+", .width = 30, .state = State::disabled, .command = [this] {
                        change_thickness(1);
                      }});
  btn_thickness_plus.pack({"-side", "left", "-padx", 2});
  chk_filled = ui::CheckBox(shape_props_frame, {.text = labels.add(chk_filled, "filled"),
                                                .text_color = on_dark(),
                                                .state = State::disabled,
                                                .command = [this] { toggle_filled(); }});
  chk_filled.pack({"-pady", 5});

  btn_delete_obj = ui::Button(prop_frame, {.text = labels.add(btn_delete_obj, "delete"),
                                           .fg_color = "#C62828",
                                           .hover_color = "#B71C1C",
                                           .state = State::disabled,
                                           .command = [this] { delete_selected_object(); }});
  btn_delete_obj.pack({"-pady", 10});
  // Delete and the two layer buttons have no counterpart in the floating toolbar; they exist only
  // in this section.
  layer_row = ui::Frame(prop_frame, {.fg_color = "transparent"});
  layer_row.pack({"-pady", 5});
  btn_bring_front = ui::Button(layer_row, {.text = labels.add(btn_bring_front, "bring_front"),
                                           .width = 100,
                                           .state = State::disabled,
                                           .command = [this] { bring_to_front(); }});
  btn_bring_front.pack({"-side", "left", "-padx", 2});
  btn_send_back = ui::Button(layer_row, {.text = labels.add(btn_send_back, "send_back"),
                                         .width = 100,
                                         .state = State::disabled,
                                         .command = [this] { send_to_back(); }});
  btn_send_back.pack({"-side", "left", "-padx", 2});

  // ---- Page numbering row
  page_num_row = ui::Frame(col, {.fg_color = "transparent"});
  page_num_row.pack(column_entry(10, 10));
  page_num_row.grid_columnconfigure(1, {"-weight", 1});
  lbl_page_numbers = ui::Label(
      page_num_row, {.text = labels.add(lbl_page_numbers, app::LabelTable::keyed(
                                                              "page_numbers", "Numérotation", ":")),
                     .fg_color = "transparent"});
  lbl_page_numbers.grid({"-row", 0, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 5})});
  // These strings come from t, the table read at the start of the setup. Unlike the button texts
  // they are not registered with labels, so a label refresh does not reach them.
  const std::vector<std::string> positions = _page_number_positions(t);
  // The combo box has no command: choosing a position changes nothing by itself, and the work is
  // started by the button below it.
  page_num_combo = ui::ComboBox(
      page_num_row,
      {.values = positions, .text = positions.front(), .width = 120, .state = State::disabled});
  page_num_combo.grid({"-row", 0, "-column", 1, "-sticky", "ew"});
  btn_add_page_numbers =
      ui::Button(page_num_row,
                 {.text = labels.add(btn_add_page_numbers, "add_page_numbers", "Ajouter numéros"),
                  .state = State::disabled,
                  .command = [this] { add_page_numbers(); }});
  // Spans both columns, so the button is as wide as the label and the combo box above it together.
  btn_add_page_numbers.grid(
      {"-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "ew", "-pady", 5});

  // ---- Zoom row
  zoom_row = ui::Frame(col, {.fg_color = "transparent"});
  zoom_row.pack(column_entry(10, 10));
  btn_zoom_out =
      ui::Button(zoom_row, {.text = "-", .width = 40, .state = State::disabled, .command = [this] {
                              // The two zoom buttons use one constant with opposite signs, so a
                              // change to ZOOM_STEP_BUTTON keeps them symmetrical.
                              change_zoom(-quorel::ZOOM_STEP_BUTTON);
                            }});
  btn_zoom_out.pack({"-side", "left", "-padx", 5});
  // The stored zoom shows once a document is drawn.
  lbl_zoom = ui::Label(zoom_row, {.text = "100%"});
  lbl_zoom.pack({"-side", "left", "-padx", 5});
  btn_zoom_in =
      ui::Button(zoom_row, {.text = "+", .width = 40, .state = State::disabled, .command = [this] {
                              change_zoom(quorel::ZOOM_STEP_BUTTON);
                            }});
  btn_zoom_in.pack({"-side", "left", "-padx", 5});

  // ---- Canvas pane
  canvas_frame = ui::Frame(tab, ui::FrameOptions{});
  canvas_frame.grid({"-row", 0, "-column", 1, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  // Only the canvas cell has weights. The scroll bars in column 1 and row 1 keep their thickness
  // and stretch along their length alone.
  canvas_frame.grid_rowconfigure(0, {"-weight", 1});
  canvas_frame.grid_columnconfigure(0, {"-weight", 1});
  // Scrolling runs in two directions. Moving a bar calls on_v_scroll or on_h_scroll, and any
  // change of the canvas view comes back through the view commands below, which bring the bar up
  // to date.
  v_scroll = ui::Scrollbar(
      canvas_frame, {.orientation = ui::Orientation::vertical,
                     .command = [this](const std::vector<std::string>& a) { on_v_scroll(a); }});
  v_scroll.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
  h_scroll = ui::Scrollbar(
      canvas_frame, {.orientation = ui::Orientation::horizontal,
                     .command = [this](const std::vector<std::string>& a) { on_h_scroll(a); }});
  h_scroll.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
  canvas = ui::Canvas(canvas_frame, {.fg_color = quorel::color("bg_dark")});
  // The view reports to its scroll bars, and to the page view, which places the pages that
  // come into view (scroll bars, wheel, resize, zoom).
  _yscroll_command = interp.create_command([this](const std::vector<std::string>& a) {
    // Tk calls the script with two fractions, the start and the end of the visible part. With the
    // second quarter of the scroll region in view they are 0.25 and 0.5. They arrive as strings.
    _on_canvas_view(v_scroll, a);
    return std::string();
  });
  _xscroll_command = interp.create_command([this](const std::vector<std::string>& a) {
    _on_canvas_view(h_scroll, a);
    return std::string();
  });
  // The canvas receives only the names of the two commands, so the command objects are members and
  // outlive this function. Without border and focus ring the whole widget area is left for the
  // pages.
  canvas.configure({"-borderwidth", 0, "-highlightthickness", 0, "-yscrollcommand",
                    _yscroll_command.name(), "-xscrollcommand", _xscroll_command.name()});
  canvas.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  // Needs the canvas to exist, since it draws through canvas.ops(). The hooks are its way back
  // into the editor: it reports what happened, and the editor draws the records and updates the
  // panels. Some hooks use the loading panel, which is created further down, so no document may be
  // laid out before this function is done.
  page_view = std::make_unique<app::PageView>(
      interp, canvas.ops(),
      app::PageView::Hooks{
          .draw_records = [this](int page,
                                 const quorel::PagePos& pos) { _draw_page_records(page, pos); },
          .pages_changed =
              [this](const std::vector<int>& placed, const std::vector<int>& dropped) {
                _on_pages_changed(placed, dropped);
              },
          .show_loading =
              [this](int done, int total) {
                // The first report of a batch, with done at 0, opens the panel. Later ones change
                // only its text, so at 3 of 12 pages the panel stays and the progress text is
                // rewritten.
                if (done == 0) {
                  _show_loading();
                } else {
                  loading_label.set_text(
                      quorel::batch_progress_text(text("loading", "Chargement..."), done, total));
                }
              },
          .hide_loading = [this] { _hide_loading(); },
          .page_failed =
              [this](int page, const std::string& why) {
                // Page numbers are zero-based inside the program and shown from one: page 4 of a
                // 12-page document gives "5/12: " followed by the reason.
                _show_error("err_page_render", "Impossible d'afficher une page.",
                            std::to_string(page + 1) + "/" + std::to_string(state.total_pages) +
                                ": " + why);
              },
          .relaid_out = [this] { update_view(); },
      });

  // Created after the canvas, so both panels lie above it.
  loading_overlay =
      ui::Frame(canvas_frame, {.fg_color = quorel::color("bg_dark"), .corner_radius = 8});
  // Only the label is packed, inside the overlay. The overlay itself is given no place here, so it
  // stays invisible until it is shown. The text starts empty because the hook above fills it.
  loading_label = ui::Label(loading_overlay, {.text = "", .font = ui::Font{"Arial", 14}});
  loading_label.pack({"-padx", 30, "-pady", 20});

  // ---- Floating toolbar (placed by the selection display)
  floating_toolbar = ui::Frame(
      canvas_frame,
      {.fg_color = "#1a1a1a", .corner_radius = 8, .border_width = 1, .border_color = "#00A8E8"});
  // The inner frame carries the padding, 8 pixels at the sides and 6 above and below, which keeps
  // the controls off the border and the rounded corners of the toolbar.
  floating_toolbar_content = ui::Frame(floating_toolbar, {.fg_color = "transparent"});
  floating_toolbar_content.pack({"-padx", 8, "-pady", 6});
  float_text_frame = ui::Frame(floating_toolbar_content, {.fg_color = "transparent"});
  float_text_frame.pack({"-side", "left", "-padx", 3});
  // Each control of this toolbar has a twin in the properties section that calls the same method.
  // Code that enables, disables or fills one of them has to treat its twin the same way.
  float_combo_font = ui::ComboBox(
      float_text_frame, {.values = font_values,
                         .text = font_values.front(),
                         .width = 130,
                         .state = State::disabled,
                         .command = [this](const std::string& name) { change_font_family(name); }});
  float_combo_font.pack({"-side", "left", "-padx", 2});
  float_size_row = ui::Frame(float_text_frame, {.fg_color = "transparent"});
  float_size_row.pack({"-side", "left", "-padx", 2});
  float_btn_size_minus = ui::Button(
      float_size_row, {.text = "-", .width = 28, .state = State::disabled, .command = [this] {
                         change_font_size(-2);
                       }});
  float_btn_size_minus.pack({"-side", "left", "-padx", 1});
  float_lbl_size = ui::Label(float_size_row, {.text = "--", .width = 28, .text_color = on_dark()});
  float_lbl_size.pack({"-side", "left", "-padx", 2});
  float_btn_size_plus = ui::Button(
      float_size_row, {.text = "+", .width = 28, .state = State::disabled, .command = [this] {
                         change_font_size(2);
                       }});
  float_btn_size_plus.pack({"-side", "left", "-padx", 1});

  // Unlike float_text_frame, this frame is not packed here. Its controls exist and can be
  // configured, but they stay invisible until the frame itself is packed.
  float_shape_frame = ui::Frame(floating_toolbar_content, {.fg_color = "transparent"});
  float_thick_row = ui::Frame(float_shape_frame, {.fg_color = "transparent"});
  float_thick_row.pack({"-side", "left", "-padx", 2});
  float_btn_thick_minus = ui::Button(
      float_thick_row, {.text = "-", .width = 28, .state = State::disabled, .command = [this] {
                          change_thickness(-1);
                        }});
  float_btn_thick_minus.pack({"-side", "left", "-padx", 1});
  float_lbl_thick =
      ui::Label(float_thick_row, {.text = "--", .width = 28, .text_color = on_dark()});
  float_lbl_thick.pack({"-side", "left", "-padx", 2});
  float_btn_thick_plus = ui::Button(
      float_thick_row, {.text = "+", .width = 28, .state = State::disabled, .command = [this] {
                          change_thickness(1);
                        }});
  float_btn_thick_plus.pack({"-side", "left", "-padx", 1});
  float_chk_filled =
      ui::CheckBox(float_shape_frame, {.text = labels.add(float_chk_filled, "filled"),
                                       .text_color = on_dark(),
                                       .state = State::disabled,
                                       .command = [this] { toggle_filled(); }});
  float_chk_filled.pack({"-side", "left", "-padx", 2});

  float_btn_color =
      ui::Button(floating_toolbar_content, {.text = labels.add(float_btn_color, "color"),
                                            .width = 90,
                                            .state = State::disabled,
                                            .command = [this] { change_color(); }});
  // Packed while the shape frame is still out of the layout. Pack appends to the end, so a shape
  // frame packed later with -side left lands to the right of this button unless a position is
  // given.
  float_btn_color.pack({"-side", "left", "-padx", 3});

  // After a choice in one of the combo boxes the keys act on the objects again.
  for (ui::ComboBox* combo : {&page_combo, &combo_font, &page_num_combo, &float_combo_font})
    combo->set_focus_after_choice(canvas.path());

  // ---- Canvas bindings
  canvas.bind("<ButtonPress-1>", [this](const tk::Event& e) {
    // A press on the page view takes the keyboard back from a field of the sidebar (the
    // in-place text field keeps it while it is open).
    if (!gestures->editing_text()) canvas.focus();
    // editing_text() is asked before this call, so the focus decision depends on whether the text
    // field was open when the button went down, whatever the press then does to it. gestures must
    // be set before the first press.
    on_mouse_down(e);
    return tk::Flow::proceed;
  });
  // Tk sends this only while button 1 is held, so a drag reaches the editor as one press, any
  // number of moves and one release.
  canvas.bind("<B1-Motion>", [this](const tk::Event& e) {
    on_mouse_drag(e);
    return tk::Flow::proceed;
  });
  canvas.bind("<ButtonRelease-1>", [this](const tk::Event& e) {
    on_mouse_up(e);
    return tk::Flow::proceed;
  });
  // For one widget Tk runs only the most specific matching binding, so the second press of a
  // double click comes here and not to on_mouse_down. The order is press, release, double click,
  // release: on_mouse_up runs twice but on_mouse_down once.
  canvas.bind("<Double-Button-1>", [this](const tk::Event& e) {
    on_double_click(e);
    return tk::Flow::proceed;
  });
  for (ui::Widget* w :
       {static_cast<ui::Widget*>(&canvas), static_cast<ui::Widget*>(&canvas_frame)}) {
    // The Control bindings are more specific than the plain wheel bindings below, so Tk runs them
    // alone and a turn with Control held does not scroll as well. The surrounding frame gets the
    // zoom bindings but not the scroll bindings.
    w->bind("<Control-MouseWheel>", [this](const tk::Event& e) { return on_zoom_wheel(e); });
    w->bind("<Control-Button-4>", [this](const tk::Event& e) { return zoom_in(e); });
    w->bind("<Control-Button-5>", [this](const tk::Event& e) { return zoom_out(e); });
  }
  // The wheel scrolls the pages (sideways with Shift); with Control it zooms (above). X11
  // reports the wheel as buttons 4 and 5, the other systems as a delta.
  constexpr int kWheelUnits = 2;
  // Only the sign of the delta counts, not its size: 120 and 240 both give -2 units, and -120
  // gives 2. Negative units move the view towards the top.
  canvas.bind("<MouseWheel>", [this](const tk::Event& e) {
    return on_scroll_wheel(e.delta > 0 ? -kWheelUnits : kWheelUnits, false);
  });
  // The second argument selects the sideways direction; the sign rule is the same, so a positive
  // delta moves the view to the left.
  canvas.bind("<Shift-MouseWheel>", [this](const tk::Event& e) {
    return on_scroll_wheel(e.delta > 0 ? -kWheelUnits : kWheelUnits, true);
  });
  // Button 4 is the wheel turned up and gives the same -2 units as a positive delta, so a wheel
  // step scrolls equally far on all systems.
  canvas.bind("<Button-4>",
              [this](const tk::Event&) { return on_scroll_wheel(-kWheelUnits, false); });
  canvas.bind("<Button-5>",
              [this](const tk::Event&) { return on_scroll_wheel(kWheelUnits, false); });
  canvas.bind("<Shift-Button-4>",
              [this](const tk::Event&) { return on_scroll_wheel(-kWheelUnits, true); });
  canvas.bind("<Shift-Button-5>",
              [this](const tk::Event&) { return on_scroll_wheel(kWheelUnits, true); });
  // Bound on the root window, because a binding on a toplevel also receives the keys of the
  // widgets inside it. The page keys therefore do not depend on the canvas having the focus. One
  // handler serves all four and tells them apart by the keysym.
  for (const char* key : {"<Prior>", "<Next>", "<Home>", "<End>"})
    root.bind(key, [this](const tk::Event& e) { return on_page_key(e.keysym); });
}

// ---- Section toggles: the content leaves the layout (its widgets and states stay) and comes
// back in the same place with the same options.

void PDFEditorV10::toggle_add_section() {
  // The flag is flipped first, and both the layout and the header text follow from its new value.
  // The section starts expanded, so the first click sets the flag to false, removes the content
  // and shows "▶ ".
  add_section_expanded = !add_section_expanded;
  if (add_section_expanded) {
    add_content_frame.grid();
  } else {
    add_content_frame.grid_remove();
  }
  // Sets the text on the button directly. The callback registered for this button reads the same
  // flag, so a later label refresh agrees with it.
  btn_toggle_add.set_text(_section_header_text("add_section", add_section_expanded));
}

// Starts from the collapsed state: the first click sets the flag to true, grid() puts the frame
// back into row 1 with its remembered options, and the header changes to "▼ ".
void PDFEditorV10::toggle_shapes_section() {
  shapes_section_expanded = !shapes_section_expanded;
  if (shapes_section_expanded) {
    shapes_content_frame.grid();
  } else {
    shapes_content_frame.grid_remove();
  }
  btn_toggle_shapes.set_text(_section_header_text("shapes", shapes_section_expanded));
}

// Works on the sidebar content only. The floating toolbar is a child of canvas_frame and not of
// prop_frame, so collapsing the properties does not hide it.
void PDFEditorV10::toggle_prop_section() {
  prop_section_expanded = !prop_section_expanded;
  if (prop_section_expanded) {
    prop_frame.grid();
  } else {
    prop_frame.grid_remove();
  }
  btn_toggle_prop.set_text(_section_header_text("properties", prop_section_expanded));
}
