#include "pdf/ops/copy_pages.h"

#include "pdf/page_copy.h"
#include "platform/utf8_path.h"

namespace quorel {

namespace {

std::string name_of(const PageSource& source) {
  return source.name.empty() ? platform::utf8_of(source.path.filename()) : source.name;
}

pdf::Document open_source(const PageSource& source) {
  if (source.opened) return std::move(*source.opened);
  if (source.data) return pdf::Document::open_bytes(source.data, source.password);
  auto bytes = std::make_shared<const pdf::Bytes>(pdf::read_file(source.path));
  return pdf::Document::open_bytes(std::move(bytes), source.password);
}

}  // namespace

pdf::Bytes copy_pages_to_new_document(const std::vector<PageSource>& sources,
                                      const pdf::CopyProgress& progress) {
  std::vector<pdf::PageSelection> selections;
  if (progress) {
    // Told before anything is read, so that what it throws ends the copy before it costs.
    int total = 0;
    for (const PageSource& source : sources) total += static_cast<int>(source.pages_to_keep.size());
    progress(0, total);
  }
  for (const PageSource& source : sources) {
    if (source.pages_to_keep.empty()) continue;
    // Every source is opened before a page is copied: one that cannot be fails the merge
    // before it costs anything.
    try {
      pdf::Document doc = open_source(source);
      const int count = doc.page_count();
      const int last = *source.pages_to_keep.rbegin();
      if (last >= count)
        throw pdf::Error("page " + std::to_string(last + 1) + " is not in the document (" +
                         std::to_string(count) + (count == 1 ? " page)" : " pages)"));
      pdf::PageSelection sel{std::move(doc), std::vector<int>(source.pages_to_keep.begin(),
                                                              source.pages_to_keep.end())};
      for (int page : sel.pages) {
        const auto turn = source.turns.find(page);
        sel.turns.push_back(turn == source.turns.end() ? 0 : turn->second);
      }
      selections.push_back(std::move(sel));
    } catch (const pdf::Error& e) {
      // Say which of the sources it is.
      const std::string name = name_of(source);
      if (name.empty()) throw;
      throw pdf::Error(name + ": " + e.what(), e.transient());
    }
  }
  return pdf::copy_pages(std::move(selections), progress);
}

}  // namespace quorel
