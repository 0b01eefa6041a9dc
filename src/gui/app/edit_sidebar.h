#pragma once
// EditSidebar: the edit tab's sidebar: the document buttons, the target page chooser, the
// Add section with its Shapes sub-section, the Properties section, the page-numbering row and
// the zoom row, the floating toolbar, their commands (the editor's operations) and the
// sections' open or closed state. The selection display tells it what to enable and show
// (`update_state`, `show_floating_toolbar`).
//
// The widgets and the section flags are its own: the editor reaches them through the
// operations below, the tests through the accessors named after the widgets. The sidebar
// reads the document from the session and reaches the editor through its hooks.
//
// Contract: owned by the editor, on the UI thread; built once, in `build`. The session and
// the interpreter outlive it.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/document_session.h"
#include "gui/app/label_table.h"
#include "gui/app/outline_panel.h"
#include "gui/ui/button.h"
#include "gui/ui/checkbox.h"
#include "gui/ui/combobox.h"
#include "gui/ui/entry.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "gui/ui/menu.h"
#include "gui/ui/scrollable_frame.h"
#include "model/annotations.h"
#include "model/geometry.h"
#include "model/numbering.h"
#include "model/translations.h"

namespace app {

// The display names of the font choices, in their order (the font combo boxes' entries).
std::vector<std::string> font_display_names();

class EditSidebar {
 public:
  // The commands of the buttons that take no argument, each one of the editor's operations.
  enum class Command {
    open,
    save,
    save_as,
    go_to_target_page,  // a page picked in the page chooser
    search,
    add_text,
    add_censure,
    toggle_censor_mode,
    add_image,
    change_color,
    font_smaller,
    font_larger,
    thinner,
    thicker,
    toggle_filled,
    delete_object,
    bring_to_front,
    send_to_back,
    add_page_numbers,
    zoom_out,
    zoom_in,
    fit_width,
    fit_page,
  };

  struct Hooks {
    std::function<quorel::TextTable()> table;
    std::function<void(Command)> command;
    // A recent file picked in the Open button's menu.
    std::function<void(const std::string& path)> open_recent;
    // A shape button: "rectangle", "circle", "triangle" or "line".
    std::function<void(const std::string& kind)> add_shape;
    // A font picked in either font chooser (a display name).
    std::function<void(const std::string& name)> change_font_family;
    // Whether censoring by text selection is on (the mode button's label).
    std::function<bool()> censor_mode_on;
    std::function<void(int page)> bring_page_into_view;
    // An outline entry's destination: `y` points below the top of `page`.
    std::function<void(int page, double y)> scroll_to_destination;
    std::function<void(const std::string& title, const std::string& text)> show_info;
  };

  EditSidebar(tk::Interp& interp, const DocumentSession& session, Hooks hooks)
      : interp_(interp), session_(session), hooks_(std::move(hooks)) {}
  EditSidebar(const EditSidebar&) = delete;
  EditSidebar& operator=(const EditSidebar&) = delete;

  // Builds the sidebar in column 0 of `tab`, each translated widget registered with `labels`.
  void build(ui::Frame& tab, LabelTable& labels);
  // After a choice in one of its combo boxes the keyboard goes to the widget at `path`.
  void return_focus_to(const std::string& path);

  // The sections: the content leaves the layout (its widgets and states stay) and comes back
  // in the same place with the same options; the header shows ▼ or ▶.
  void toggle_add_section();
  void toggle_shapes_section();
  void toggle_prop_section();
  bool add_section_expanded() const { return add_section_expanded_; }
  bool shapes_section_expanded() const { return shapes_section_expanded_; }
  bool prop_section_expanded() const { return prop_section_expanded_; }

  // The texts of the choosers, which stand for their variables.
  std::string target_page_text() const { return page_combo_.get(); }
  std::string font_text() const { return combo_font_.get(); }
  std::string page_number_position_text() const { return page_num_combo_.get(); }

  // The page chooser offers pages 1 to `total` and shows 1.
  void set_pages(int total);
  // Enter in the page chooser: a page number of the document becomes the target page (as a
  // choice from the list does) and is brought into view; anything else says which numbers
  // exist and leaves the target page and the view as they were.
  void go_to_typed_page(const std::string& typed);
  // Ctrl+G: the keyboard goes to the page chooser, its text selected (nothing without a
  // document).
  void focus_page_chooser();
  // The recent files menu filled afresh from the preferences (a missing file greyed; a click
  // on an entry is the editor's `open_recent_file`), then shown under the Open button.
  void fill_recent_menu();
  void show_recent_menu();
  // The censor button's colour and label for the mode, in table `t`.
  void show_censor_mode(bool on, const quorel::TextTable& t);
  // The position and format choosers take their entries in table `t` and show the labels of
  // the position and format they showed before.
  void reset_page_number_positions(const quorel::TextTable& t);
  // The numbering the row asks for, read through table `t`. Throws std::invalid_argument
  // when the page fields or the first number are not whole numbers from 1 (0 for the first
  // number), or the range is reversed. An empty "to" field means the last page.
  quorel::NumberingOptions page_numbering_options(const quorel::TextTable& t) const;
  // The page-number position chooser's entries in table `t`, bottom left first.
  static std::vector<std::string> page_number_positions(const quorel::TextTable& t);
  // Enables the controls by document and selection, shows the properties of `single` (the
  // one selected record, or null) and writes the zoom label.
  void update_state(bool document_open, size_t selected, const quorel::Annotation* single,
                    double zoom);

  // The floating toolbar, in the canvas pane `pane`: built hidden, its labels registered.
  void build_floating_toolbar(ui::Frame& pane, LabelTable& labels);
  void hide_floating_toolbar();
  // Fills the toolbar for `record`, whose box on the canvas is `box`, and places it above the
  // box inside the visible canvas (scrolled by `scroll`, `canvas_width` × `canvas_height`), or
  // below it when above has no room or covers one of `others` (the other objects' boxes). While
  // the same object stays selected with its corner where it was (a change of size, of font),
  // the toolbar stays where it stood, so that repeated clicks on its buttons hit.
  void show_floating_toolbar(const quorel::Annotation& record, const quorel::Rect& box,
                             quorel::Point scroll, int canvas_width, int canvas_height,
                             const std::vector<quorel::Rect>& others = {});
  std::string float_font_text() const { return float_combo_font_.get(); }

  // The widgets, by their names.
  ui::Frame& floating_toolbar() { return floating_toolbar_; }
  ui::Frame& floating_toolbar_content() { return floating_toolbar_content_; }
  ui::Frame& float_text_frame() { return float_text_frame_; }
  ui::Frame& float_size_row() { return float_size_row_; }
  ui::Frame& float_shape_frame() { return float_shape_frame_; }
  ui::Frame& float_thick_row() { return float_thick_row_; }
  ui::ComboBox& float_combo_font() { return float_combo_font_; }
  ui::Button& float_btn_size_minus() { return float_btn_size_minus_; }
  ui::Button& float_btn_size_plus() { return float_btn_size_plus_; }
  ui::Button& float_btn_thick_minus() { return float_btn_thick_minus_; }
  ui::Button& float_btn_thick_plus() { return float_btn_thick_plus_; }
  ui::Button& float_btn_color() { return float_btn_color_; }
  ui::Label& float_lbl_size() { return float_lbl_size_; }
  ui::Label& float_lbl_thick() { return float_lbl_thick_; }
  ui::CheckBox& float_chk_filled() { return float_chk_filled_; }
  ui::Frame& sidebar() { return sidebar_; }
  ui::ScrollableFrame& sidebar_scroll() { return sidebar_scroll_; }
  ui::Button& btn_open() { return btn_open_; }
  // "▾" beside the Open button: the recent files in a small menu (`show_recent_menu`).
  ui::Button& btn_recent() { return btn_recent_; }
  ui::Menu& recent_menu() { return recent_menu_; }
  ui::Button& btn_save() { return btn_save_; }
  ui::Button& btn_save_as() { return btn_save_as_; }
  ui::Frame& target_page_row() { return target_page_row_; }
  ui::Label& lbl_target_page() { return lbl_target_page_; }
  ui::ComboBox& page_combo() { return page_combo_; }
  ui::Button& btn_search() { return btn_search_; }
  // The "Signets" section with the open document's outline.
  OutlinePanel& outline() { return outline_; }
  ui::Frame& add_section_frame() { return add_section_frame_; }
  ui::Frame& add_header_frame() { return add_header_frame_; }
  ui::Frame& add_content_frame() { return add_content_frame_; }
  ui::Frame& shapes_section_frame() { return shapes_section_frame_; }
  ui::Frame& shapes_content_frame() { return shapes_content_frame_; }
  ui::Button& btn_toggle_add() { return btn_toggle_add_; }
  ui::Button& btn_add_text() { return btn_add_text_; }
  ui::Button& btn_add_censure() { return btn_add_censure_; }
  ui::Button& btn_select_mode() { return btn_select_mode_; }
  ui::Button& btn_toggle_shapes() { return btn_toggle_shapes_; }
  ui::Button& btn_add_rect() { return btn_add_rect_; }
  ui::Button& btn_add_circle() { return btn_add_circle_; }
  ui::Button& btn_add_triangle() { return btn_add_triangle_; }
  ui::Button& btn_add_line() { return btn_add_line_; }
  ui::Button& btn_add_image() { return btn_add_image_; }
  ui::Frame& prop_section_frame() { return prop_section_frame_; }
  ui::Frame& prop_header_frame() { return prop_header_frame_; }
  ui::Frame& prop_frame() { return prop_frame_; }
  ui::Frame& text_props_frame() { return text_props_frame_; }
  ui::Frame& size_row() { return size_row_; }
  ui::Frame& shape_props_frame() { return shape_props_frame_; }
  ui::Frame& thickness_row() { return thickness_row_; }
  ui::Frame& layer_row() { return layer_row_; }
  ui::Button& btn_toggle_prop() { return btn_toggle_prop_; }
  ui::Button& btn_color() { return btn_color_; }
  ui::ComboBox& combo_font() { return combo_font_; }
  ui::Button& btn_size_minus() { return btn_size_minus_; }
  ui::Button& btn_size_plus() { return btn_size_plus_; }
  ui::Button& btn_thickness_minus() { return btn_thickness_minus_; }
  ui::Button& btn_thickness_plus() { return btn_thickness_plus_; }
  ui::Label& lbl_size() { return lbl_size_; }
  ui::Label& lbl_thickness_title() { return lbl_thickness_title_; }
  ui::Label& lbl_thickness() { return lbl_thickness_; }
  ui::CheckBox& chk_filled() { return chk_filled_; }
  ui::Button& btn_delete_obj() { return btn_delete_obj_; }
  ui::Button& btn_bring_front() { return btn_bring_front_; }
  ui::Button& btn_send_back() { return btn_send_back_; }
  ui::Frame& page_num_row() { return page_num_row_; }
  ui::Label& lbl_page_numbers() { return lbl_page_numbers_; }
  ui::ComboBox& page_num_combo() { return page_num_combo_; }
  ui::ComboBox& page_num_format_combo() { return page_num_format_combo_; }
  ui::Entry& page_num_from() { return page_num_from_; }
  ui::Entry& page_num_to() { return page_num_to_; }
  ui::Entry& page_num_first() { return page_num_first_; }
  ui::Button& btn_add_page_numbers() { return btn_add_page_numbers_; }
  ui::Frame& zoom_row() { return zoom_row_; }
  ui::Button& btn_zoom_out() { return btn_zoom_out_; }
  ui::Button& btn_zoom_in() { return btn_zoom_in_; }
  ui::Label& lbl_zoom() { return lbl_zoom_; }
  ui::Button& btn_fit_width() { return btn_fit_width_; }
  ui::Button& btn_fit_page() { return btn_fit_page_; }

 private:
  std::string section_header_text(const std::string& key, bool expanded) const;

  tk::Interp& interp_;
  const DocumentSession& session_;
  Hooks hooks_;
  ui::Frame sidebar_;
  ui::ScrollableFrame sidebar_scroll_;
  ui::Frame open_row_;
  ui::Button btn_open_;
  ui::Button btn_recent_;
  ui::Menu recent_menu_;
  ui::Button btn_save_;
  ui::Button btn_save_as_;
  ui::Frame target_page_row_;
  ui::Label lbl_target_page_;
  ui::ComboBox page_combo_;
  ui::Button btn_search_;
  OutlinePanel outline_;
  ui::Frame add_section_frame_;
  ui::Frame add_header_frame_;
  ui::Frame add_content_frame_;
  ui::Frame shapes_section_frame_;
  ui::Frame shapes_content_frame_;
  ui::Button btn_toggle_add_;
  ui::Button btn_add_text_;
  ui::Button btn_add_censure_;
  ui::Button btn_select_mode_;
  ui::Button btn_toggle_shapes_;
  ui::Button btn_add_rect_;
  ui::Button btn_add_circle_;
  ui::Button btn_add_triangle_;
  ui::Button btn_add_line_;
  ui::Button btn_add_image_;
  ui::Frame prop_section_frame_;
  ui::Frame prop_header_frame_;
  ui::Frame prop_frame_;
  ui::Frame text_props_frame_;
  ui::Frame size_row_;
  ui::Frame shape_props_frame_;
  ui::Frame thickness_row_;
  ui::Frame layer_row_;
  ui::Button btn_toggle_prop_;
  ui::Button btn_color_;
  ui::ComboBox combo_font_;
  ui::Button btn_size_minus_;
  ui::Button btn_size_plus_;
  ui::Button btn_thickness_minus_;
  ui::Button btn_thickness_plus_;
  ui::Label lbl_size_;
  ui::Label lbl_thickness_title_;
  ui::Label lbl_thickness_;
  ui::CheckBox chk_filled_;
  ui::Button btn_delete_obj_;
  ui::Button btn_bring_front_;
  ui::Button btn_send_back_;
  ui::Frame page_num_row_;
  ui::Label lbl_page_numbers_;
  ui::ComboBox page_num_combo_;
  ui::Label lbl_page_num_position_;
  ui::Label lbl_page_num_format_;
  ui::ComboBox page_num_format_combo_;
  ui::Frame page_num_range_row_;
  ui::Label lbl_page_num_from_;
  ui::Entry page_num_from_;
  ui::Label lbl_page_num_to_;
  ui::Entry page_num_to_;
  ui::Label lbl_page_num_first_;
  ui::Entry page_num_first_;
  quorel::TextTable page_num_table_;  // the table whose labels the choosers show
  ui::Button btn_add_page_numbers_;
  ui::Frame zoom_row_;
  ui::Button btn_zoom_out_;
  ui::Button btn_zoom_in_;
  ui::Label lbl_zoom_;
  ui::Frame zoom_fit_row_;
  ui::Button btn_fit_width_;
  ui::Button btn_fit_page_;
  ui::Frame floating_toolbar_;
  ui::Frame floating_toolbar_content_;
  ui::Frame float_text_frame_;
  ui::Frame float_size_row_;
  ui::Frame float_shape_frame_;
  ui::Frame float_thick_row_;
  ui::ComboBox float_combo_font_;
  ui::Button float_btn_size_minus_;
  ui::Button float_btn_size_plus_;
  ui::Button float_btn_thick_minus_;
  ui::Button float_btn_thick_plus_;
  ui::Button float_btn_color_;
  ui::Label float_lbl_size_;
  ui::Label float_lbl_thick_;
  ui::CheckBox float_chk_filled_;
  // Where the toolbar last stood (canvas pixels), for which object, whose box then had this
  // top-left corner.
  struct ToolbarSpot {
    std::string id;
    quorel::Point corner;
    quorel::Point at;
  };
  std::optional<ToolbarSpot> toolbar_spot_;
  bool add_section_expanded_ = true;
  bool shapes_section_expanded_ = false;
  bool prop_section_expanded_ = false;
  std::vector<std::string> font_values_;
  std::string accepted_page_ = "1";  // the chooser's last page chosen or confirmed
};

}  // namespace app
