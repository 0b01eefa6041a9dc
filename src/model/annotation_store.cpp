/*
 * Keeps the record list as the one source of truth and derives two indexes from it on demand.
 * Assignments go through `changed`, which flags both indexes, and the next lookup rebuilds only
 * the one it needs. `find` and `update` both resolve an id through `index_of`, so they agree on
 * which record an id means.
 */
#include "model/annotation_store.h"

namespace quorel {

AnnotationStore& AnnotationStore::operator=(const AnnotationStore& other) {
  if (this != &other) changed() = other.list_;
  return *this;
}

AnnotationStore& AnnotationStore::operator=(AnnotationStore&& other) noexcept {
  if (this != &other) {
    changed() = std::move(other.list_);
    // The source's list has just been moved from, so its indexes no longer describe it.
    other.changed();
  }
  return *this;
}

AnnotationStore& AnnotationStore::operator=(AnnotationList records) {
  changed() = std::move(records);
  return *this;
}

AnnotationStore& AnnotationStore::operator=(std::initializer_list<Annotation> records) {
  changed() = records;
  return *this;
}

const std::vector<size_t>& AnnotationStore::on_page(int page) const {
  if (!by_page_ok_) {
    // One walk over the list; a page's positions come in list order.
    by_page_.clear();
    for (size_t i = 0; i < list_.size(); ++i) by_page_[list_[i].page].push_back(i);
    by_page_ok_ = true;
  }
  // One shared empty vector gives pages without records something to refer to, without adding an
  // entry to the map.
  static const std::vector<size_t> none;
  auto it = by_page_.find(page);
  return it == by_page_.end() ? none : it->second;
}

std::optional<size_t> AnnotationStore::index_of(std::string_view id) const {
  if (!by_id_ok_) {
    by_id_.clear();
    by_id_.reserve(list_.size());
    // emplace keeps the first of several records with one id, as a search in list order finds.
    for (size_t i = 0; i < list_.size(); ++i) by_id_.emplace(list_[i].id, i);
    by_id_ok_ = true;
  }
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return std::nullopt;
  return it->second;
}

const Annotation* AnnotationStore::find(std::string_view id) const {
  std::optional<size_t> i = index_of(id);
  return i ? &list_[*i] : nullptr;
}

bool AnnotationStore::update(std::string_view id, const std::function<void(Annotation&)>& change) {
  std::optional<size_t> i = index_of(id);
  if (!i) return false;
  Annotation& record = list_[*i];
  const int page = record.page;
  // A copy, not a reference: `change` may overwrite the id in place.
  const std::string before = record.id;
  change(record);
  // The record keeps its position in the list, so the page index is wrong only if the page number
  // differs.
  if (record.page != page) by_page_ok_ = false;
  if (record.id != before) by_id_ok_ = false;
  return true;
}

}  // namespace quorel
