#include "model/annotation_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace quorel;

namespace {

// The store's lookups agree with a plain search of its list in list order.
void expect_lookups_right(const AnnotationStore& store) {
  const AnnotationList& list = store.list();
  std::set<int> pages{-1, 0, 1, 2, 3, 50, 999};
  for (const Annotation& a : list) pages.insert(a.page);
  for (int p : pages) {
    std::vector<size_t> wanted;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].page == p) wanted.push_back(i);
    EXPECT_EQ(store.on_page(p), wanted) << "page " << p;
  }
  for (const Annotation& a : list) {
    size_t first = 0;
    while (list[first].id != a.id) ++first;
    ASSERT_EQ(store.index_of(a.id), first) << a.id;
    EXPECT_EQ(store.find(a.id), &list[first]);
  }
  EXPECT_EQ(store.find("no such id"), nullptr);
}

}  // namespace

// Every way of changing the list keeps the lookups right, each checked after the indexes
// were built for the list before it.
TEST(AnnotationStore, LookupsFollowEveryChange) {
  AnnotationStore store;
  expect_lookups_right(store);
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 3; ++i) store.push_back(create_text_annotation(p, 10.0 * i));
  expect_lookups_right(store);

  const std::string moved = store.list()[4].id;
  // A change on the record's page keeps the indexes; one of its page or id rebuilds them.
  EXPECT_TRUE(store.update(moved, [](Annotation& a) { a.x = 77; }));
  EXPECT_EQ(store.find(moved)->x, 77);
  expect_lookups_right(store);
  EXPECT_TRUE(store.update(moved, [](Annotation& a) { a.page = 50; }));
  expect_lookups_right(store);
  EXPECT_TRUE(store.update(moved, [](Annotation& a) { a.id = "renamed"; }));
  EXPECT_EQ(store.find(moved), nullptr);
  ASSERT_NE(store.find("renamed"), nullptr);
  expect_lookups_right(store);
  EXPECT_FALSE(store.update("no such id", [](Annotation& a) { a.x = 1; }));

  store[0].page = 3;  // non-const access
  expect_lookups_right(store);
  for (Annotation& a : store) a.page = a.page == 2 ? 1 : a.page;
  expect_lookups_right(store);
  store.erase_if([](const Annotation& a) { return a.page == 1; });
  expect_lookups_right(store);
  store.back().id = store.front().id;  // two records of one id: the first is found
  expect_lookups_right(store);
  ASSERT_EQ(store.index_of(store.front().id), 0u);

  // Undo and redo swap whole lists.
  const AnnotationList before = store.list();
  AnnotationList taken = store.take();
  EXPECT_TRUE(store.empty());
  expect_lookups_right(store);
  store = std::move(taken);
  EXPECT_EQ(store, before);
  expect_lookups_right(store);

  store = {create_text_annotation(2), create_text_annotation(2)};
  expect_lookups_right(store);
  store.insert(store.end(), before.begin(), before.end());
  expect_lookups_right(store);
  store.pop_back();
  expect_lookups_right(store);
  store.clear();
  expect_lookups_right(store);
}

// A copy keeps its own indexes: the original changing or going away leaves them right.
TEST(AnnotationStore, CopiesDoNotShareIndexes) {
  auto original = std::make_unique<AnnotationStore>();
  for (int i = 0; i < 20; ++i) original->push_back(create_text_annotation(i % 3));
  expect_lookups_right(*original);
  AnnotationStore copy = *original;
  AnnotationStore assigned;
  assigned = *original;
  AnnotationStore moved = AnnotationStore(*original);
  for (Annotation& a : *original) a.id += "-changed";
  original.reset();
  for (const AnnotationStore* s : {&copy, &assigned, &moved}) {
    ASSERT_EQ(s->size(), 20u);
    expect_lookups_right(*s);
  }
}
