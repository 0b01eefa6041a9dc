#pragma once
// PDFEditorV10: the main window and the application object. It owns the document session, the
// editor's view state, the Modify tab controller and the components of the edit tab, each a
// class with its own state:
//   app::DocumentSession (document_session.h)     the document, its file and its save
//   quorel::EditingModel (model/editing_model.h)  the records, selection, clipboard and history
//   app::PageView (page_view.h)                   the pages on the canvas
//   app::EditSidebar (edit_sidebar.h)             the sidebar's widgets, commands and sections
//   app::PointerGestures (pointer_gestures.h)     the press, drag and release, the text field
//   app::CensorMode (censor_mode.h)               censoring by text selection
//   app::SettingsDialog (settings_dialog.h)       the settings window while it is open
// The operations and fields by which the rest of the program knows these parts stay members
// here and forward to them.
//
// The class is spread over one .cpp file per area:
//   shell.cpp       start-up, title, error dialog, start folder, close sequence
//   open_document.cpp  the open document, the page view's operations, scrolling
//   zoom.cpp        the zoom: steps, 100 %, fitting the view, the point kept under the pointer
//   drawing.cpp     the records drawn on the canvas
//   edit_tab.cpp    the edit tab's canvas pane, floating toolbar and bindings
//   selection.cpp, pointer_commands.cpp, commands.cpp, censor_commands.cpp, numbering.cpp,
//   saving.cpp, settings.cpp, handover.cpp, recovery.cpp   (the other areas of the editor)
// Below, the public members come in one block per area, in that order, then the private ones.
//
// Contract: constructed on the UI thread with a live interpreter and a dialogs provider, both
// outliving it. The constructor builds the whole window (the splash panel shows meanwhile);
// `run()` then handles events until the window is closed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/censor_mode.h"
#include "gui/app/document_session.h"
#include "gui/app/edit_sidebar.h"
#include "gui/app/label_table.h"
#include "gui/app/page_view.h"
#include "gui/app/picture_cache.h"
#include "gui/app/pointer_gestures.h"
#include "gui/app/resource_keeper.h"
#include "gui/app/search.h"
#include "gui/app/settings_dialog.h"
#include "gui/app/start_screen.h"
#include "gui/app/word_cache.h"
#include "gui/tk/interp.h"
#include "gui/tk/photo.h"
#include "gui/ui/button.h"
#include "gui/ui/canvas.h"
#include "gui/ui/checkbox.h"
#include "gui/ui/combobox.h"
#include "gui/ui/entry.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "gui/ui/scrollable_frame.h"
#include "gui/ui/scrollbar.h"
#include "gui/ui/tabview.h"
#include "gui/ui/text_view.h"
#include "gui/ui/window.h"
#include "model/annotation_store.h"
#include "model/annotations.h"
#include "model/canvas_geometry.h"
#include "model/config.h"
#include "model/editing_model.h"
#include "model/page_layout.h"
#include "model/recovery.h"
#include "model/translations.h"
#include "model/utils.h"
#include "pdf/document.h"
#include "platform/dialogs.h"
#include "platform/file_replace.h"

class ModifyTab;  // the Modify tab's controller (merge.h)

// The page position records of one rebuild, one per page in page order; a batch chain keeps
// the table of the rebuild that started it.
using LayoutData = std::vector<quorel::PagePos>;

// The editor's view state and caches, set up by `_init_editor_state` when the edit tab is built.
struct EditorState {
  // Page view (open_document.cpp; the pages themselves are `PDFEditorV10::page_view`'s, the
  // document `PDFEditorV10::session`'s).
  int current_page = 0;
  double zoom_level = 1.0;  // what the zoom label shows and the preferences keep
  // The page view's canvas pixels per page point: the zoom at the interface's scale, so that
  // pages are drawn in the screen's pixels (sharp at 150 %) and keep their size beside the
  // rest of the window. Every mapping between page points and the canvas takes this one.
  double view_zoom() const { return zoom_level * ui::scale(); }
  // Fonts and colours of the drawing kept allocated from one rebuild to the next.
  app::ResourceKeeper _tk_resources;

  // Drawing the records (drawing.cpp).
  std::vector<std::shared_ptr<tk::Photo>> _annot_images;  // pictures of the last drawing
  app::PictureCache _picture_cache;
  std::map<std::string, std::pair<int, int>> _font_metrics;  // font → ascent, descent
  std::map<std::string, std::string> _standard_families;     // font key → screen family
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
  // The records now are those of the file as it stands: not modified.
  void _mark_saved_state();
  // The window manager's close request: the unsaved-changes prompt, then `_do_close`.
  void _on_close();
  // Stores the closing preferences, removes the recovery copy (the work was saved or
  // discarded) and destroys the window.
  void _do_close();

  ui::Window root;
  ui::Frame _splash_frame;
  ui::Frame top_bar;
  ui::Button btn_settings;
  struct TabNames {
    std::string merge;
    std::string edit;
  } tab_names;
  ui::TabView tabview;
  ui::Frame* tab_merge = nullptr;  // owned by tabview
  ui::Frame* tab_edit = nullptr;

  // The document, its file, its save and its records (app::DocumentSession).
  app::DocumentSession session;
  EditorState state;

  // --- The editing model (model/editing_model.h) ---------------------------------------------
  // The records, the selection, the object clipboard and the undo history, the session's;
  // every command changes the records through its `edit`. The readers below carry the names
  // the rest of the editor knows them by.
  quorel::EditingModel& editing = session.editing;
  // In layer order, with its indexes by page (the rebuilds) and by id (the gestures).
  const quorel::AnnotationStore& annotations() const { return editing.annotations(); }
  const std::vector<std::string>& selected_annot_ids() const { return editing.selection(); }
  const quorel::AnnotationList& clipboard_annotations() const { return editing.clipboard(); }
  const quorel::EditingModel::History& undo_stack() const { return editing.undo_stack(); }
  const quorel::EditingModel::History& redo_stack() const { return editing.redo_stack(); }
  int max_undo() const { return editing.max_undo(); }
  bool _document_modified() const { return editing.modified(); }

  // --- Modify tab (merge.cpp) ---------------------------------------------------------------
  void build_modify_tab();  // merge_tab on tab_merge
  std::shared_ptr<ModifyTab> merge_tab;
  // True when the Modify tab holds work of the user's that no file keeps: files collected or
  // pages struck since the last merge, other than the editor's own copy untouched and other
  // than the list the editor's document was made from and saved.
  bool _modify_has_unsaved_work() const;

  // --- Recovery copy and the system's end request (recovery.cpp) -----------------------------
  // The unsaved work (the records of the editor's file, the Modify tab's list) is copied to
  // the user's data folder `autosave_delay_ms` after the last change; the copy goes once the
  // work is saved or discarded.
  static constexpr int AUTOSAVE_DELAY_MS = 3000;
  int autosave_delay_ms = AUTOSAVE_DELAY_MS;
  // A change of the records or of the Modify tab's list: the copy is due after the delay.
  void _work_changed();
  // Writes the copy of the work as it stands now, or removes it when nothing is unsaved.
  // Never throws: a copy that cannot be written is tried again at the next change.
  void _autosave_now();
  // At start: a copy left by a run that did not close offers its work back when the files
  // it was made on are unchanged (yes: restored, no: removed, cancel: asked again next time);
  // a copy on changed files, or unreadable, is removed without a word.
  void offer_recovery();
  // SIGTERM or SIGHUP (logout, shutdown): the copy and the preferences are written on the
  // event loop, then the window goes, without a question.
  void _on_terminate();

  // --- Keyboard shortcuts (keybindings.cpp) -------------------------------------------------
  void install_shortcuts();  // apply_keybindings
  // The application-wide bindings (Ctrl+Z, Ctrl+Y on "all") by sequence; the main window's
  // own bindings live with `root`.
  std::map<std::string, tk::Binding> _app_bindings;

  // --- Settings dialog and language switching (settings.cpp) --------------------------------
  // Opens the settings dialog, or gives the focus to the one already open. Not modal.
  void open_settings();
  // Relabels the title, the tabs (the tab shown stays shown, no hand-over), the Modify tab and
  // the edit tab from the table of `lang`; the numbering choosers keep their corner and format.
  void apply_language();
  // Opens the maker's web page; tests replace it. Empty: `platform::open_url`.
  std::function<bool(const std::string&)> _open_url;
  // The dialog while it is open; none before the first opening and after it closes.
  std::unique_ptr<app::SettingsDialog> _settings;
  // The dialog's window and language combo while it is open (null otherwise).
  const ui::Toplevel* _settings_win() const { return _settings ? &_settings->window() : nullptr; }
  ui::ComboBox* _settings_lang_combo() const {
    return _settings ? &_settings->language_combo() : nullptr;
  }
  // The licence and third-party notices window (one at a time; it gets the focus when asked
  // for again), opened from the dialog's credit box.
  void open_licenses();
  ui::Toplevel _licenses_win;
  ui::TextView _licenses_text;
  ui::Button _licenses_btn_close;

  // --- Hand-over between the tabs (handover.cpp) ---------------------------------------------
  // What the editor last handed to the Modify tab: the bytes it was made from (the open
  // document's or the last saved ones), the copy the Modify tab's source holds, and its page
  // count. Weak: the hand-over keeps nothing alive.
  struct HandedOver {
    std::weak_ptr<const pdf::Bytes> from;
    std::weak_ptr<const pdf::Bytes> copy;
    int pages = 0;
  };
  // The Modify tab's list as it stood when the editor took its open document from it.
  struct SourceMark {
    std::optional<std::string> path;
    std::set<int> pages;
    std::weak_ptr<const pdf::Bytes> data;
    std::map<int, int> turns{};
  };
  struct TakenFromModify {
    std::weak_ptr<const pdf::Bytes> doc;  // the editor's document made from the list
    std::vector<SourceMark> sources;
  };

  // --- Page view (open_document.cpp) ---------------------------------------------------------
  // The pages on the canvas: layout, page image cache, rendering schedule, page items. Made
  // with the canvas; the operations below forward to it.
  std::unique_ptr<app::PageView> page_view;
  // Asks for a PDF file and opens it. A file that cannot be opened (damaged, protected by a
  // password, unreadable) shows `err_pdf_open` with the library's description and changes
  // nothing: the previous document, its objects, history and view stay as they were.
  void open_pdf_edit();
  // The same for a file already chosen (the command line, the file manager).
  void open_pdf_path(const std::string& path);
  // An entry of the recent files (the Open button's menu, the start screen): a file still
  // there opens as from the dialog, unsaved changes asked about first; a file that is gone
  // leaves the list, and a warning says so.
  void open_recent_file(const std::string& path);
  // The canvas without a document: the hint and the recent files.
  std::unique_ptr<app::StartScreen> start_screen;
  // The files of the command line, once the window is up: one opens in the editor, which is
  // shown; several are added to the Modify tab, which is shown. A file that cannot be opened
  // shows the usual error dialog.
  void open_command_line_files(const std::vector<std::string>& paths);
  // Rebuilds the page view from `doc`, `zoom_level` and `annotations`: the layout and the
  // scroll region cover the document, the pages in or near the view get their items (a
  // placeholder until rendered) and their records; the rest come when they scroll in. After an
  // open, a hand-over or a zoom the pages in view are rendered first, behind the loading panel.
  void update_view();
  // Adds `step` to the zoom when the sum (on the grid of thousandths) stays within [0.2, 4.0],
  // keeping the document point at the view's top-left corner there, and rebuilds the view.
  void change_zoom(double step);
  // Ctrl+0: the zoom back to 100 % exactly.
  void reset_zoom();
  // The zoom at which the widest row of pages in view fills the view's width, the view at its
  // left edge; the zoom at which the page most in view is whole in the view, that page at the
  // view's top-left corner. Both on the grid, within [0.2, 4.0].
  void fit_width();
  void fit_page();
  // <Control-MouseWheel>: zooms by ±0.15 and consumes the event when a document is open; the
  // document point under the pointer stays under it.
  tk::Flow on_zoom_wheel(const tk::Event& event);
  // <Control-Button-4> / <Control-Button-5>: zoom by ±0.15, with or without a document, the
  // point under the pointer kept as by the wheel.
  tk::Flow zoom_in(const tk::Event& event = {});
  tk::Flow zoom_out(const tk::Event& event = {});
  // The wheel without Control: scrolls the view, sideways with Shift. `units` is the scroll
  // (negative: up or left).
  tk::Flow on_scroll_wheel(int units, bool sideways);
  // Page Up, Page Down, Home and End (keysyms "Prior", "Next", "Home", "End"): scroll the view
  // by a screen or to either end; left to a focused text field.
  tk::Flow on_page_key(const std::string& keysym);
  // The arrow keys with nothing selected: scroll the view by (dx, dy) canvas pixels, within
  // the scroll region; left to a focused text field.
  tk::Flow on_arrow_scroll(double dx, double dy);
  // Scrolls so that page `page` is in view (the target page chooser, new and pasted objects).
  void _bring_page_into_view(int page);
  // Shows the loading panel over the canvas pane with `text` (the `loading` text when empty)
  // and lets Tk draw it before the caller goes on. Also used by saving and the hand-over.
  void _show_loading(const std::string& text = "");
  void _hide_loading();
  // The image of page `page_index` at the current zoom, from the cache or newly rendered;
  // null when the page cannot be rendered.
  std::shared_ptr<tk::Photo> _get_cached_page_image(int page_index);
  // The scroll bars' commands: scroll the canvas, then re-place the floating toolbar.
  void on_v_scroll(const std::vector<std::string>& args);
  void on_h_scroll(const std::vector<std::string>& args);
  // Where each page lies on the canvas, one record per page in page order (empty before the
  // first rebuild of a document).
  const LayoutData& page_positions() const;
  // The image page `page` shows now (null when it is not on the canvas or not rendered yet).
  std::shared_ptr<tk::Photo> shown_page_image(int page) const;
  // Pages that scrolled in or out: their selection display and word layer.
  void _on_pages_changed(const std::vector<int>& placed, const std::vector<int>& dropped);
  tk::Command _yscroll_command, _xscroll_command;

  // --- Drawing the records (drawing.cpp) -----------------------------------------------------
  // Each draws one record over its page, whose corner is at (page_offset_x, page_offset_y) on
  // the canvas; every item carries "movable", "annot_<id>" and "page_<page>_annot".
  // A text lies with its baseline where saving puts it, whatever the screen font.
  void draw_text_annotation(const quorel::Annotation& annot, double page_offset_x = 0,
                            double page_offset_y = 0);
  // The ascent and descent, in pixels, of a Tk font description; asked of Tk once per font.
  struct FontMetrics {
    int ascent = 0;
    int descent = 0;
  };
  FontMetrics _font_metrics(const tk::Arg& font);
  // The Tk font description of a text's screen font.
  static tk::Arg _tk_font(const quorel::TkFontSpec& spec);
  // A text's runs (pdf::face_runs) as the canvas draws them at `zoom`, one list per line: each
  // in the screen font of its face, `x` canvas pixels right of the text's left edge where the
  // file puts it, `width` its width in the file at that zoom.
  struct ScreenRun {
    tk::Arg font;
    std::string text;
    double x = 0;
    double width = 0;
  };
  std::vector<std::vector<ScreenRun>> _screen_runs(const quorel::Annotation& a, double zoom);
  // What _screen_runs made, by text, font key, size and zoom (nothing else changes it): a
  // rebuild runs at every pointer motion, and splitting and measuring each text through Tk
  // again there would cost most of it. Emptied when it grows past a bound.
  std::map<std::string, std::vector<std::vector<ScreenRun>>> _screen_runs_made;
  std::vector<std::vector<ScreenRun>> _measure_screen_runs(const quorel::Annotation& a,
                                                           double zoom);
  // The screen family of a font key's standard font: TK_FONT_MAP's when the screen's face for
  // it has the standard font's widths, else a metric-compatible face the screen has (asked of
  // Tk once per key); and a text's screen font in it (TK_FONT_MAP's size and style).
  std::string _standard_family(const std::string& font_key);
  tk::Arg _standard_font(const quorel::Annotation& a, double zoom);
  void draw_shape_annotation(const quorel::Annotation& annot, double page_offset_x = 0,
                             double page_offset_y = 0);
  // Draws nothing when the picture's file is missing; a grey placeholder of the object's size
  // when the file cannot be shown at that size.
  void draw_image_annotation(const quorel::Annotation& annot, double page_offset_x = 0,
                             double page_offset_y = 0);

  // --- Edit tab layout (edit_tab.cpp) --------------------------------------------------------
  // Initialises the editor state from `prefs` (may be null), then builds the whole tab.
  void setup_edit_tab(const quorel::Preferences* prefs);
  // The sidebar (app::EditSidebar): its widgets, their commands and the sections' state; the
  // names below forward to it.
  std::unique_ptr<app::EditSidebar> edit_sidebar;
  void toggle_add_section() { edit_sidebar->toggle_add_section(); }
  void toggle_shapes_section() { edit_sidebar->toggle_shapes_section(); }
  void toggle_prop_section() { edit_sidebar->toggle_prop_section(); }
  bool add_section_expanded() const { return edit_sidebar->add_section_expanded(); }
  bool shapes_section_expanded() const { return edit_sidebar->shapes_section_expanded(); }
  bool prop_section_expanded() const { return edit_sidebar->prop_section_expanded(); }
  // The translated widgets of the tab, each registered where it is built; `apply_language`
  // replays it.
  app::LabelTable labels{[this] { return get_t(); }};
  // The texts of the choosers, which stand for their variables.
  std::string target_page_var() const { return edit_sidebar->target_page_text(); }
  std::string font_var() const { return edit_sidebar->font_text(); }
  std::string float_font_var() const { return edit_sidebar->float_font_text(); }
  std::string page_num_pos_var() const { return edit_sidebar->page_number_position_text(); }

  // Canvas pane (the page view).
  ui::Frame canvas_frame;
  ui::Canvas canvas;
  ui::Scrollbar v_scroll, h_scroll;
  ui::Frame loading_overlay;
  ui::Label loading_label;

  // --- Selection display and property panels (selection.cpp) ---------------------------------
  // Pure views of the state: they read the selection, the records and the canvas, and change
  // neither the records nor the history.
  // Dashed frames around the selected objects; for one shape or image the eight resize
  // handles, for one shape also the rotation handle. Then places the floating toolbar.
  void update_selection_box();
  // Shows the floating toolbar over a single selected object that is drawn, filled by its
  // kind and kept inside the visible canvas; hidden otherwise and during a gesture.
  void update_floating_toolbar();
  // Enables the sidebar controls by document and selection and shows the selected object's
  // properties; writes the zoom label.
  void update_ui_state();
  // The record with `id`, or null; the pointer is valid until `annotations` changes.
  const quorel::Annotation* _find_annotation(const std::string& id) const;

  // --- Pointer gestures (pointer_commands.cpp) -----------------------------------------------
  // The gestures and the in-place text field (app::PointerGestures); the names below
  // forward to it.
  std::unique_ptr<app::PointerGestures> gestures;
  void on_mouse_down(const tk::Event& event);
  void on_mouse_drag(const tk::Event& event);
  void on_mouse_up(const tk::Event& event);
  void on_double_click(const tk::Event& event);
  const DragData& drag_data() const { return gestures->drag_data(); }
  const ResizeData& resize_data() const { return gestures->resize_data(); }
  const RotationData& rotation_data() const { return gestures->rotation_data(); }
  // The pointer of `event` in canvas pixels (scroll offsets applied).
  quorel::Point _canvas_point(const tk::Event& event) const;

  // --- Object commands and undo history (commands.cpp) ---------------------------------------
  // Every command is one transaction: precondition, then `_edit` (one undo snapshot, the
  // change of the records and the selection, one rebuild of the view). None throws, except
  // from the toolkit itself.
  //
  // The keyboard operations return Flow::stop when they consume the key. Each leaves the key
  // to a focused text field (app::text_field_has_focus) and then changes nothing.
  // Undo: back to the newest snapshot, selection cleared; proceeds when there is none.
  tk::Flow undo(const tk::Event& event = {});
  // Redo: forward to the newest undone state, selection kept; proceeds when there is none.
  tk::Flow redo(const tk::Event& event = {});
  // Delete key: deletes the selection; never consumes the key.
  tk::Flow on_key_delete(const tk::Event& event = {});
  // Copies the selected records to the object clipboard (kept when nothing is selected);
  // consumes the key unless a text field has the focus.
  tk::Flow copy_annotations(const tk::Event& event = {});
  // Pastes copies of the clipboard on the target page, 15 points right and down from the
  // copied records, and selects them; consumes the key when it pasted.
  tk::Flow paste_annotations(const tk::Event& event = {});
  // Escape: empties the selection; consumes the key when something was selected.
  tk::Flow clear_selection(const tk::Event& event = {});
  // Arrow keys: move every selected object by (dx, dy) points, one undo step per press;
  // consumes the key when something moved, so that an empty selection leaves the arrows to
  // the page view.
  tk::Flow nudge_selection(double dx, double dy);
  // The page that new and pasted objects go to, from the target page chooser's text.
  int _target_page() const;
  void add_text_object();
  void add_shape_object(const std::string& kind);  // "rectangle", "circle", "triangle", "line"
  void add_censure_object();
  void add_image_object();
  void delete_selected_object();
  void bring_to_front();
  void send_to_back();
  void change_color();
  void change_font_family(const std::string& name);  // a display name of FONT_CHOICES
  void change_font_size(int step);                   // -2 or +2
  void change_thickness(int step);                   // -1 or +1
  void toggle_filled();

  // --- Censor by text selection (censor_commands.cpp) ----------------------------------------
  // The mode and its word layer (app::CensorMode); the names below forward to it.
  std::unique_ptr<app::CensorMode> censor;
  bool is_text_mode() const;
  const std::vector<int>& selected_word_items() const;
  const std::map<int, std::string>& word_rect_to_text() const;
  const std::map<int, int>& word_rect_to_page() const;
  void toggle_text_selection();
  void select_word_under_cursor(const tk::Event& event);
  void censor_selected_text();

  // --- Searching the document (search.cpp; app::DocumentSearch) -----------------------------
  // The search bar over the page view, with its hits; made with the canvas.
  std::unique_ptr<app::DocumentSearch> search;
  // Ctrl+F and the sidebar's search button: shows the bar, its field takes the keyboard.
  void open_search();
  // Every hit of the search becomes censure boxes (their page points as found), one undo step.
  void _censor_hits(const std::vector<app::DocumentSearch::Hit>& hits);
  // An outline destination: its page, `y` points below the page's top, at the view's top.
  void _scroll_to_destination(int page, double y);
  // Scrolls so that the canvas box `box` is wholly in view, when it is not yet.
  void _reveal_canvas_box(const quorel::Rect& box);

  // --- Page numbering (numbering.cpp) --------------------------------------------------------
  void add_page_numbers();

  // --- Saving into the PDF (saving.cpp) ------------------------------------------------------
  // Saves the document (asking for a destination with `force_save_as` or without a path);
  // true when it was written. The records are burned into a fresh copy of the bytes the
  // document was opened from, and the file is replaced whole or not at all: a failure shows
  // `err_save_failed` with its reason and leaves the old file, the path, the modified flag and
  // the title as they were. Never throws.
  bool save_pdf_edit(bool force_save_as = false);

 private:
  // Shell (shell.cpp).
  // Before unsaved work is replaced (close, open, a hand-over): with unsaved changes, asks to
  // save them (yes: save, no: discard, cancel). True when the caller may go on; `saved` tells
  // whether a save was made.
  bool _settle_unsaved_changes(bool* saved = nullptr);
  void _update_title();
  // The editor state with its initial values; `zoom_level` and `max_undo` come from `prefs`
  // (fallbacks when absent). The first thing `setup_edit_tab` does.
  void _init_editor_state(const quorel::Preferences* prefs);
  ui::Label _splash_label;
  // The tab labels of table `t`, always two different ones: a language file may give both
  // tabs the same text, and the tab view tells its tabs apart by label, so the editor's then
  // gets a blank after it.
  static TabNames _tab_names_for(const quorel::TextTable& t);

  // Settings dialog and language switching (settings.cpp).
  // The language combo's command (also for the entry already shown): sets `lang`, relabels
  // the interface and rebuilds the dialog in the new language. The language is stored at close.
  void _on_settings_lang_change(const std::string& choice);

  // Hand-over between the tabs (handover.cpp).
  // The tab view's command, run when the user picks a tab (`selected_tab` empty: the tab
  // shown). Entering the editor installs the Modify tab's kept pages, unless the Modify tab
  // holds unchanged what the editor handed it; unsaved changes are asked about first.
  // Entering the Modify tab hands it the editor's document as last saved. Never throws.
  void _on_tab_changed(const std::string& selected_tab);
  // Makes `doc` the editor's document with no file, no objects, no history, not modified,
  // page 1 targeted. A failure shows `err_pdf_corrupt`. Never throws.
  void _load_document_from_modify(pdf::Document doc);
  std::optional<HandedOver> _handed_over;
  // True when the Modify tab holds exactly the editor's copy, all its pages kept.
  bool _modify_holds_handed_copy() const;
  std::optional<TakenFromModify> _taken_from_modify;
  std::vector<SourceMark> _modify_source_marks() const;
  // True when replacing the Modify tab's list loses nothing the user made there: it is empty,
  // holds the editor's own copy untouched, or is what the open document was made from.
  bool _modify_list_replaceable() const;
  // True when the editor's document was made from the Modify tab's list as it stands now.
  bool _editor_made_from_modify_list() const;
  // The bytes that stand for the editor's document: the last saved ones, or the open ones.
  std::shared_ptr<const pdf::Bytes> _handover_source_bytes() const;
  // The two directions of `_on_tab_changed`; `edit_label` is the editor tab's label.
  void _hand_over_to_editor(const std::string& edit_label);
  void _hand_over_to_modify();

  // Page view (open_document.cpp).
  // Makes `doc` the open document (the previous one is released): page count, page sizes,
  // empty page image cache, no pending rendering, no loading panel. The records, selection and
  // history are the caller's (opening and the hand-over each reset them).
  void _set_document(pdf::Document doc);
  // What a newly installed document starts with, opened or handed over: no records, selection
  // or history, saved as it stands, the page chooser on page 1, the view rebuilt.
  void _start_without_records();
  // Renders and shows at once every page near the view still to render.
  void _render_all_pages_sync();
  // One step of the rendering schedule.
  void _render_pages_batch();
  // The canvas's view changed (scrolled, resized, new region): tells the scroll bar `bar`
  // (`first`, `last`) and the page view.
  void _on_canvas_view(ui::Scrollbar& bar, const std::vector<std::string>& args);
  // The sizes of the open document's pages, read once per document.
  const std::vector<std::optional<quorel::PageSize>>& _document_page_sizes();
  // Draws the records of `page` over it (the page view's hook).
  void _draw_page_records(int page, const quorel::PagePos& pos);
  // The end of a rebuild: selection display, word layer, control states.
  void _finish_render_pass();

  // Zoom (zoom.cpp).
  // Sets the zoom and rebuilds the view: the document point now under `window` (a point of
  // the canvas's window) stays under it, or `point` comes under it.
  void _zoom_to(double zoom, quorel::Point window, std::optional<quorel::PagePoint> point = {});
  // A step of the zoom (nothing when refused), the point under `window` kept.
  void _zoom_by(double step, quorel::Point window);
  // Where `event`'s pointer lies in the canvas's window; its corner for an event of no widget.
  quorel::Point _pointer_in_canvas(const tk::Event& event);

  // Selection display and property panels (selection.cpp).
  // A selection that changed (or, with `always`, the current one) lying wholly on pages out
  // of view brings the page of its first object into view; nothing moves while one of its
  // pages is shown.
  void _reveal_selection(bool always = false);
  std::vector<std::string> _revealed_selection;
  // The object's box on the canvas (all items tagged "annot_<id>"); none when it is not drawn.
  std::optional<tk::BBox> _object_box(const std::string& id) const;

  // Object commands and undo history (commands.cpp).
  // An undo step of the records as they stand (`editing.save_undo_state`).
  void _save_undo_state();
  // `editing.edit(change)`, then the rebuild.
  void _edit(const quorel::EditingModel::Change& change);
  // A new record appended and selected alone, as one step; its page is brought into view.
  void _add_object(quorel::Annotation record);

  // Censor by text selection (censor_commands.cpp).
  void _build_censor_mode();  // the mode wired to the session, the canvas and the view
  // The edit tab's sidebar wired to the editor's operations (edit_sidebar_commands.cpp).
  void _build_edit_sidebar();
  // The pointer gestures wired to the session, the canvas and the view (pointer_commands.cpp).
  void _build_pointer_gestures();
  void _build_selectable_word_layer();

  // Saving into the PDF (saving.cpp).
  void _end_save_loading();
  // Yes when `path` may be written over: unchanged since the editor read or wrote it, or the
  // user said so; no for Save as instead; cancel to give up.
  platform::Answer _confirm_over_changed_file(const std::string& path);

  // An error of a binding or a timer that no caller caught: the `error` dialog with its
  // description (`err_unexpected`), then the handler the interpreter had before.
  void _on_background_error(const std::string& message);
  std::function<void(const std::string&)> previous_background_error_;

  // Recovery copy (recovery.cpp).
  quorel::RecoveryCopy _recovery_copy();
  std::string _checksum_of_file(const std::string& path);
  void _discard_recovery();
  void _watch_termination();
  // The close's preferences: language, window size, zoom.
  void _store_closing_preferences();
  // The size the window asks for at start, in the screen's pixels: the stored one; the default
  // one at the interface's scale, within nine tenths of the screen.
  std::pair<int, int> _initial_window_size(const quorel::Preferences& prefs) const;
  // After the editor's question, the Modify tab's: merge its work, leave it, or stay.
  bool _settle_modify_work();
  tk::TimerId _autosave_job = 0;
  bool _recovery_written = false;  // this run wrote the copy that is on disk
  std::optional<quorel::RecoveryCopy> _last_recovery;
  using Checksum = std::pair<std::weak_ptr<const pdf::Bytes>, std::string>;
  const std::string& _checksum_of_bytes(Checksum& slot,
                                        const std::shared_ptr<const pdf::Bytes>& bytes);
  // Writes the bytes the records apply to beside the copy (once per document).
  bool _keep_recovery_base(const std::shared_ptr<const pdf::Bytes>& bytes);
  // Opens the copy's base as the document of the file at `path`, saved before.
  void _reopen_over_base(const std::string& path);
  // The Modify tab's list replaced by `list` (files that cannot be opened say so).
  void _restore_modify_list(const std::vector<quorel::RecoveryCopy::Source>& list);
  // The records on the open document, unsaved, shown in the editor.
  void _restore_records(quorel::AnnotationList records);
  Checksum _doc_checksum, _saved_checksum;
  std::weak_ptr<const pdf::Bytes> _recovery_base;  // the bytes the base file holds
  bool _recovery_base_written = false;
  std::map<std::string, std::pair<platform::FileStamp, std::string>> _file_checksums;
  tk::ReadWatch _termination_watch;

  bool closing_ = false;  // the close prompt is up
  bool closed_ = false;
};
