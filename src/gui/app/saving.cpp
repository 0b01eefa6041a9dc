// Saving into the PDF: the destination, the burn into a fresh copy of the document's bytes, and
// the all-or-nothing replacement of the file.

#include <filesystem>

#include "gui/app/editor.h"
#include "model/config.h"
#include "model/recent_files.h"
#include "pdf/ops/burn.h"
#include "platform/file_replace.h"
#include "platform/utf8_path.h"

namespace {

// Where copies of the censored words went beyond the pages, in the text tables' words: each
// place the PDF layer names has its key ("outlines" → "place_outlines").
std::string place_name(const quorel::TextTable& t, const std::string& place) {
  std::string key = "place_";
  for (char ch : place) {
    const bool word = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
    const bool upper = ch >= 'A' && ch <= 'Z';
    if (word || upper)
      key += upper ? static_cast<char>(ch - 'A' + 'a') : ch;
    else if (key.back() != '_')
      key += '_';
  }
  return quorel::tr(t, key, place);
}

std::string beyond_pages_note(const quorel::TextTable& t,
                              const std::vector<pdf::BeyondPages>& beyond) {
  std::string note =
      quorel::tr(t, "beyond_pages_note", "Les mots censurés ont aussi été retirés de :");
  for (size_t i = 0; i < beyond.size(); ++i)
    note += (i ? ", " : " ") + place_name(t, beyond[i].place) + " (" +
            std::to_string(beyond[i].count) + ")";
  return note;
}

// What the save would change beyond the pages, place by place, each text before and after.
std::string copies_list(const quorel::TextTable& t, const std::vector<pdf::BeyondPages>& kept) {
  std::string list;
  for (const pdf::BeyondPages& b : kept) {
    list += "\n" + place_name(t, b.place) + " (" + std::to_string(b.count) + ")";
    for (const pdf::BeyondPages::Change& c : b.changes)
      list += "\n    « " + c.before + " » → « " + c.after + " »";
    if (static_cast<size_t>(b.count) > b.changes.size()) list += "\n    …";
  }
  return list;
}

}  // namespace

// A save that started while the first pages of the view were still being rendered (which it
// does not cancel) leaves the panel up for them; otherwise the panel goes.
void PDFEditorV10::_end_save_loading() {
  if (page_view->loading())
    _show_loading();
  else
    _hide_loading();
}

// A plain save over a file that another program changed since the editor read or wrote it
// would throw that change away without a word: the user chooses (yes: replace it, no: save
// under another name). A file that is gone, or whose stamp is unknown, needs no question.
platform::Answer PDFEditorV10::_confirm_over_changed_file(const std::string& path) {
  if (!session.changed_on_disk(path)) return platform::Answer::yes;
  return dialogs.ask_yes_no_cancel(
      text("file_changed_title", "Fichier modifié"),
      text("file_changed_on_disk",
           "Ce fichier a été modifié par un autre programme depuis son ouverture.\n\nOui : le "
           "remplacer par ce document.\nNon : enregistrer sous un autre nom."));
}

bool PDFEditorV10::save_pdf_edit(bool force_save_as) {
  if (!session.doc) return false;

  // The document lives in memory, so saving over the file it was opened from is a plain save.
  std::string destination;
  bool ask_destination = true;
  if (!force_save_as && session.current_file_path && !session.current_file_path->empty()) {
    destination = *session.current_file_path;
    switch (_confirm_over_changed_file(destination)) {
      case platform::Answer::yes:
        ask_destination = false;
        break;
      case platform::Answer::no:  // keep the other program's version: Save as
        break;
      case platform::Answer::cancel:
        return false;
    }
  }
  if (ask_destination) {
    // The document's own name, so that Save as only needs a folder or a small change.
    const std::string proposed =
        session.current_file_path && !session.current_file_path->empty()
            ? platform::utf8_of(platform::path_from_utf8(*session.current_file_path).filename())
            : session.proposed_file_name;
    const platform::FileDialogOptions options{.title = "",
                                              .initial_dir = get_initial_dir(),
                                              .filetypes = {{"PDF", "*.pdf"}},
                                              .default_extension = ".pdf",
                                              .initial_file = proposed};
    if (session.doc->encrypted()) {
      // A protected document stays protected unless the user says otherwise here; later
      // plain saves follow that choice.
      std::optional<platform::SaveAnswer> answer = dialogs.save_file_with_choice(
          options, text("keep_protection",
                        "Conserver la protection par mot de passe dans le fichier enregistré ?"));
      if (!answer || answer->path.empty()) return false;
      destination = answer->path;
      session.keep_protection = answer->choice;
    } else {
      std::optional<std::string> answer = dialogs.save_file(options);
      if (!answer || answer->empty()) return false;
      destination = *answer;
    }
  }

  std::vector<pdf::BeyondPages> beyond;
  try {
    _show_loading(text("save", "Enregistrement..."));
    // Read at every save: the settings dialog may have changed it since the last one.
    const bool compress = quorel::load_preferences().compress_on_save();
    quorel::BurnReport report;
    pdf::Bytes bytes = session.burn(compress, false, &report);
    // The censored text may stand in bookmarks, metadata and other document-level places the
    // user never saw: nothing changes there unless the user says so, having seen what.
    if (!report.kept_beyond_pages.empty()) {
      const platform::Answer answer = dialogs.ask_yes_no_cancel(
          text("copies_review_title", "Copies hors des pages"),
          text("copies_review_intro",
               "Le texte censuré figure aussi ailleurs dans le document. L'enregistrement "
               "changerait :") +
              copies_list(get_t(), report.kept_beyond_pages) + "\n\n" +
              text("copies_review_question",
                   "Oui : retirer ces copies. Non : les garder. Annuler : ne pas enregistrer."));
      if (answer == platform::Answer::cancel) {
        _end_save_loading();
        return false;
      }
      if (answer == platform::Answer::yes) {
        bytes = session.burn(compress, true, &report);
      }
    }
    beyond = report.beyond_pages;
    // The file is replaced whole or not at all; only then is it the session's file.
    session.write(destination, std::move(bytes));
  } catch (const std::exception& e) {
    _end_save_loading();
    _show_error("err_save_failed", "Échec de l'enregistrement.", e.what());
    return false;
  } catch (...) {
    _end_save_loading();
    _show_error("err_save_failed", "Échec de l'enregistrement.");
    return false;
  }

  _autosave_now();  // the records are in the file now: the copy goes (or keeps the Modify list)
  _end_save_loading();
  quorel::save_preferences(
      {{"last_directory", platform::utf8_of(platform::path_from_utf8(destination).parent_path())},
       {quorel::RECENT_FILES_KEY, quorel::recent_files_with(destination)}});
  std::string message = text("save_success", "Fichier sauvegardé !");
  if (!beyond.empty()) message += "\n" + beyond_pages_note(get_t(), beyond);
  dialogs.show_info(text("success", "Succès"), message);
  return true;
}
