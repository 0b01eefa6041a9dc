// Selection display and property panels: stand-ins until the area is written (this whole file
// is replaced). The control states that need only the document and the zoom are set already,
// so that the page view's own controls work.

#include "app/editor.h"
#include "core/page_layout.h"

void PDFEditorV10::update_selection_box() {
  update_floating_toolbar();
}

void PDFEditorV10::update_floating_toolbar() {}

void PDFEditorV10::update_ui_state() {
  lbl_zoom.set_text(quorel::zoom_label(state.zoom_level));
  const bool open = state.doc.has_value();
  const ui::State s = open ? ui::State::normal : ui::State::disabled;
  for (ui::Button* b : {&btn_add_censure, &btn_save, &btn_save_as, &btn_add_text, &btn_add_rect,
                        &btn_add_circle, &btn_add_triangle, &btn_add_line, &btn_add_image,
                        &btn_select_mode, &btn_zoom_in, &btn_zoom_out, &btn_add_page_numbers}) {
    b->set_state(s);
  }
  page_combo.set_state(s);
  page_num_combo.set_state(s);
}
