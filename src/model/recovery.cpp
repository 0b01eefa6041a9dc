/*
 * Saves unsaved work as a JSON recovery copy and reads it back. A copy can hold an editor part, a
 * document made from a list of sources, and the list itself; the writers and readers for sources
 * and files are shared between these parts. Writing goes from recovery_to_json to an atomic write.
 * Reading checks each field's shape before using it and throws on the first mismatch, which
 * read_recovery turns into no copy at all, so a damaged file is never half restored.
 */
#include "model/recovery.h"

#include <limits>
#include <span>
#include <stdexcept>
#include <system_error>

#include "model/annotation_json.h"
#include "model/atomic_write.h"
#include "model/config.h"

namespace quorel {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A long sweep over a long document makes thousands of records, each some 300 bytes.
constexpr std::uintmax_t kMaxRecoveryBytes = 64ull * 1024 * 1024;
// The reader accepts this value alone, so raising it makes copies already on disk unreadable.
constexpr int kVersion = 1;

ordered_json file_to_json(const RecoveredFile& f) {
  ordered_json j = ordered_json::object();
  j["path"] = f.path;
  j["checksum"] = f.checksum;
  return j;
}

ordered_json sources_to_json(const std::vector<RecoveryCopy::Source>& list) {
  ordered_json sources = ordered_json::array();
  for (const RecoveryCopy::Source& s : list) {
    ordered_json o = ordered_json::object();
    o["file"] = file_to_json(s.file);
    o["pages_to_keep"] =
        ordered_json(std::vector<int>(s.pages_to_keep.begin(), s.pages_to_keep.end()));
    // Left out when empty; sources_from_json takes a missing key as no turns. Each turn is written
    // as a pair, such as [3, 90] for page index 3.
    if (!s.turns.empty()) {
      ordered_json turns = ordered_json::array();
      for (const auto& [page, degrees] : s.turns) turns.push_back({page, degrees});
      o["turns"] = std::move(turns);
    }
    sources.push_back(std::move(o));
  }
  return sources;
}

// Declared ahead because sources_from_json calls it before its definition.
RecoveredFile file_from_json(const json& j);

std::vector<RecoveryCopy::Source> sources_from_json(const json& list) {
  if (!list.is_array()) throw std::runtime_error("recovery copy: the list is not a list");
  std::vector<RecoveryCopy::Source> out;
  for (const json& o : list) {
    if (!o.is_object() || !o.contains("pages_to_keep") || !o["pages_to_keep"].is_array())
      throw std::runtime_error("recovery copy: a source without pages");
    // A missing "file" becomes a null value, which file_from_json rejects, so it needs no check of
    // its own here.
    RecoveryCopy::Source s{file_from_json(o.value("file", json())), {}};
    for (const json& p : o["pages_to_keep"]) {
      // The range is tested as long long because get<int> would narrow a larger number silently.
      if (!p.is_number_integer() || p.get<long long>() < 0 ||
          p.get<long long>() > std::numeric_limits<int>::max())
        throw std::runtime_error("recovery copy: a page that is no page index");
      s.pages_to_keep.insert(p.get<int>());
    }
    if (o.contains("turns")) {
      if (!o["turns"].is_array()) throw std::runtime_error("recovery copy: turns that are no list");
      for (const json& t : o["turns"]) {
        const bool pair =
            t.is_array() && t.size() == 2 && t[0].is_number_integer() && t[1].is_number_integer();
        // A malformed entry gets page −1, so the one test below rejects bad shapes and bad values
        // alike. A turn of 0 is refused too; a page without a turn has no entry.
        const long long page = pair ? t[0].get<long long>() : -1;
        const long long degrees = pair ? t[1].get<long long>() : 0;
        if (page < 0 || page > std::numeric_limits<int>::max() ||
            (degrees != 90 && degrees != 180 && degrees != 270))
          throw std::runtime_error("recovery copy: a turn that is no page and quarter turn");
        // If a page is listed twice, the later turn replaces the earlier one.
        s.turns[static_cast<int>(page)] = static_cast<int>(degrees);
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

RecoveredFile file_from_json(const json& j) {
  // The order of the tests matters: contains needs an object to find anything, and operator[] on a
  // const json must not be given a missing key.
  if (!j.is_object() || !j.contains("path") || !j["path"].is_string() || !j.contains("checksum") ||
      !j["checksum"].is_string())
    throw std::runtime_error("recovery copy: a file without path or checksum");
  RecoveredFile f{j["path"].get<std::string>(), j["checksum"].get<std::string>()};
  if (f.path.empty() || f.checksum.empty())
    throw std::runtime_error("recovery copy: an empty path or checksum");
  return f;
}

}  // namespace

fs::path recovery_file() {
  return data_dir() / "recovery.json";
}

fs::path recovery_base_file() {
  return data_dir() / "recovery-base.pdf";
}

ordered_json recovery_to_json(const RecoveryCopy& copy) {
  ordered_json j = ordered_json::object();
  j["version"] = kVersion;
  // The two optional parts are written when they are set, while "modify" is written even as an
  // empty list.
  if (copy.editor) {
    ordered_json e = ordered_json::object();
    e["file"] = file_to_json(copy.editor->file);
    e["records"] = annotations_to_json(copy.editor->records);
    if (copy.editor->base) e["base"] = file_to_json(*copy.editor->base);
    j["editor"] = std::move(e);
  }
  if (copy.from_modify) {
    ordered_json h = ordered_json::object();
    h["made_from"] = sources_to_json(copy.from_modify->made_from);
    h["records"] = annotations_to_json(copy.from_modify->records);
    j["from_modify"] = std::move(h);
  }
  j["modify"] = sources_to_json(copy.modify);
  return j;
}

RecoveryCopy recovery_from_json(const json& j) {
  if (!j.is_object() || !j.contains("version") || j["version"] != kVersion)
    throw std::runtime_error("recovery copy: not a copy of this version");
  RecoveryCopy copy;
  // A null part counts as absent, the same as a missing key.
  if (j.contains("editor") && !j["editor"].is_null()) {
    const json& e = j["editor"];
    if (!e.is_object() || !e.contains("records"))
      throw std::runtime_error("recovery copy: an editor part without records");
    copy.editor = RecoveryCopy::Editor{file_from_json(e.value("file", json())),
                                       annotations_from_json(e["records"])};
    // Unlike the editor part itself, a "base" that is present but null is an error, since
    // file_from_json throws on it.
    if (e.contains("base")) copy.editor->base = file_from_json(e["base"]);
  }
  if (j.contains("from_modify") && !j["from_modify"].is_null()) {
    const json& h = j["from_modify"];
    if (!h.is_object() || !h.contains("records") || !h.contains("made_from"))
      throw std::runtime_error("recovery copy: a document from the list without its list");
    copy.from_modify = RecoveryCopy::FromModify{sources_from_json(h["made_from"]),
                                                annotations_from_json(h["records"])};
    // A document from the list needs at least one source, whereas the "modify" list may be empty.
    if (copy.from_modify->made_from.empty())
      throw std::runtime_error("recovery copy: a document from an empty list");
  }
  if (j.contains("modify")) copy.modify = sources_from_json(j["modify"]);
  return copy;
}

void write_recovery(const RecoveryCopy& copy) {
  std::error_code ec;
  fs::create_directories(data_dir(), ec);  // a failure shows up in the write
  // Serializing comes before the write, so text that is not valid UTF-8 throws here and leaves the
  // copy already on disk as it was. `text` must stay alive during atomic_write, because the span
  // only points into it.
  const std::string text = recovery_to_json(copy).dump(1, ' ', false);
  atomic_write(recovery_file(),
               std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::optional<RecoveryCopy> read_recovery() noexcept {
  try {
    // The size limit goes to the reader with the path. The result is converted from ordered_json
    // to json, the type the parsing functions take.
    const std::optional<ordered_json> j = read_json_file(recovery_file(), kMaxRecoveryBytes);
    if (!j) return std::nullopt;
    RecoveryCopy copy = recovery_from_json(json(*j));
    // A well-formed copy with nothing in it is reported like a missing one, so the caller has one
    // case to handle.
    if (copy.empty()) return std::nullopt;
    return copy;
  } catch (...) {
    return std::nullopt;
  }
}

// Both removals are tried whatever the first one's outcome. A file that does not exist is no error
// for fs::remove, so calling this twice does no harm.
void remove_recovery() noexcept {
  std::error_code ec;
  fs::remove(recovery_file(), ec);
  fs::remove(recovery_base_file(), ec);
}

}  // namespace quorel
