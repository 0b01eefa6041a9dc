/*
 * Turns a list of page sources into the selections that pdf::copy_pages joins into one new
 * document. Each source supplies its document already opened, as bytes in memory or as a path,
 * tried in that order.
 */
#include "core/page_copy.h"

#include "pdf/page_copy.h"
#include "platform/utf8_path.h"

namespace quorel {

namespace {

pdf::Document open_source(const PageSource& source) {
  if (source.data) return pdf::Document::open_bytes(source.data, source.password);
  auto bytes = std::make_shared<const pdf::Bytes>(pdf::read_file(source.path));
  try {
    return pdf::Document::open_bytes(std::move(bytes), source.password);
  } catch (const pdf::Error& e) {
    // Say which of the files could not be opened.
    throw pdf::Error(platform::utf8_of(source.path.filename()) + ": " + e.what());
  }
}

}  // namespace

pdf::Bytes copy_pages_to_new_document(const std::vector<PageSource>& sources,
                                      const pdf::CopyProgress& progress) {
  std::vector<pdf::PageSelection> selections;
  for (const PageSource& source : sources) {
    // Skipped before opening, so a source with no pages to keep is never read.
    if (source.pages_to_keep.empty()) continue;
    // An opened document is moved out and left unusable for the caller, even though sources is
    // const; two sources must not share one.
    pdf::Document doc = source.opened ? std::move(*source.opened) : open_source(source);
    pdf::PageSelection sel{
        std::move(doc), std::vector<int>(source.pages_to_keep.begin(), source.pages_to_keep.end())};
    for (int page : sel.pages) {
      const auto turn = source.turns.find(page);
      // Keeps turns parallel to pages: pages {0, 2} with a turn of 90 for page 2 give {0, 90}.
      sel.turns.push_back(turn == source.turns.end() ? 0 : turn->second);
    }
    selections.push_back(std::move(sel));
  }
  return pdf::copy_pages(std::move(selections), progress);
}

}  // namespace quorel
