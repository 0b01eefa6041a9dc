// The hand-over of the document between the two tabs, the editor's side: picking a tab
// installs the Modify tab's kept pages in the editor, or hands the editor's document over to
// the Modify tab.

#include <algorithm>

#include "gui/app/editor.h"
#include "gui/app/merge.h"
#include "model/page_layout.h"

namespace {
// The pages from which the copy handed to the editor shows its progress.
constexpr int kHandOverProgressFrom = 200;
}  // namespace

void PDFEditorV10::_on_tab_changed(const std::string& selected_tab) {
  try {
    const std::string label = selected_tab.empty() ? tabview.get() : selected_tab;
    const quorel::TextTable t = get_t();
    if (label == quorel::tr(t, "tab_edit")) {
      _hand_over_to_editor(label);
    } else if (label == quorel::tr(t, "tab_merge")) {
      _hand_over_to_modify();
    }
  } catch (const std::exception& e) {
    _show_error("err_pdf_corrupt", "Fichier PDF corrompu ou invalide.", e.what());
  }
}

void PDFEditorV10::_hand_over_to_editor(const std::string& edit_label) {
  if (!merge_tab) return;
  // Back from the Modify tab without a change there: handing the editor its own copy back
  // would only drop its objects, its history and its file.
  if (_modify_holds_handed_copy()) return;
  // The list as it stood when the editor's document was made from it: the editor shows it
  // already, with whatever was done there since.
  if (_editor_made_from_modify_list()) return;
  // A long list is copied in steps whose count the loading panel shows (the copy keeps the
  // event loop until it ends); the panel goes however the copy ends.
  const auto progress = [this](int done, int total) {
    if (total >= kHandOverProgressFrom)
      _show_loading(quorel::batch_progress_text(text("loading", "Chargement..."), done, total));
  };
  const auto end_progress = [this] {
    if (page_view->loading())
      _show_loading();
    else
      _hide_loading();
  };
  std::optional<pdf::Document> doc = merge_tab->get_filtered_document(progress).first;
  end_progress();
  if (!doc) return;
  bool saved = false;
  if (session.doc && !_settle_unsaved_changes(&saved)) {
    // The editor keeps its work; selecting from here starts no hand-over.
    tabview.set(edit_label);
    return;
  }
  // The save may have rewritten one of the Modify tab's files: build from what is on disk now.
  if (saved) {
    doc = merge_tab->get_filtered_document(progress).first;
    end_progress();
    if (!doc) return;
  }
  const std::string name = merge_tab->first_source_file_name();
  const std::shared_ptr<const pdf::Bytes> before = session.doc ? session.doc->bytes() : nullptr;
  _load_document_from_modify(std::move(*doc));
  // Only a document that was installed (a failure leaves the old one) comes from the list.
  if (session.doc && session.doc->bytes() != before) {
    _taken_from_modify = TakenFromModify{session.doc->bytes(), _modify_source_marks()};
    session.proposed_file_name = name;
  }
}

std::vector<PDFEditorV10::SourceMark> PDFEditorV10::_modify_source_marks() const {
  std::vector<SourceMark> marks;
  if (!merge_tab) return marks;
  for (const ModifyTab::Source& s : merge_tab->sources)
    marks.push_back({s.path, s.pages_to_keep, s.data, s.turns});
  return marks;
}

bool PDFEditorV10::_modify_list_replaceable() const {
  if (!merge_tab || merge_tab->sources.empty() || _modify_holds_handed_copy()) return true;
  return _editor_made_from_modify_list();
}

bool PDFEditorV10::_editor_made_from_modify_list() const {
  if (!merge_tab || !_taken_from_modify || !session.doc ||
      _taken_from_modify->doc.lock() != session.doc->bytes())
    return false;
  const std::vector<SourceMark> now = _modify_source_marks();
  const std::vector<SourceMark>& then = _taken_from_modify->sources;
  return std::equal(now.begin(), now.end(), then.begin(), then.end(),
                    [](const SourceMark& a, const SourceMark& b) {
                      return a.path == b.path && a.pages == b.pages && a.turns == b.turns &&
                             a.data.lock() == b.data.lock();
                    });
}

bool PDFEditorV10::_modify_has_unsaved_work() const {
  if (!merge_tab || merge_tab->sources.empty() || _modify_holds_handed_copy()) return false;
  if (merge_tab->unchanged_since_merge()) return false;
  // The editor's document was made from this very list and saved: the file holds the work.
  if (session.last_saved_bytes && _modify_list_replaceable()) return false;
  return true;
}

void PDFEditorV10::_hand_over_to_modify() {
  // A document without pages would replace the Modify tab's list by an entry with nothing in
  // it: the list stays as it is.
  if (!session.doc || !merge_tab || session.total_pages == 0) return;
  // Back with the document the list made and nothing done to it: the list stays as the user
  // left it (struck pages with their restore buttons, turns), rather than becoming one entry.
  if (!editing.modified() && !session.last_saved_bytes && _editor_made_from_modify_list()) return;
  const std::shared_ptr<const pdf::Bytes> from = _handover_source_bytes();
  // The Modify tab already shows this very document, untouched: a new copy would only make
  // it render every thumbnail again.
  if (_handed_over && _handed_over->from.lock() == from && _modify_holds_handed_copy()) return;
  // Files collected there and their struck pages are the user's work: asked about first.
  if (!_modify_list_replaceable()) {
    const quorel::TextTable t = get_t();
    const platform::Answer answer = dialogs.ask_yes_no_cancel(
        quorel::tr(t, "replace_sources_title", "Remplacer la liste des fichiers ?"),
        quorel::tr(t, "replace_sources",
                   "Les fichiers de l'onglet Modifier et leurs pages barrées vont être remplacés "
                   "par le document de l'éditeur. Continuer ?"));
    // No: the Modify tab shows its own list; cancel: back to the editor, as it was.
    if (answer == platform::Answer::cancel) tabview.set(tab_names.edit);
    if (answer != platform::Answer::yes) return;
  }
  // The open document stays as it was opened (a save burns into a copy), so what a save wrote
  // is handed over instead: the objects travel drawn into its pages.
  std::optional<pdf::Document> saved;
  const pdf::Document* doc = &*session.doc;
  if (from != session.doc->bytes()) {
    try {
      // Written with the document's protection unless the user removed it; the password that
      // opened the document opens it (and is ignored when none is needed).
      saved.emplace(pdf::Document::open_bytes(from, session.doc->password()));
    } catch (const std::exception& e) {
      _show_error("err_pdf_corrupt", "Fichier PDF corrompu ou invalide.", e.what());
      return;
    }
    doc = &*saved;
  }
  if (!merge_tab->load_document_from_edit(doc)) return;
  const ModifyTab::Source& source = merge_tab->sources.front();
  _handed_over = HandedOver{from, source.data, static_cast<int>(source.pages_to_keep.size())};
}

bool PDFEditorV10::_modify_holds_handed_copy() const {
  if (!_handed_over || !merge_tab) return false;
  const std::vector<ModifyTab::Source>& sources = merge_tab->sources;
  if (sources.size() != 1) return false;
  const ModifyTab::Source& s = sources.front();
  if (!s.from_edit || !s.data || s.data != _handed_over->copy.lock()) return false;
  // Every page still kept and none turned: the set holds only indices of the copy, so its size
  // tells.
  return static_cast<int>(s.pages_to_keep.size()) == _handed_over->pages && s.turns.empty();
}

std::shared_ptr<const pdf::Bytes> PDFEditorV10::_handover_source_bytes() const {
  if (session.last_saved_bytes) return session.last_saved_bytes;
  return session.doc ? session.doc->bytes() : nullptr;
}

void PDFEditorV10::_load_document_from_modify(pdf::Document doc) {
  try {
    // Cancels a pending batch before the old document goes, empties the page image cache,
    // hides the loading panel; throws before changing anything when `doc` has no page count.
    _set_document(std::move(doc));
    state.current_page = 0;
    session.current_file_path.reset();
    session.last_saved_bytes.reset();
    _start_without_records();
  } catch (const std::exception& e) {
    _show_error("err_pdf_corrupt", "Fichier PDF corrompu ou invalide.", e.what());
  }
}
