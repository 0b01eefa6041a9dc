#pragma once
// A new document from chosen pages of several sources: the merge of the Modify tab and the
// combined document handed over to the editor.
//
// Sources are taken in list order; each gives its kept pages in ascending page order. A
// source without kept pages is skipped without being opened. A source is read from `data`
// when it holds bytes (a document handed over from the editor), otherwise from the file at
// `path`. Each page is copied with its annotations, except links to pages that are not in
// the new file; nothing of the sources' document level is carried (see pdf/page_copy.h).
//
// Throws `pdf::Error` with the reason, after the source's name: a source that cannot be read or
// opened (damaged, password-protected), a kept page the source does not have (a file changed
// since its pages were chosen). Each source is read and opened once. A page is written turned by
// its entry in `turns`. The result is the new file's bytes (no file is written); with no kept page
// at all it is a valid document without pages.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/page_copy.h"

namespace quorel {

struct PageSource {
  std::filesystem::path path;
  std::shared_ptr<const pdf::Bytes> data;  // when set, used instead of `path`
  std::set<int> pages_to_keep;             // 0-based page indices
  std::string password{};                  // for a protected file; empty for none
  // When set, the source opened already (from `data` or `path`): used instead of opening it
  // again, and consumed by the copy.
  std::shared_ptr<pdf::Document> opened{};
  // Degrees clockwise (multiples of 90) a page is turned in the new file, on top of its own
  // rotation; pages not named are not turned.
  std::map<int, int> turns{};
  // How a failure names the source; the file's name when empty.
  std::string name{};
};

// Written by the one writer (pdf/write.h), with its garbage collection policy. `progress` is
// told the pages copied so far (see pdf::copy_pages), first 0 before any source is read.
pdf::Bytes copy_pages_to_new_document(const std::vector<PageSource>& sources,
                                      const pdf::CopyProgress& progress = {});

}  // namespace quorel
