#pragma once
// The recovery copy: the unsaved work of the editor and of the Modify tab, kept in the user's
// data folder so that a program killed, or a session ended, loses none of it. It holds no
// document, only what the work is made of: the annotation records of the editor's file and
// the Modify tab's list (files and the pages kept), each with the file's path and the checksum
// of its bytes, so that the work is offered back only on the very files it was made on.
//
// The file is outside input at the next start: one that cannot be read, or that does not hold
// what is described here, counts as absent.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/annotations.h"

namespace quorel {

// A file the work was made on: its path (UTF-8) and the checksum of its bytes then.
struct RecoveredFile {
  std::string path;
  std::string checksum;
  bool operator==(const RecoveredFile&) const = default;
};

struct RecoveryCopy {
  struct Editor {
    RecoveredFile file;  // the document's file, with the checksum of what it holds now
    AnnotationList records;
    // Once a save has rewritten `file`, the bytes the records apply to (those the document
    // was opened from) live only in the copy: `recovery_base_file()`, with their checksum.
    std::optional<RecoveredFile> base{};
    bool operator==(const Editor&) const = default;
  };
  struct Source {
    RecoveredFile file;
    std::set<int> pages_to_keep;
    std::map<int, int> turns{};  // page index → degrees clockwise (90, 180 or 270)
    bool operator==(const Source&) const = default;
  };
  // The editor's document made from the Modify tab's list (it has no file): the list it was
  // made from, and the records on it.
  struct FromModify {
    std::vector<Source> made_from;
    AnnotationList records;
    bool operator==(const FromModify&) const = default;
  };
  std::optional<Editor> editor;
  std::optional<FromModify> from_modify{};
  std::vector<Source> modify{};

  bool empty() const { return !editor && !from_modify && modify.empty(); }
  bool operator==(const RecoveryCopy&) const = default;
};

// `recovery.json` in the user's data folder (`data_dir()`).
std::filesystem::path recovery_file();
// `recovery-base.pdf` beside it: the bytes an editor part's records apply to, when its file
// no longer holds them.
std::filesystem::path recovery_base_file();

nlohmann::ordered_json recovery_to_json(const RecoveryCopy& copy);
// Throws std::runtime_error (RecordFormatError for the records) when `value` is not such a copy.
RecoveryCopy recovery_from_json(const nlohmann::json& value);

// Writes the copy atomically (model/atomic_write), creating the folder. Throws
// std::system_error when it cannot be written.
void write_recovery(const RecoveryCopy& copy);
// The copy as stored; none when there is none or it cannot be read. Never throws.
std::optional<RecoveryCopy> read_recovery() noexcept;
// Removes the stored copy and its base; a missing one is no error. Never throws.
void remove_recovery() noexcept;

}  // namespace quorel
