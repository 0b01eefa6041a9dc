#pragma once
// The censored words as the places beyond the pages' text look for them: matched as everywhere
// else (core/text_match.h), in text and in data bytes. Include only in src/pdf/.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/text_match.h"

namespace pdf {

// The censored words, matched as everywhere else (core/text_match.h). A run of punctuation a
// box took is no word: it is not looked for.
struct WordSet {
  WordSet(const std::vector<std::string>& words, bool ignore_case) {
    std::vector<std::string> wordlike;
    for (const std::string& w : words) {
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
    if (!wordlike.empty())
      matcher.emplace(wordlike, quorel::MatchOptions{.ignore_case = ignore_case});
  }

  bool none() const { return !matcher; }

  // How many occurrences `text` (UTF-8) holds; `text` becomes the blanked text.
  int blank(std::string& text) const {
    if (!matcher) return 0;
    std::u32string chars;
    if (!quorel::decode_utf8(text, chars)) {
      // Text that is not UTF-8 is read as Latin-1, one character per byte.
      chars.assign(text.begin(), text.end());
      for (char32_t& ch : chars) ch &= 0xFF;
    }
    const std::vector<quorel::TextMatcher::Match> found = matcher->find(chars);
    if (found.empty()) return 0;
    for (const quorel::TextMatcher::Match& m : found)
      for (size_t i = m.begin; i < m.end; ++i) chars[i] = U' ';
    text = quorel::encode_utf8(chars);
    return static_cast<int>(found.size());
  }

  std::optional<quorel::TextMatcher> matcher;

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
};

}  // namespace pdf
