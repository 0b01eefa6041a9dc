#pragma once
// Page lists as users type them ("1,3-5", "7-" for 7 to the end; pages from 1) and merge
// sources "IN[:PAGES]".
//
// A source argument is split at its last ':' only when what follows is empty or has the form
// of a page list (digits, ',' and '-'); otherwise the whole argument is the path. So "a:b.pdf"
// is a path, "scan.pdf:2-4" is pages 2 to 4 of scan.pdf, and a file whose name itself ends in
// ":2" is given whole as "name:2:" (an empty list means every page).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct PageRange {
  int first = 1;  // from 1
  int last = 1;   // from 1; TO_END: the last page of the document
  static constexpr int TO_END = -1;
};
using PageList = std::vector<PageRange>;

// True when `text` has the form of a page list: one or more items separated by ',', each
// digits, digits '-' digits, or digits '-'.
bool looks_like_page_list(std::string_view text);

// Throws UsageError for text that is not a page list, a page 0, a number too large, or a range
// that runs backwards ("5-3").
PageList parse_page_list(std::string_view text);

struct SourceSpec {
  std::string path;
  std::optional<PageList> pages;  // absent: every page
};
// Throws UsageError for an empty path or a bad page list.
SourceSpec parse_source_spec(const std::string& arg);

// The 0-based page indices of `pages` in a document of `page_count` pages, ascending and
// without repeats (as the Modify tab keeps them). Throws JobError for a page the document does
// not have.
std::set<int> resolve_pages(const PageList& pages, int page_count);

}  // namespace cli
