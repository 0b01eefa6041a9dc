#include "core/words.h"

#include "pdf/words.h"

namespace quorel {

std::vector<Word> get_page_words(const pdf::Document& doc, int page) {
  std::vector<pdf::Word> found = pdf::extract_words(doc, page);
  std::vector<Word> words;
  words.reserve(found.size());
  for (pdf::Word& w : found) words.push_back({std::move(w.text), w.x0, w.y0, w.x1, w.y1});
  return words;
}

}  // namespace quorel
