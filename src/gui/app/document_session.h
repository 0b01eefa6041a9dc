#pragma once
// DocumentSession: the document the editor works on, apart from how it is shown. It owns the
// open document, the file it came from with that file's stamp, the bytes of the last save, the
// protection choice for saves, the name proposed for a first save, and the records with their
// selection and history (quorel::EditingModel). The window's view caches stay in EditorState.
//
// Its save is the part that needs no window: the records burned into a fresh copy of the
// document's bytes, then the file replaced whole; the questions and messages around it are
// the editor's (saving.cpp).

#include <memory>
#include <optional>
#include <string>

#include "model/editing_model.h"
#include "pdf/document.h"
#include "pdf/ops/burn.h"
#include "platform/file_replace.h"

namespace app {

class DocumentSession {
 public:
  // The open document; none before the first open.
  std::optional<pdf::Document> doc;
  int total_pages = 0;
  // The file the document was opened from or last saved to; none for a document without one.
  std::optional<std::string> current_file_path;
  // The name the save dialog proposes for a document without a file: the first source's file
  // name for a document from the Modify tab (set by the hand-over), else empty.
  std::string proposed_file_name;
  // Whether saves of a protected document keep its protection: true for each new document,
  // then the save dialog's choice.
  bool keep_protection = true;
  // The whole file as the last successful save wrote it; null until a save of the document
  // that is open now (opening and the hand-over reset it).
  std::shared_ptr<const pdf::Bytes> last_saved_bytes;
  // The stamp of `current_file_path` when the editor last read or wrote it: a plain save asks
  // before it writes over another program's change. None for a document without a file.
  std::optional<platform::FileStamp> file_stamp;

  // The records, the selection, the object clipboard and the undo history.
  quorel::EditingModel editing;

  // Makes `document` the open one: not saved yet, protection kept, no file stamp. The path and
  // the records are the caller's (opening and the hand-over each set them).
  void set_document(pdf::Document document);

  // True when the file at `path` changed since the editor read or wrote it; false when it is
  // gone or its stamp is unknown (nothing to lose).
  bool changed_on_disk(const std::string& path) const;

  // The bytes a save would write: the records burned into a fresh copy of the document's
  // bytes, with the document's password and protection choice, all its pages. Throws on a
  // failure (nothing is written).
  pdf::Bytes burn(bool compress_images, bool remove_copies_beyond_pages,
                  quorel::BurnReport* report) const;
  // Replaces the file at `destination` by `bytes`, whole or not at all (throws then, and the
  // session is unchanged); then the session's file is `destination`, saved as it stands.
  void write(const std::string& destination, pdf::Bytes bytes);
};

}  // namespace app
