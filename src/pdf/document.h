#pragma once
// A PDF document opened from bytes held in memory. The bytes are read from the file once;
// the document never writes to that file, so a save can replace it atomically.
//
// Ownership: `Document` owns its MuPDF document and a reference to the bytes. All functions
// that can fail throw `pdf::Error` with MuPDF's description.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "pdf/context.h"

struct pdf_document;

namespace pdf {

using Bytes = std::vector<unsigned char>;

using PageSize = quorel::PageSize;  // points, as displayed (crop box, rotation applied)

// Why a file could not be opened, for a message in the user's language.
enum class OpenFailure {
  damaged,        // damaged beyond repair
  protected_pdf,  // needs a password
  not_pdf,        // not a PDF at all
  too_large,      // beyond a limit of the engine
  out_of_memory,
  unreadable,  // the file itself cannot be read (missing, a folder, no permission)
};

// A failure to read or open a file, with its kind. Its message is the library's or the
// system's own description.
class OpenError : public Error {
 public:
  OpenError(OpenFailure kind, const std::string& message, bool transient = false)
      : Error(message, transient), kind_(kind) {}
  OpenFailure kind() const noexcept { return kind_; }

 private:
  OpenFailure kind_;
};

// The kind of any failure of opening: an OpenError's own, memory for std::bad_alloc and
// transient errors, else damaged.
OpenFailure open_failure(const std::exception& e) noexcept;

// Thrown when a document needs a password to open: none was given, or the one given is wrong.
class PasswordError : public OpenError {
 public:
  PasswordError(const std::string& message, bool wrong)
      : OpenError(OpenFailure::protected_pdf, message), wrong_(wrong) {}
  // True when a password was given and refused.
  bool wrong() const { return wrong_; }

 private:
  bool wrong_ = false;
};

class Document {
 public:
  // Opens a PDF from bytes. Throws OpenError for damaged input and PasswordError for a file that
  // needs a password when `password` is empty or wrong (the user or the owner password). A file
  // that could only be opened by repair and has no page counts as damaged. A sound file with no
  // page opens (page_count() is 0: the editor shows an empty document). A file that was repaired
  // opens when it kept every page (one that lost some is refused with their count: a copy would
  // hold null pages). A file encrypted with an empty user password (owner password only) opens
  // like any other. A page tree claiming more pages than the file has objects is refused as
  // damaged (MuPDF checks it when counting), before anything is sized by the claim.
  static Document open_bytes(std::shared_ptr<const Bytes> bytes, const std::string& password = {});
  // Reads the whole file, then opens it from memory. Throws Error when it cannot be read.
  static Document open_file(const std::filesystem::path& path, const std::string& password = {});

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  int page_count() const;
  // Size of page `page` (from 0); throws Error for an index outside [0, page_count()).
  PageSize page_size(int page) const;
  // The sizes of all pages, in order (read them once per document, not per redraw).
  std::vector<PageSize> page_sizes() const;
  // The sizes of pages [first, first + count), each found through the page tree's counts:
  // reads only what those pages need, for a long document read in parts. Throws Error for a
  // range outside the document or a damaged tree.
  std::vector<PageSize> page_sizes(int first, int count) const;
  // The same, with none for a page whose size cannot be read: a damaged part of the tree costs
  // only its own pages, each then read alone.
  std::vector<std::optional<PageSize>> readable_page_sizes(int first, int count) const;
  // While on, every page lookup walks the page tree's counts to its page. MuPDF otherwise builds
  // a map of all pages at the first lookup, which parses every page dictionary first: 76 ms for
  // a 2415-page manual, before its first screen can show. A view that reads a long document in
  // parts turns this on until it has read every page once.
  void look_up_pages_by_walking(bool on) const;
  // True when the file was damaged and MuPDF rebuilt its cross-reference table to open it.
  // Opening meets every object, so that a repair happens then, before any change: MuPDF repairs
  // when it first meets a broken object, and a repair drops every change made before it.
  bool was_repaired() const { return repaired_; }
  // True when MuPDF has repaired the document since it was opened (changes made before that
  // are lost).
  bool repaired_since_open() const;
  // For a document that was repaired to open: each page whose contents, fonts or pictures lead
  // to objects the file no longer holds, with what it lost.
  // Empty for a document that opened soundly.
  struct LostPage {
    int page = 0;       // from 0
    std::string parts;  // what it lost, by kind and resource name: "font F1, picture Im3"
  };
  std::vector<LostPage> lost_parts() const;
  // Rebuilds the cross-reference table from the file's objects now, as a repair does (call it
  // before any change). Does nothing to a document already repaired.
  void repair();
  // The bytes the document was opened from.
  const std::shared_ptr<const Bytes>& bytes() const { return bytes_; }
  // The password it was opened with: empty when none was needed. Opening `bytes()` again (a
  // save burns into a fresh copy) needs it too.
  const std::string& password() const { return password_; }
  // Whether the file is encrypted, also when it opened without a password (an owner password
  // only restricts what readers allow).
  bool encrypted() const;
  // The MuPDF document, for the implementation files of src/pdf/ only.
  pdf_document* raw() const { return doc_; }

  // The whole document written into memory by the one writer (pdf/write.h).
  Bytes save_to_bytes() const;

 private:
  Document(pdf_document* doc, std::shared_ptr<const Bytes> bytes, std::string password);
  static Document open_bytes_unchecked(std::shared_ptr<const Bytes> bytes,
                                       const std::string& password);
  pdf_document* doc_ = nullptr;
  std::shared_ptr<const Bytes> bytes_;
  std::string password_;
  bool repaired_ = false;
};

// Reads a whole regular file. Throws Error (with the system's reason) when it cannot be read;
// a device or a named pipe is refused ("not a regular file") rather than read without end.
Bytes read_file(const std::filesystem::path& path);

}  // namespace pdf
