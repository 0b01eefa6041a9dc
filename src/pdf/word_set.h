#pragma once
// The censored words as the places beyond the pages' text look for them: matched as everywhere
// else (model/text_match.h), in text and in data bytes. Include only in src/pdf/.

#include <algorithm>
#include <string>
#include <vector>

#include "model/text_match.h"
#include "pdf/words_beyond_pages.h"

namespace pdf {

// The censored words of each set, with its options. A run of punctuation a box took is no word:
// it is not looked for.
struct WordSet {
  explicit WordSet(const std::vector<WordsToRemove>& sets) {
    for (const WordsToRemove& set : sets) {
      std::vector<std::string> wordlike;
      for (const std::string& w : set.words) {
        std::u32string text;
        if (!quorel::decode_utf8(w, text)) continue;
        const bool has_letter = std::any_of(text.begin(), text.end(), [](char32_t ch) {
          const quorel::CharKind k = quorel::char_kind(ch);
          return k == quorel::CharKind::letter || k == quorel::CharKind::digit ||
                 k == quorel::CharKind::spaceless;
        });
        if (has_letter && std::find(wordlike.begin(), wordlike.end(), w) == wordlike.end())
          wordlike.push_back(w);
      }
      if (!wordlike.empty()) matchers.emplace_back(wordlike, set.options);
    }
  }

  bool none() const { return matchers.empty(); }

  // How many occurrences `text` (UTF-8) holds; `text` becomes the blanked text.
  int blank(std::string& text) const {
    if (matchers.empty()) return 0;
    std::u32string chars;
    if (!quorel::decode_utf8(text, chars)) {
      // Text that is not UTF-8 is read as Latin-1, one character per byte.
      chars.assign(text.begin(), text.end());
      for (char32_t& ch : chars) ch &= 0xFF;
    }
    int count = 0;
    for (const quorel::TextMatcher& m : matchers)
      for (const quorel::TextMatcher::Match& found : m.find(chars)) {
        for (size_t i = found.begin; i < found.end; ++i) chars[i] = U' ';
        ++count;
      }
    if (count > 0) text = quorel::encode_utf8(chars);
    return count;
  }

  // Whether data bytes hold a word, read as Latin-1 (one character per byte) or as UTF-8.
  bool in_bytes(const unsigned char* data, size_t len) const {
    std::string latin;
    latin.reserve(len);
    for (size_t i = 0; i < len; ++i) {
      const unsigned char b = data[i];
      if (b == 0) {
        latin += ' ';
      } else if (b < 0x80) {
        latin += static_cast<char>(b);
      } else {
        latin += static_cast<char>(0xC0 | (b >> 6));
        latin += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
    if (blank(latin) > 0) return true;
    std::string utf8(reinterpret_cast<const char*>(data), len);
    for (char& ch : utf8)
      if (ch == 0) ch = ' ';
    return blank(utf8) > 0;
  }

  std::vector<quorel::TextMatcher> matchers;
};

}  // namespace pdf
