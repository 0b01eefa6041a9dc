#include "core/words.h"

#include <algorithm>
#include <numeric>

#include "pdf/words.h"

namespace quorel {

std::vector<Word> get_page_words(const pdf::Document& doc, int page) {
  std::vector<pdf::Word> found = pdf::extract_words(doc, page);
  std::vector<Word> words;
  words.reserve(found.size());
  for (pdf::Word& w : found)
    words.push_back({std::move(w.text), w.x0, w.y0, w.x1, w.y1, std::move(w.pieces), w.vertical});
  return words;
}

std::vector<pdf::Rect> censure_boxes(const Word& w) {
  if (!w.pieces.empty()) return w.pieces;
  return {{w.x0, w.y0, w.x1, w.y1}};
}

namespace {

void trim_lines_across(std::vector<Word>& words) {
  // Cuts are found on the boxes as read, then applied: a word between two lines is cut from
  // both sides by the same rule.
  std::vector<double> top(words.size()), bottom(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    top[i] = words[i].y0;
    bottom[i] = words[i].y1;
  }
  // By top edge, so that the words that can reach into a word's box come right after it.
  std::vector<size_t> order(words.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return words[a].y0 < words[b].y0; });
  for (size_t i = 0; i < order.size(); ++i) {
    const Word& above = words[order[i]];
    const double above_middle = (above.y0 + above.y1) / 2;
    for (size_t j = i + 1; j < order.size(); ++j) {
      const Word& below = words[order[j]];
      if (below.y0 >= above.y1) break;  // no later word starts inside this one
      const bool side_by_side = below.x0 < above.x1 && above.x0 < below.x1;
      const bool next_line = above_middle <= below.y0 && (below.y0 + below.y1) / 2 >= above.y1;
      if (!side_by_side || !next_line) continue;
      const double meet = (below.y0 + above.y1) / 2;
      bottom[order[i]] = std::min(bottom[order[i]], meet);
      top[order[j]] = std::max(top[order[j]], meet);
    }
  }
  for (size_t i = 0; i < words.size(); ++i) {
    words[i].y0 = top[i];
    words[i].y1 = bottom[i];
  }
}

// The box with x and y exchanged: a line down the page becomes a line across it.
void transpose(Word& w) {
  std::swap(w.x0, w.y0);
  std::swap(w.x1, w.y1);
}

}  // namespace

void trim_adjacent_lines(std::vector<Word>& words) {
  std::vector<Word> across, down;
  for (const Word& w : words) (w.vertical ? down : across).push_back(w);
  trim_lines_across(across);
  for (Word& w : down) transpose(w);
  trim_lines_across(down);
  for (Word& w : down) transpose(w);
  // Back in the order they came.
  auto a = across.begin(), d = down.begin();
  for (Word& w : words) w = w.vertical ? *d++ : *a++;
}

}  // namespace quorel
