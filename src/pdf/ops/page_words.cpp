#include "pdf/ops/page_words.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "pdf/words.h"

namespace quorel {

namespace {

// `w`'s characters from `b` to `e` as a word of their own.
Word part_of(const pdf::Word& w, const std::u32string& text, size_t b, size_t e, bool glued) {
  Word out;
  out.text = encode_utf8(std::u32string_view(text).substr(b, e - b));
  out.line = w.line;
  out.vertical = w.vertical;
  out.glued = glued;
  for (size_t i = b; i < e; ++i) {
    const pdf::Rect& r = w.char_boxes[i];
    if (i == b) {
      out.x0 = r.x0, out.y0 = r.y0, out.x1 = r.x1, out.y1 = r.y1;
    } else {
      out.x0 = std::min(out.x0, r.x0), out.y0 = std::min(out.y0, r.y0);
      out.x1 = std::max(out.x1, r.x1), out.y1 = std::max(out.y1, r.y1);
    }
    out.char_boxes.push_back(r);
    if (!w.pieces.empty()) out.pieces.push_back(w.pieces[i]);
  }
  return out;
}

bool is_hyphen(char32_t c) {
  return c == U'-' || c == 0xAD || c == 0x2010 || c == 0x2011;
}

}  // namespace

std::vector<Word> get_page_words(const pdf::Document& doc, int page) {
  std::vector<pdf::Word> found = pdf::extract_words(doc, page);
  std::vector<Word> words;
  words.reserve(found.size());
  for (pdf::Word& w : found) {
    std::u32string text;
    decode_utf8(w.text, text);
    const bool per_char =
        text.size() == w.char_boxes.size() && (w.pieces.empty() || w.pieces.size() == text.size());
    const bool spaceless = per_char && std::any_of(text.begin(), text.end(), [](char32_t c) {
                             return char_kind(c) == CharKind::spaceless;
                           });
    if (!spaceless) {
      Word out{std::move(w.text), w.x0, w.y0, w.x1, w.y1, std::move(w.pieces)};
      if (per_char) out.char_boxes = std::move(w.char_boxes);
      out.line = w.line;
      out.vertical = w.vertical;
      words.push_back(std::move(out));
      continue;
    }
    // Each letter of a script without spaces on its own; the runs of other characters between
    // them stay together.
    size_t b = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      const bool end = i == text.size();
      if (!end && char_kind(text[i]) != CharKind::spaceless) continue;
      if (i > b) words.push_back(part_of(w, text, b, i, b > 0));
      if (!end) words.push_back(part_of(w, text, i, i + 1, i > 0));
      b = i + 1;
    }
  }
  return words;
}

std::vector<WordHit> find_words(const std::vector<Word>& words, const TextMatcher& matcher) {
  // The page's characters, word after word.
  struct Char {
    char32_t c;
    size_t word;
    size_t index;  // in the word
  };
  std::vector<Char> chars;
  std::vector<size_t> first(words.size());  // each word's first character in `chars`
  for (size_t w = 0; w < words.size(); ++w) {
    std::u32string text;
    decode_utf8(words[w].text, text);
    first[w] = chars.size();
    for (size_t i = 0; i < text.size(); ++i) chars.push_back({text[i], w, i});
  }
  auto hyphen_at_line_end = [&](size_t w) {
    if (w + 1 >= words.size() || words[w + 1].line == words[w].line) return false;
    const size_t end = w + 1 < first.size() ? first[w + 1] : chars.size();
    if (end - first[w] < 2 || !is_hyphen(chars[end - 1].c)) return false;
    return char_kind(chars[end - 2].c) == CharKind::letter && end < chars.size() &&
           char_kind(chars[end].c) == CharKind::letter;
  };

  // Occurrences as sets of characters, from the page read with and without the hyphenations
  // joined.
  std::vector<std::pair<std::vector<size_t>, int>> found;
  for (const bool join : {false, true}) {
    std::u32string text;
    std::vector<size_t> at;       // index in `chars` of each character of `text`; npos for a space
    std::vector<size_t> dropped;  // joined hyphens, by the index in `text` they stand before
    for (size_t w = 0; w < words.size(); ++w) {
      if (w > 0 && !words[w].glued && !(join && hyphen_at_line_end(w - 1))) {
        text.push_back(U' ');
        at.push_back(std::string::npos);
      }
      const size_t end = w + 1 < words.size() ? first[w + 1] : chars.size();
      const size_t last = join && hyphen_at_line_end(w) ? end - 1 : end;
      for (size_t k = first[w]; k < last; ++k) {
        text.push_back(chars[k].c);
        at.push_back(k);
      }
    }
    for (const TextMatcher::Match& m : matcher.find(std::u32string_view(text))) {
      std::vector<size_t> taken;
      for (size_t i = m.begin; i < m.end; ++i)
        if (at[i] != std::string::npos) {
          // A joined hyphen inside the occurrence goes with it.
          if (!taken.empty() && at[i] > taken.back() + 1)
            for (size_t k = taken.back() + 1; k < at[i]; ++k) taken.push_back(k);
          taken.push_back(at[i]);
        }
      if (!taken.empty()) found.emplace_back(std::move(taken), m.pattern);
    }
  }
  // One occurrence for characters found both ways.
  std::sort(found.begin(), found.end());
  std::vector<std::pair<std::vector<size_t>, int>> merged;
  for (auto& f : found) {
    if (!merged.empty() && f.first.front() <= merged.back().first.back()) {
      std::set<size_t> all(merged.back().first.begin(), merged.back().first.end());
      all.insert(f.first.begin(), f.first.end());
      merged.back().first.assign(all.begin(), all.end());
      continue;
    }
    merged.push_back(std::move(f));
  }

  std::vector<WordHit> hits;
  for (const auto& [taken, pattern] : merged) {
    WordHit hit;
    hit.pattern = pattern;
    std::u32string covered;
    const std::set<size_t> in(taken.begin(), taken.end());
    size_t i = 0;
    while (i < taken.size()) {
      const int line = words[chars[taken[i]].word].line;
      size_t j = i;
      pdf::Rect box{};
      bool any = false;
      for (; j < taken.size() && words[chars[taken[j]].word].line == line; ++j) {
        const Char& ch = chars[taken[j]];
        const Word& w = words[ch.word];
        if (j > i && chars[taken[j - 1]].word != ch.word && !w.glued) covered.push_back(U' ');
        covered.push_back(ch.c);
        if (!w.pieces.empty()) {
          hit.boxes.push_back(w.pieces[ch.index]);
          continue;
        }
        const pdf::Rect r = ch.index < w.char_boxes.size() ? w.char_boxes[ch.index]
                                                           : pdf::Rect{w.x0, w.y0, w.x1, w.y1};
        box = any ? pdf::Rect{std::min(box.x0, r.x0), std::min(box.y0, r.y0),
                              std::max(box.x1, r.x1), std::max(box.y1, r.y1)}
                  : r;
        any = true;
      }
      if (any) {
        // Cut halfway where a neighbour on the line that stays reaches into the box, but never
        // past the middle of the occurrence's own end characters: a neighbour whose box runs
        // over them (a ligature's, a glyph set over another) must not uncover them.
        auto box_of = [&](size_t k) {
          const Word& w = words[chars[k].word];
          return chars[k].index < w.char_boxes.size() ? w.char_boxes[chars[k].index] : box;
        };
        const double first_mid = box_of(taken[i]).centre().x;
        const double last_mid = box_of(taken[j - 1]).centre().x;
        for (const size_t k : {taken[i] - 1, taken[j - 1] + 1}) {
          if (taken[i] == 0 && k == taken[i] - 1) continue;
          if (k >= chars.size() || in.count(k)) continue;
          const Word& w = words[chars[k].word];
          if (w.line != line || !w.pieces.empty() || chars[k].index >= w.char_boxes.size())
            continue;
          const pdf::Rect& n = w.char_boxes[chars[k].index];
          if (n.y1 <= box.y0 || n.y0 >= box.y1) continue;
          if (k < taken[i] && n.x1 > box.x0 && n.x0 < box.x0)
            box.x0 = std::min((n.x1 + box.x0) / 2, first_mid);
          if (k > taken[j - 1] && n.x0 < box.x1 && n.x1 > box.x1)
            box.x1 = std::max((n.x0 + box.x1) / 2, last_mid);
        }
        hit.boxes.push_back(box);
      }
      if (j < taken.size()) covered.push_back(U' ');
      i = j;
    }
    hit.text = encode_utf8(covered);
    hits.push_back(std::move(hit));
  }
  return hits;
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
    // The characters' boxes, which censor just a part of a word, within the word's.
    for (pdf::Rect& r : words[i].char_boxes) {
      r.y0 = std::max(r.y0, top[i]);
      r.y1 = std::min(r.y1, bottom[i]);
    }
  }
}

// The boxes with x and y exchanged: a line down the page becomes a line across it.
void transpose(Word& w) {
  std::swap(w.x0, w.y0);
  std::swap(w.x1, w.y1);
  for (pdf::Rect& r : w.char_boxes) {
    std::swap(r.x0, r.y0);
    std::swap(r.x1, r.y1);
  }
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
