#include "gui/app/word_cache.h"

namespace app {

bool WordCache::holds(const pdf::Document& doc) const {
  // Owner comparison: the bytes' control block stays allocated while the weak reference
  // lives, so no later document can come to look like the one cached.
  const auto& bytes = doc.bytes();
  return !doc_.owner_before(bytes) && !bytes.owner_before(doc_);
}

bool WordCache::contains(const pdf::Document& doc, int page) const {
  return holds(doc) && pages_.count(page) != 0;
}

void WordCache::clear() noexcept {
  pages_.clear();
  doc_.reset();
}

const std::vector<quorel::Word>& WordCache::words(const pdf::Document& doc, int page) {
  if (!holds(doc)) {
    clear();
    doc_ = doc.bytes();
  }
  if (auto it = pages_.find(page); it != pages_.end()) return it->second;
  std::vector<quorel::Word> found;
  try {
    found = quorel::get_page_words(doc, page);
    // A click on a word collects that word alone, and its censure box stays on its line.
    quorel::trim_adjacent_lines(found);
  } catch (const pdf::Error&) {
    // A page that cannot be read offers nothing to censor; it is not tried again.
    found.clear();
  }
  return pages_[page] = std::move(found);
}

}  // namespace app
