#pragma once
// AnnotationStore: the editor's annotation list (in layer order) together with its indexes by
// page and by id, so that a rebuild of the view finds the records of the pages it places, and
// a gesture finds its records, in time that does not grow with the document.
//
// The indexes cannot go stale: they belong to the store, and every access that could change
// the list (assignment, push_back, insert, erase, clear, any non-const element access or
// iteration) marks them out of date; the next lookup rebuilds the one it needs, in one walk.
// `update` changes one record in place without that walk unless its page or id changed.
//
// Contract: a reference or iterator obtained from a non-const accessor may be written through
// only until the next lookup (`find`, `index_of`, `on_page`); copies of the store never share
// its indexes. Not thread-safe (the lookups fill the indexes of a const store).

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/annotations.h"

namespace quorel {

class AnnotationStore {
 public:
  using value_type = Annotation;
  using iterator = AnnotationList::iterator;
  using const_iterator = AnnotationList::const_iterator;

  AnnotationStore() = default;
  explicit AnnotationStore(AnnotationList records) : list_(std::move(records)) {}
  AnnotationStore(const AnnotationStore& other) : list_(other.list_) {}
  AnnotationStore(AnnotationStore&& other) noexcept : list_(std::move(other.list_)) {
    other.changed();
  }
  AnnotationStore& operator=(const AnnotationStore& other);
  AnnotationStore& operator=(AnnotationStore&& other) noexcept;
  AnnotationStore& operator=(AnnotationList records);
  AnnotationStore& operator=(std::initializer_list<Annotation> records);

  // ---- Reading (never marks the indexes out of date)
  const AnnotationList& list() const { return list_; }
  operator const AnnotationList&() const { return list_; }
  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  const Annotation& operator[](size_t i) const { return list_[i]; }
  const Annotation& at(size_t i) const { return list_.at(i); }
  const Annotation& front() const { return list_.front(); }
  const Annotation& back() const { return list_.back(); }
  const_iterator begin() const { return list_.begin(); }
  const_iterator end() const { return list_.end(); }
  const_iterator cbegin() const { return list_.cbegin(); }
  const_iterator cend() const { return list_.cend(); }

  // ---- Lookups through the indexes
  // The first record with `id` in list order, or null; valid until the list changes.
  const Annotation* find(std::string_view id) const;
  std::optional<size_t> index_of(std::string_view id) const;
  // The positions in the list of the records of `page`, in list order (empty for a page
  // without records); valid until the list changes.
  const std::vector<size_t>& on_page(int page) const;

  // ---- Changing
  // Applies `change` to the first record with `id`; false when there is none. The indexes
  // stay as they are unless the change moved the record to another page or gave it another id.
  bool update(std::string_view id, const std::function<void(Annotation&)>& change);
  // Non-const access: the caller may change anything, so the indexes are rebuilt at the next
  // lookup.
  Annotation& operator[](size_t i) { return changed()[i]; }
  Annotation& at(size_t i) { return changed().at(i); }
  Annotation& front() { return changed().front(); }
  Annotation& back() { return changed().back(); }
  iterator begin() { return changed().begin(); }
  iterator end() { return changed().end(); }
  // Moves the list out, leaving the store empty (undo and redo swap whole lists).
  AnnotationList take() {
    AnnotationList out = std::move(changed());
    list_.clear();
    return out;
  }
  void push_back(Annotation record) { changed().push_back(std::move(record)); }
  void pop_back() { changed().pop_back(); }
  void clear() { changed().clear(); }
  template <typename It>
  iterator insert(const_iterator pos, It first, It last) {
    return changed().insert(pos, first, last);
  }
  // Removes the records for which `pred` holds; returns how many.
  template <typename Pred>
  size_t erase_if(Pred pred) {
    return static_cast<size_t>(std::erase_if(changed(), pred));
  }

  friend bool operator==(const AnnotationStore& a, const AnnotationStore& b) {
    return a.list_ == b.list_;
  }
  friend bool operator==(const AnnotationStore& a, const AnnotationList& b) { return a.list_ == b; }

 private:
  AnnotationList& changed() {
    by_page_ok_ = false;
    by_id_ok_ = false;
    return list_;
  }

  AnnotationList list_;
  mutable bool by_page_ok_ = false;
  mutable bool by_id_ok_ = false;
  mutable std::unordered_map<int, std::vector<size_t>> by_page_;
  // Keys view the records' own ids: rebuilt before any use after the list changed.
  mutable std::unordered_map<std::string_view, size_t> by_id_;
};

}  // namespace quorel
