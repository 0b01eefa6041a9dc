// Page numbering: one text record per numbered page at the corner the position chooser names,
// added as one undoable step. The numbers are ordinary text records from then on.

#include <stdexcept>

#include "gui/app/editor.h"
#include "model/constants.h"
#include "model/numbering.h"
#include "pdf/fonts.h"

void PDFEditorV10::add_page_numbers() {
  if (!session.doc) return;
  const quorel::TextTable t = get_t();
  // The chooser's text is read back through the current table: a language switch gives it the
  // new table's label of the same corner, and a typed text matches nothing (bottom right).
  quorel::NumberingOptions options;
  try {
    options = edit_sidebar->page_numbering_options(t);
  } catch (const std::invalid_argument&) {
    dialogs.show_error(quorel::tr(t, "error", "Erreur"),
                       quorel::tr(t, "err_page_range", "Pages à numéroter invalides."));
    return;
  }

  // The records are made before the snapshot so that nothing can fail between the snapshot
  // and the change.
  const auto& sizes = _document_page_sizes();
  const std::vector<int> numbered = quorel::numbered_pages(options, session.total_pages);
  const int total = options.first_number + static_cast<int>(numbered.size()) - 1;
  quorel::AnnotationList numbers;
  numbers.reserve(numbered.size());
  int number = options.first_number;
  for (int i : numbered) {
    const std::string text = quorel::number_text(options, number++, total);
    // A page whose size cannot be read has no place on the canvas, so no number either.
    if (static_cast<size_t>(i) >= sizes.size() || !sizes[static_cast<size_t>(i)]) continue;
    const double width =
        pdf::text_width(text, std::string(quorel::PAGE_NUMBER_FONT), quorel::PAGE_NUMBER_FONTSIZE);
    numbers.push_back(quorel::page_number_annotation(i, text, options.position,
                                                     *sizes[static_cast<size_t>(i)], width));
  }

  _edit([&](quorel::AnnotationStore& records, quorel::EditingModel::Selection&) {
    records.insert(records.end(), std::make_move_iterator(numbers.begin()),
                   std::make_move_iterator(numbers.end()));
  });
  dialogs.show_info(quorel::tr(t, "success", "Succès"),
                    quorel::tr(t, "page_numbers_added", "Numéros ajoutés."));
}
