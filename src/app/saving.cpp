// Saving into the PDF: the destination, the burn into a fresh copy of the document's bytes, and
// the all-or-nothing replacement of the file.

#include <filesystem>

#include "app/editor.h"
#include "core/atomic_write.h"
#include "core/burn.h"
#include "core/config.h"

// A save that started while the page view was still drawn in batches (which it does not cancel)
// leaves the panel up for them; otherwise the panel goes.
void PDFEditorV10::_end_save_loading() {
  if (state._render_batch_job)
    _show_loading();
  else
    _hide_loading();
}

bool PDFEditorV10::save_pdf_edit(bool force_save_as) {
  if (!state.doc) return false;

  // The document lives in memory, so saving over the file it was opened from is a plain save.
  std::string destination;
  if (!force_save_as && state.current_file_path && !state.current_file_path->empty()) {
    destination = *state.current_file_path;
  } else {
    std::optional<std::string> answer = dialogs.save_file({.title = "",
                                                           .initial_dir = get_initial_dir(),
                                                           .filetypes = {{"PDF", "*.pdf"}},
                                                           .default_extension = ".pdf",
                                                           .initial_file = ""});
    if (!answer || answer->empty()) return false;
    destination = *answer;
  }

  std::shared_ptr<const pdf::Bytes> written;
  try {
    _show_loading(text("save", "Enregistrement..."));
    // Read at every save: the settings dialog may have changed it since the last one.
    const bool compress = quorel::load_preferences().compress_on_save();
    // A fresh copy of the pristine bytes at every save: each object reaches the file once,
    // and a failure part-way leaves nothing half-burned behind. A picture whose file is gone is
    // dropped without a word, as the canvas drops it; one whose file is there but cannot be read
    // fails the save rather than vanish from the saved page.
    pdf::Bytes bytes =
        quorel::burn_document(state.doc->bytes(), state.annotations,
                              {.compress_images = compress, .fail_on_unreadable_picture = true});
    quorel::atomic_write(destination, bytes);
    written = std::make_shared<const pdf::Bytes>(std::move(bytes));
  } catch (const std::exception& e) {
    _end_save_loading();
    _show_error("err_save_failed", "Échec de l'enregistrement.", e.what());
    return false;
  } catch (...) {
    _end_save_loading();
    _show_error("err_save_failed", "Échec de l'enregistrement.");
    return false;
  }

  state._last_saved_bytes = std::move(written);
  state.current_file_path = destination;
  _set_document_modified(false);
  _end_save_loading();
  quorel::save_preferences(
      {{"last_directory", std::filesystem::path(destination).parent_path().string()}});
  dialogs.show_info(text("success", "Succès"), text("save_success", "Fichier sauvegardé !"));
  return true;
}
