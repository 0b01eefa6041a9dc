#pragma once
// PDFEditorV10: the main window and the application object. It owns the editor's whole state,
// the Modify tab controller and every widget of the window.
//
// The class is spread over one .cpp file per area, all members of this one class:
//   shell.cpp       start-up, title, error dialog, start folder, close sequence
//   stubs.cpp       no-op stand-ins for members whose area is not written yet; an area's
//                   author deletes its stand-ins when defining the members in its own file
//   page_view.cpp, drawing.cpp, edit_tab.cpp, selection.cpp, pointer.cpp, commands.cpp,
//   censor.cpp, numbering.cpp, saving.cpp, settings.cpp, handover.cpp   (the editor's areas)
//
// Contract: constructed on the UI thread with a live interpreter and a dialogs provider, both
// outliving it. The constructor builds the whole window (the splash panel shows meanwhile);
// `run()` then handles events until the window is closed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/annotations.h"
#include "core/config.h"
#include "core/translations.h"
#include "core/utils.h"
#include "pdf/document.h"
#include "platform/dialogs.h"
#include "tk/interp.h"
#include "tk/photo.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/entry.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/scrollable_frame.h"
#include "ui/scrollbar.h"
#include "ui/tabview.h"
#include "ui/window.h"

class ModifyTab;  // the Modify tab's controller (merge.h)

// State of a move between press and release.
struct DragData {
  std::optional<int> item;  // canvas item hit by the press
  double x = 0;             // pointer at the press, canvas pixels
  double y = 0;
  std::optional<std::string> annot_id;
  bool has_moved = false;
  std::map<std::string, quorel::Point> start_positions;  // id → record position at the press
};

// State of a resize between press and release.
struct ResizeData {
  bool active = false;
  std::optional<std::string> handle;  // "nw", "n", ... "w"
  std::optional<std::string> annot_id;
  double start_x = 0;
  double start_y = 0;
  double orig_x = 0, orig_y = 0, orig_w = 0, orig_h = 0;
};

// State of a rotation between press and release.
struct RotationData {
  bool active = false;
  std::optional<std::string> annot_id;
  double start_angle = 0;
  double start_rotation = 0;
};

// The editor's state, set up by `_init_editor_state` when the edit tab is built.
struct EditorState {
  std::optional<pdf::Document> doc;
  int total_pages = 0;
  int current_page = 0;
  double zoom_level = 1.0;
  std::vector<std::shared_ptr<tk::Photo>> tk_images;  // one slot per page, while shown
  std::map<int, quorel::PagePos> page_positions;
  quorel::AnnotationList annotations;  // in layer order
  std::vector<std::string> selected_annot_ids;
  std::optional<std::string> current_file_path;
  bool _document_modified = false;
  quorel::AnnotationList clipboard_annotations;
  DragData drag_data;
  ResizeData resize_data;
  RotationData rotation_data;
  bool is_text_mode = false;
  std::vector<int> selected_word_items;
  std::map<int, std::string> word_rect_to_text;
  std::map<int, int> word_rect_to_page;
  std::vector<quorel::AnnotationList> undo_stack;
  std::vector<quorel::AnnotationList> redo_stack;
  int max_undo = 50;
  std::map<int, std::shared_ptr<tk::Photo>> _page_cache;
  std::optional<tk::TimerId> _render_batch_job;
  std::vector<std::shared_ptr<tk::Photo>> _annot_images;  // pictures of the last drawing
};

class PDFEditorV10 {
 public:
  PDFEditorV10(tk::Interp& interp, platform::Dialogs& dialogs);
  ~PDFEditorV10();
  PDFEditorV10(const PDFEditorV10&) = delete;
  PDFEditorV10& operator=(const PDFEditorV10&) = delete;

  // Handles events until the main window is destroyed.
  void run();
  // Whether the close sequence has destroyed the window.
  bool closed() const { return closed_; }

  // --- Shell (shell.cpp) ---------------------------------------------------------------------
  tk::Interp& interp;
  platform::Dialogs& dialogs;

  std::string lang;   // current language code
  std::string theme;  // the `theme` preference as read at start
  // The text table of `lang` at the moment of the call.
  std::function<quorel::TextTable()> get_t;
  // A lookup in the current table, with a fallback for a key it lacks.
  std::string text(const std::string& key, const std::string& fallback) const;
  // A strict lookup (a key both built-in tables hold).
  std::string text(const std::string& key) const;

  std::string get_initial_dir() const;
  // Error dialog titled with the `error` text; the message is the key's text, then a line
  // break and `details` when they are not empty.
  void _show_error(const std::string& msg_key, const std::string& fallback,
                   const std::string& details = "");
  void _set_document_modified(bool modified);
  void _update_title();
  // The window manager's close request: the unsaved-changes prompt, then `_do_close`.
  void _on_close();
  // Stores the closing preferences and destroys the window.
  void _do_close();
  // The editor state with its initial values; `zoom_level` and `max_undo` come from `prefs`
  // (fallbacks when absent). The first thing `setup_edit_tab` does.
  void _init_editor_state(const quorel::Preferences* prefs);

  ui::Window root;
  ui::Frame _splash_frame;
  ui::Label _splash_label;
  ui::Frame top_bar;
  ui::Button btn_settings;
  struct TabNames {
    std::string merge;
    std::string edit;
  } tab_names;
  ui::TabView tabview;
  ui::Frame* tab_merge = nullptr;  // owned by tabview
  ui::Frame* tab_edit = nullptr;
  std::shared_ptr<ModifyTab> merge_tab;

  EditorState state;

  // --- Members of other areas that the shell calls (stand-ins in stubs.cpp) ------------------
  void build_modify_tab();                                // merge.cpp: merge_tab on tab_merge
  void setup_edit_tab(const quorel::Preferences* prefs);  // edit_tab.cpp
  void install_shortcuts();                               // keybindings.cpp: apply_keybindings
  void open_settings();                                   // settings.cpp
  void _on_tab_changed(const std::string& selected_tab);  // handover.cpp
  // Saves the document (asking for a destination with `force_save_as` or without a path);
  // true when it was written. saving.cpp.
  bool save_pdf_edit(bool force_save_as);

  // --- Edit tab widgets (edit_tab.cpp builds them) -------------------------------------------
  ui::Frame sidebar;
  ui::ScrollableFrame sidebar_scroll;
  ui::Button btn_open, btn_save, btn_save_as;
  ui::Label lbl_target_page;
  ui::ComboBox page_combo;
  ui::Frame add_section_frame, add_content_frame, shapes_section_frame, shapes_content_frame;
  ui::Button btn_toggle_add, btn_add_text, btn_add_censure, btn_select_mode;
  ui::Button btn_toggle_shapes, btn_add_rect, btn_add_circle, btn_add_triangle, btn_add_line,
      btn_add_image;
  ui::Frame prop_section_frame, prop_frame, text_props_frame, shape_props_frame;
  ui::Button btn_toggle_prop, btn_color;
  ui::ComboBox combo_font;
  ui::Button btn_size_minus, btn_size_plus, btn_thickness_minus, btn_thickness_plus;
  ui::Label lbl_size, lbl_thickness_title, lbl_thickness;
  ui::CheckBox chk_filled;
  ui::Button btn_delete_obj, btn_bring_front, btn_send_back;
  ui::Label lbl_page_numbers;
  ui::ComboBox page_num_combo;
  ui::Button btn_add_page_numbers;
  ui::Button btn_zoom_out, btn_zoom_in;
  ui::Label lbl_zoom;
  bool add_section_expanded = true;
  bool shapes_section_expanded = false;
  bool prop_section_expanded = false;
  std::vector<std::string> font_values;
  // Canvas pane (the page view).
  ui::Frame canvas_frame;
  ui::Canvas canvas;
  ui::Scrollbar v_scroll, h_scroll;
  ui::Frame loading_overlay;
  ui::Label loading_label;
  // Floating toolbar.
  ui::Frame floating_toolbar, floating_toolbar_content, float_text_frame, float_shape_frame;
  ui::ComboBox float_combo_font;
  ui::Button float_btn_size_minus, float_btn_size_plus, float_btn_thick_minus, float_btn_thick_plus,
      float_btn_color;
  ui::Label float_lbl_size, float_lbl_thick;
  ui::CheckBox float_chk_filled;
  // Row frames and the in-place text field are added by their areas.

  // --- Settings dialog (settings.cpp) --------------------------------------------------------
  ui::Toplevel _settings_win;
  ui::ComboBox _settings_lang_combo;

 private:
  bool closing_ = false;  // the close prompt is up
  bool closed_ = false;
};
