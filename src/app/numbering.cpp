// Page numbering: one text record per page at the corner the position chooser names, added as
// one undoable step. The numbers are ordinary text records from then on.

#include "core/numbering.h"

#include "app/editor.h"

void PDFEditorV10::add_page_numbers() {
  if (!state.doc) return;
  const quorel::TextTable t = get_t();
  // The chooser's text is read back through the current table: a language switch resets it
  // to a label of the new table, and a typed text matches nothing (bottom right).
  const quorel::NumberPosition position = quorel::number_position_from_text(t, page_num_pos_var());

  // The records are made before the snapshot so that nothing can fail between the snapshot
  // and the change.
  const auto& sizes = _document_page_sizes();
  const int total = state.total_pages;
  quorel::AnnotationList numbers;
  numbers.reserve(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    // A page whose size cannot be read has no place on the canvas, so no number either.
    if (static_cast<size_t>(i) >= sizes.size() || !sizes[static_cast<size_t>(i)]) continue;
    numbers.push_back(
        quorel::page_number_annotation(i, total, position, *sizes[static_cast<size_t>(i)]));
  }

  _edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
    records.insert(records.end(), std::make_move_iterator(numbers.begin()),
                   std::make_move_iterator(numbers.end()));
  });
  dialogs.show_info(quorel::tr(t, "success", "Succès"),
                    quorel::tr(t, "page_numbers_added", "Numéros ajoutés."));
}
