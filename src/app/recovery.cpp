// The recovery copy of unsaved work: written a few seconds after each change, offered back at
// the next start when the files it was made on are unchanged, removed once the work is saved
// or discarded; and the end the system asks for (logout, shutdown), which keeps the copy and
// the preferences before the window goes.

#include "core/recovery.h"

#include <algorithm>
#include <filesystem>

#include "app/editor.h"
#include "app/merge.h"
#include "pdf/checksum.h"
#include "platform/termination.h"
#include "platform/utf8_path.h"

namespace {

std::string file_name(const std::string& path) {
  return platform::utf8_of(platform::path_from_utf8(path).filename());
}

// Whether the file at `f.path` still has the bytes the work was made on.
bool unchanged(const quorel::RecoveredFile& f) {
  try {
    return pdf::file_sha256_hex(platform::path_from_utf8(f.path)) == f.checksum;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void PDFEditorV10::_work_changed() {
  if (closed_) return;
  // One write a few seconds after the last of a burst of changes (a drag makes one per motion).
  if (_autosave_job) interp.cancel(_autosave_job);
  _autosave_job = interp.after(AUTOSAVE_DELAY_MS, [this] {
    _autosave_job = 0;
    _autosave_now();
  });
}

std::string PDFEditorV10::_checksum_of_file(const std::string& path) {
  const std::filesystem::path p = platform::path_from_utf8(path);
  const std::optional<platform::FileStamp> stamp = platform::file_stamp(p);
  if (!stamp) return "";
  auto it = _file_checksums.find(path);
  if (it != _file_checksums.end() && it->second.first == *stamp) return it->second.second;
  try {
    std::string sum = pdf::file_sha256_hex(p);
    _file_checksums[path] = {*stamp, sum};
    return sum;
  } catch (const std::exception&) {
    return "";
  }
}

quorel::RecoveryCopy PDFEditorV10::_recovery_copy() {
  quorel::RecoveryCopy copy;
  // The records apply to the bytes the document was opened from; once a save has rewritten
  // its file they are on disk no more, and a copy could never be offered back.
  if (state.doc && state.current_file_path && !state._last_saved_bytes && editing.modified()) {
    const std::shared_ptr<const pdf::Bytes>& bytes = state.doc->bytes();
    if (_doc_checksum.first.lock() != bytes)
      _doc_checksum = {bytes, pdf::sha256_hex(bytes ? *bytes : pdf::Bytes{})};
    copy.editor = quorel::RecoveryCopy::Editor{{*state.current_file_path, _doc_checksum.second},
                                               annotations().list()};
  }
  if (_modify_has_unsaved_work()) {
    // A document handed over from the editor lives only in memory: it is the editor's work.
    for (const ModifyTab::Source& s : merge_tab->sources) {
      if (!s.path || s.from_edit) continue;
      std::string sum = _checksum_of_file(*s.path);
      if (sum.empty()) continue;
      copy.modify.push_back({{*s.path, std::move(sum)}, s.pages_to_keep});
    }
  }
  return copy;
}

void PDFEditorV10::_autosave_now() {
  if (_autosave_job) {
    interp.cancel(_autosave_job);
    _autosave_job = 0;
  }
  try {
    const quorel::RecoveryCopy copy = _recovery_copy();
    if (copy.empty()) {
      if (_recovery_written) quorel::remove_recovery();
      _recovery_written = false;
      _last_recovery.reset();
      return;
    }
    if (_last_recovery && *_last_recovery == copy) return;
    quorel::write_recovery(copy);
    _recovery_written = true;
    _last_recovery = copy;
  } catch (const std::exception&) {
    // A copy that cannot be written (a full disk, a folder without rights) must not stop the
    // work it protects; the next change tries again.
    _last_recovery.reset();
  }
}

void PDFEditorV10::_discard_recovery() {
  if (_autosave_job) {
    interp.cancel(_autosave_job);
    _autosave_job = 0;
  }
  quorel::remove_recovery();
  _recovery_written = false;
  _last_recovery.reset();
}

void PDFEditorV10::offer_recovery() {
  std::optional<quorel::RecoveryCopy> copy = quorel::read_recovery();
  if (!copy) {
    // Unreadable, it would never be offered: it goes.
    std::error_code ec;
    if (std::filesystem::exists(quorel::recovery_file(), ec)) quorel::remove_recovery();
    return;
  }
  // Only work made on files that are still as they were: on another file the records would
  // land on other pages and other words.
  if (copy->editor && !unchanged(copy->editor->file)) copy->editor.reset();
  if (!std::all_of(copy->modify.begin(), copy->modify.end(),
                   [](const quorel::RecoveryCopy::Source& s) { return unchanged(s.file); }))
    copy->modify.clear();
  if (copy->empty()) {
    quorel::remove_recovery();
    return;
  }

  const quorel::TextTable t = get_t();
  std::string what;
  if (copy->editor) {
    what += "\n• " + file_name(copy->editor->file.path) + " (" +
            std::to_string(copy->editor->records.size()) + " " +
            quorel::tr(t, "recovery_objects", "objets") + ")";
  }
  if (!copy->modify.empty()) {
    std::string names;
    for (const auto& s : copy->modify)
      names += (names.empty() ? "" : ", ") + file_name(s.file.path);
    what += "\n• " + quorel::tr(t, "tab_merge") + " : " + names;
  }
  const platform::Answer answer = dialogs.ask_yes_no_cancel(
      quorel::tr(t, "recovery_title", "Récupérer le travail non enregistré ?"),
      quorel::tr(t, "recovery_offer", "Quorel s'est arrêté sans que ce travail soit enregistré :") +
          what + "\n\n" +
          quorel::tr(t, "recovery_question",
                     "Oui : le récupérer.\nNon : l'abandonner.\nAnnuler : décider au prochain "
                     "démarrage."));
  if (answer == platform::Answer::cancel) return;
  if (answer == platform::Answer::no) {
    _discard_recovery();
    return;
  }

  if (!copy->modify.empty() && merge_tab) {
    std::vector<std::string> paths;
    for (const auto& s : copy->modify) paths.push_back(s.file.path);
    merge_tab->_add_paths(paths);
    for (ModifyTab::Source& source : merge_tab->sources) {
      for (const auto& s : copy->modify) {
        if (source.path != s.file.path) continue;
        std::set<int> kept;
        std::set_intersection(source.pages_to_keep.begin(), source.pages_to_keep.end(),
                              s.pages_to_keep.begin(), s.pages_to_keep.end(),
                              std::inserter(kept, kept.begin()));
        source.pages_to_keep = std::move(kept);
      }
    }
    merge_tab->_refresh_display();
    tabview.set(tab_names.merge);
  }
  if (copy->editor) {
    open_pdf_path(copy->editor->file.path);
    if (state.doc && state.current_file_path == copy->editor->file.path) {
      // Pages the document does not have take no record.
      quorel::AnnotationList records;
      for (auto& r : copy->editor->records)
        if (r.page >= 0 && r.page < state.total_pages) records.push_back(std::move(r));
      editing.set_annotations(std::move(records));
      _set_document_modified(true);
      update_view();
      tabview.set(tab_names.edit);
    }
  }
  // The copy stays until the work is saved or discarded; it is rewritten as it changes.
  _autosave_now();
}

void PDFEditorV10::_watch_termination() {
  const std::optional<int> fd = platform::termination_handle();
  if (!fd) return;
  _termination_watch = interp.watch_readable(*fd, [this] { _on_terminate(); });
}

void PDFEditorV10::_on_terminate() {
  if (closed_) return;
  // No question: the session is ending. The work goes to the recovery copy, offered back at
  // the next start, and the window's preferences are stored as at a close.
  _autosave_now();
  _store_closing_preferences();
  if (page_view) page_view->set_document(nullptr);
  closed_ = true;
  interp.try_call({"destroy", "."});
}
