#pragma once
// The words of the open document's pages, for the censor mode's word layer: each page's words
// are read once per document (the open document's pages never change), whatever the zoom,
// so that the layer rebuilt after every pass of the page view reads no page again.
//
// Entries belong to one document: asking with another document forgets every entry first, so
// opening a file or taking over the Modify tab's pages can never show stale words. A page
// whose words cannot be read is remembered as having none (the layer skips it silently).
//
// Ownership: the cache owns its word lists. Never throws from words() except std::bad_alloc.

#include <map>
#include <memory>
#include <vector>

#include "pdf/document.h"
#include "pdf/ops/page_words.h"

namespace app {

class WordCache {
 public:
  // The words of page `page` of `doc`, read on first use; empty when the page has no
  // extractable text or cannot be read. The reference is valid until the next call.
  const std::vector<quorel::Word>& words(const pdf::Document& doc, int page);
  // Whether page `page` of `doc` is already read.
  bool contains(const pdf::Document& doc, int page) const;
  void clear() noexcept;
  std::size_t size() const { return pages_.size(); }

 private:
  bool holds(const pdf::Document& doc) const;
  std::map<int, std::vector<quorel::Word>> pages_;
  std::weak_ptr<const pdf::Bytes> doc_;  // identity of the document (its bytes' control block)
};

}  // namespace app
