// The Editor Studio tab: the editor state's initial values, the sidebar with its collapsible
// sections, the canvas pane with the loading panel, the hidden floating toolbar, and the
// canvas bindings. Controls that need a document or a selection start disabled; the selection
// display enables them.

#include "gui/app/editor.h"
#include "gui/app/panel_text.h"
#include "gui/ui/appearance.h"
#include "model/constants.h"
#include "model/theme.h"

namespace {

using app::on_dark;
using ui::State;

}  // namespace

void PDFEditorV10::setup_edit_tab(const quorel::Preferences* prefs) {
  _init_editor_state(prefs);
  const quorel::TextTable t = get_t();

  ui::Frame& tab = *tab_edit;
  tab.grid_columnconfigure(1, {"-weight", 1});
  tab.grid_rowconfigure(0, {"-weight", 1});
  _build_edit_sidebar();
  edit_sidebar->build(tab, labels);

  // ---- Canvas pane
  canvas_frame = ui::Frame(tab, ui::FrameOptions{});
  canvas_frame.grid({"-row", 0, "-column", 1, "-sticky", "nsew", "-padx", 10, "-pady", 10});
  canvas_frame.grid_rowconfigure(0, {"-weight", 1});
  canvas_frame.grid_columnconfigure(0, {"-weight", 1});
  v_scroll = ui::Scrollbar(
      canvas_frame, {.orientation = ui::Orientation::vertical,
                     .command = [this](const std::vector<std::string>& a) { on_v_scroll(a); }});
  v_scroll.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
  h_scroll = ui::Scrollbar(
      canvas_frame, {.orientation = ui::Orientation::horizontal,
                     .command = [this](const std::vector<std::string>& a) { on_h_scroll(a); }});
  h_scroll.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
  canvas = ui::Canvas(canvas_frame, {.fg_color = quorel::color("bg_dark"), .focusable = true});
  // The view reports to its scroll bars, and to the page view, which places the pages that
  // come into view (scroll bars, wheel, resize, zoom).
  _yscroll_command = interp.create_command([this](const std::vector<std::string>& a) {
    _on_canvas_view(v_scroll, a);
    return std::string();
  });
  _xscroll_command = interp.create_command([this](const std::vector<std::string>& a) {
    _on_canvas_view(h_scroll, a);
    return std::string();
  });
  canvas.configure({"-borderwidth", 0, "-yscrollcommand", _yscroll_command.name(),
                    "-xscrollcommand", _xscroll_command.name()});
  canvas.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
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
                _show_error("err_page_render", "Impossible d'afficher une page.",
                            std::to_string(page + 1) + "/" + std::to_string(session.total_pages) +
                                ": " + why);
              },
          .relaid_out = [this] { update_view(); },
      });

  start_screen = std::make_unique<app::StartScreen>(
      interp, canvas.ops(),
      app::StartScreen::Hooks{.table = [this] { return get_t(); },
                              .open = [this](const std::string& path) { open_recent_file(path); }});
  // The hint stays centred as the window changes size.
  canvas.bind("<Configure>", [this](const tk::Event&) {
    if (!session.doc) start_screen->draw();
    return tk::Flow::proceed;
  });

  // Created after the canvas, so both panels lie above it.
  loading_overlay =
      ui::Frame(canvas_frame, {.fg_color = quorel::color("bg_dark"), .corner_radius = 8});
  loading_label = ui::Label(loading_overlay, {.text = "", .font = ui::Font{"Arial", 14}});
  loading_label.pack({"-padx", 30, "-pady", 20});

  // ---- Floating toolbar (placed by the selection display)
  edit_sidebar->build_floating_toolbar(canvas_frame, labels);

  // ---- Search bar (placed when opened), above the floating toolbar
  search = std::make_unique<app::DocumentSearch>(
      interp, canvas.ops(), dialogs,
      app::DocumentSearch::Hooks{
          .document = [this]() -> const pdf::Document* {
            return session.doc ? &*session.doc : nullptr;
          },
          .layout = [this]() -> const std::vector<quorel::PagePos>& { return page_positions(); },
          .zoom = [this] { return state.view_zoom(); },
          .placed = [this](int page) { return page_view && page_view->placed(page); },
          .reveal = [this](int, const quorel::Rect& box) { _reveal_canvas_box(box); },
          .censor =
              [this](const std::vector<app::DocumentSearch::Hit>& hits) { _censor_hits(hits); },
          .text = [this](const std::string& key,
                         const std::string& fallback) { return text(key, fallback); },
      });
  search->build(canvas_frame, labels);

  edit_sidebar->return_focus_to(canvas.path());

  // ---- Canvas bindings
  canvas.bind("<ButtonPress-1>", [this](const tk::Event& e) {
    // A press on the page view takes the keyboard back from a field of the sidebar (the
    // in-place text field keeps it while it is open).
    if (!gestures->editing_text()) canvas.focus();
    if (!session.doc && start_screen->press(canvas.ops().canvasx(e.x), canvas.ops().canvasy(e.y)))
      return tk::Flow::proceed;
    on_mouse_down(e);
    return tk::Flow::proceed;
  });
  canvas.bind("<B1-Motion>", [this](const tk::Event& e) {
    on_mouse_drag(e);
    return tk::Flow::proceed;
  });
  canvas.bind("<ButtonRelease-1>", [this](const tk::Event& e) {
    on_mouse_up(e);
    return tk::Flow::proceed;
  });
  canvas.bind("<Double-Button-1>", [this](const tk::Event& e) {
    // Quick presses on two entries of the start screen are two choices.
    if (!session.doc && start_screen->press(canvas.ops().canvasx(e.x), canvas.ops().canvasy(e.y)))
      return tk::Flow::proceed;
    on_double_click(e);
    return tk::Flow::proceed;
  });
  for (ui::Widget* w :
       {static_cast<ui::Widget*>(&canvas), static_cast<ui::Widget*>(&canvas_frame)}) {
    w->bind("<Control-MouseWheel>", [this](const tk::Event& e) { return on_zoom_wheel(e); });
    w->bind("<Control-Button-4>", [this](const tk::Event& e) { return zoom_in(e); });
    w->bind("<Control-Button-5>", [this](const tk::Event& e) { return zoom_out(e); });
  }
  // The wheel scrolls the pages (sideways with Shift); with Control it zooms (above). X11
  // reports the wheel as buttons 4 and 5, the other systems as a delta.
  constexpr int kWheelUnits = 2;
  canvas.bind("<MouseWheel>", [this](const tk::Event& e) {
    return on_scroll_wheel(e.delta > 0 ? -kWheelUnits : kWheelUnits, false);
  });
  canvas.bind("<Shift-MouseWheel>", [this](const tk::Event& e) {
    return on_scroll_wheel(e.delta > 0 ? -kWheelUnits : kWheelUnits, true);
  });
  canvas.bind("<Button-4>",
              [this](const tk::Event&) { return on_scroll_wheel(-kWheelUnits, false); });
  canvas.bind("<Button-5>",
              [this](const tk::Event&) { return on_scroll_wheel(kWheelUnits, false); });
  canvas.bind("<Shift-Button-4>",
              [this](const tk::Event&) { return on_scroll_wheel(-kWheelUnits, true); });
  canvas.bind("<Shift-Button-5>",
              [this](const tk::Event&) { return on_scroll_wheel(kWheelUnits, true); });
  for (const char* key : {"<Prior>", "<Next>", "<Home>", "<End>"})
    root.bind(key, [this](const tk::Event& e) { return on_page_key(e.keysym); });

  start_screen->draw();
}
