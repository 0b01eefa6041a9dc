// The recovery copy of unsaved work: written a few seconds after each change, offered back at
// the next start when the files it was made on are unchanged, removed once the work is saved
// or discarded; and the end the system asks for (logout, shutdown), which keeps the copy and
// the preferences before the window goes.

#include "model/recovery.h"

#include <algorithm>
#include <filesystem>

#include "gui/app/editor.h"
#include "gui/app/merge.h"
#include "gui/app/password_prompt.h"
#include "model/atomic_write.h"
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

const std::string& PDFEditorV10::_checksum_of_bytes(
    Checksum& slot, const std::shared_ptr<const pdf::Bytes>& bytes) {
  if (slot.first.lock() != bytes) slot = {bytes, pdf::sha256_hex(bytes ? *bytes : pdf::Bytes{})};
  return slot.second;
}

bool PDFEditorV10::_keep_recovery_base(const std::shared_ptr<const pdf::Bytes>& bytes) {
  std::error_code ec;
  if (_recovery_base.lock() == bytes && std::filesystem::exists(quorel::recovery_base_file(), ec))
    return true;
  try {
    std::filesystem::create_directories(quorel::data_dir(), ec);
    quorel::atomic_write(quorel::recovery_base_file(), *bytes);
    _recovery_base = bytes;
    _recovery_base_written = true;
    return true;
  } catch (const std::exception&) {
    _recovery_base.reset();
    return false;
  }
}

quorel::RecoveryCopy PDFEditorV10::_recovery_copy() {
  quorel::RecoveryCopy copy;
  if (session.doc && session.doc->bytes() && session.current_file_path && editing.modified()) {
    const std::shared_ptr<const pdf::Bytes>& bytes = session.doc->bytes();
    const std::string& opened = _checksum_of_bytes(_doc_checksum, bytes);
    quorel::RecoveryCopy::Editor editor{{*session.current_file_path, opened}, annotations().list()};
    if (session.last_saved_bytes && session.last_saved_bytes != bytes) {
      // A save rewrote the file with the records drawn in; they apply to the bytes the
      // document was opened from, which the copy keeps beside it from now on.
      if (_keep_recovery_base(bytes)) {
        editor.file.checksum = _checksum_of_bytes(_saved_checksum, session.last_saved_bytes);
        editor.base =
            quorel::RecoveredFile{platform::utf8_of(quorel::recovery_base_file()), opened};
        copy.editor = std::move(editor);
      }
    } else {
      copy.editor = std::move(editor);
    }
  } else if (session.doc && !session.current_file_path && editing.modified() &&
             _taken_from_modify && _taken_from_modify->doc.lock() == session.doc->bytes()) {
    // A document made from the Modify tab's files lives in memory only: the copy keeps the
    // list it was made from, to make it again.
    quorel::RecoveryCopy::FromModify from{{}, annotations().list()};
    bool whole = true;
    for (const SourceMark& m : _taken_from_modify->sources) {
      std::string sum = m.path && !m.data.lock() ? _checksum_of_file(*m.path) : "";
      if (sum.empty()) {
        whole = false;  // a document from the editor, or a file gone: it cannot be made again
        break;
      }
      from.made_from.push_back({{*m.path, std::move(sum)}, m.pages, m.turns});
    }
    if (whole && !from.made_from.empty()) copy.from_modify = std::move(from);
  }
  if (_modify_has_unsaved_work()) {
    // A document handed over from the editor lives only in memory: it is the editor's work.
    for (const ModifyTab::Source& s : merge_tab->sources) {
      if (!s.path || s.from_edit) continue;
      std::string sum = _checksum_of_file(*s.path);
      if (sum.empty()) continue;
      copy.modify.push_back({{*s.path, std::move(sum)}, s.pages_to_keep, s.turns});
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
      if (_recovery_written || _recovery_base_written) quorel::remove_recovery();
      _recovery_written = _recovery_base_written = false;
      _recovery_base.reset();
      _last_recovery.reset();
      return;
    }
    if (_last_recovery && *_last_recovery == copy) return;
    quorel::write_recovery(copy);
    _recovery_written = true;
    _last_recovery = copy;
    if (!(copy.editor && copy.editor->base) && _recovery_base_written) {
      std::error_code ec;
      std::filesystem::remove(quorel::recovery_base_file(), ec);
      _recovery_base.reset();
      _recovery_base_written = false;
    }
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
  _recovery_written = _recovery_base_written = false;
  _last_recovery.reset();
  _recovery_base.reset();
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
  if (copy->editor) {
    // The base, when there is one, is the copy's own file, wherever the copy says it is.
    if (copy->editor->base)
      copy->editor->base->path = platform::utf8_of(quorel::recovery_base_file());
    if (!unchanged(copy->editor->file) || (copy->editor->base && !unchanged(*copy->editor->base)))
      copy->editor.reset();
  }
  auto all_unchanged = [](const std::vector<quorel::RecoveryCopy::Source>& list) {
    return std::all_of(list.begin(), list.end(),
                       [](const quorel::RecoveryCopy::Source& s) { return unchanged(s.file); });
  };
  if (!all_unchanged(copy->modify)) copy->modify.clear();
  if (copy->from_modify && !all_unchanged(copy->from_modify->made_from)) copy->from_modify.reset();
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
  auto names_of = [](const std::vector<quorel::RecoveryCopy::Source>& list) {
    std::string names;
    for (const auto& s : list) names += (names.empty() ? "" : ", ") + file_name(s.file.path);
    return names;
  };
  if (copy->from_modify) {
    what += "\n• " + quorel::tr(t, "tab_edit") + " : " + names_of(copy->from_modify->made_from) +
            " (" + std::to_string(copy->from_modify->records.size()) + " " +
            quorel::tr(t, "recovery_objects", "objets") + ")";
  }
  if (!copy->modify.empty())
    what += "\n• " + quorel::tr(t, "tab_merge") + " : " + names_of(copy->modify);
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

  if (copy->from_modify && merge_tab) {
    _restore_modify_list(copy->from_modify->made_from);
    std::optional<pdf::Document> doc = merge_tab->get_filtered_document().first;
    if (doc) {
      const std::string name = merge_tab->first_source_file_name();
      _load_document_from_modify(std::move(*doc));
      if (session.doc) {
        _taken_from_modify = TakenFromModify{session.doc->bytes(), _modify_source_marks()};
        session.proposed_file_name = name;
        _restore_records(std::move(copy->from_modify->records));
      }
    }
  }
  if (!copy->modify.empty() && merge_tab) {
    if (!copy->from_modify || copy->modify != copy->from_modify->made_from)
      _restore_modify_list(copy->modify);
    if (!copy->from_modify) tabview.set(tab_names.merge);
  }
  if (copy->editor) {
    if (copy->editor->base) {
      _reopen_over_base(copy->editor->file.path);
    } else {
      open_pdf_path(copy->editor->file.path);
    }
    if (session.doc && session.current_file_path == copy->editor->file.path)
      _restore_records(std::move(copy->editor->records));
  }
  // The copy stays until the work is saved or discarded; it is rewritten as it changes.
  _autosave_now();
}

void PDFEditorV10::_restore_modify_list(const std::vector<quorel::RecoveryCopy::Source>& list) {
  merge_tab->listbox.clear();
  merge_tab->sources.clear();
  std::vector<std::string> paths;
  for (const auto& s : list) paths.push_back(s.file.path);
  merge_tab->_add_paths(paths);
  for (ModifyTab::Source& source : merge_tab->sources) {
    for (const auto& s : list) {
      if (source.path != s.file.path) continue;
      std::set<int> kept;
      std::set_intersection(source.pages_to_keep.begin(), source.pages_to_keep.end(),
                            s.pages_to_keep.begin(), s.pages_to_keep.end(),
                            std::inserter(kept, kept.begin()));
      // Turns of pages the file has (all of them are kept when it is added).
      source.turns.clear();
      for (const auto& [page, degrees] : s.turns)
        if (source.pages_to_keep.count(page)) source.turns[page] = degrees;
      source.pages_to_keep = std::move(kept);
    }
  }
  merge_tab->_refresh_display();
}

void PDFEditorV10::_restore_records(quorel::AnnotationList records) {
  // Pages the document does not have take no record.
  std::erase_if(records, [&](const quorel::Annotation& r) {
    return r.page < 0 || r.page >= session.total_pages;
  });
  editing.set_annotations(std::move(records));
  _set_document_modified(true);
  update_view();
  tabview.set(tab_names.edit);
}

void PDFEditorV10::_reopen_over_base(const std::string& path) {
  // As the editor stood: the document opened from the bytes before the first save, its file
  // holding what that save wrote (the next save draws every record into the bytes opened).
  try {
    const std::filesystem::path file = platform::path_from_utf8(path);
    const std::optional<platform::FileStamp> stamp = platform::file_stamp(file);
    auto saved = std::make_shared<const pdf::Bytes>(pdf::read_file(file));
    std::optional<pdf::Document> doc = app::open_asking_password(
        dialogs, get_t(),
        std::make_shared<const pdf::Bytes>(pdf::read_file(quorel::recovery_base_file())),
        file_name(path));
    if (!doc) return;  // the password prompt cancelled: nothing to report
    _set_document(std::move(*doc));
    session.current_file_path = path;
    session.file_stamp = stamp;
    _start_without_records();
    session.last_saved_bytes = std::move(saved);
  } catch (const std::exception& e) {
    _show_error("err_pdf_open", "Impossible d'ouvrir le PDF.", e.what());
  }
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
