#include "cli/word_match.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cwctype>

#include "cli/args.h"

namespace cli {

namespace {

bool is_space(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0xA0 || c == 0x2007 || c == 0x202F ||
         std::iswspace(static_cast<wint_t>(c));
}

bool is_punct(char32_t c) {
  if (c < 0x80)
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  // Outside ASCII the locale's classes decide (quotes, dashes, ellipsis, guillemets…); the
  // replacement character stands for a glyph without text and is never punctuation.
  return c != 0xFFFD && std::iswpunct(static_cast<wint_t>(c));
}

std::u32string trim_punct(const std::u32string& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_punct(s[b])) ++b;
  while (e > b && is_punct(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

bool decode_utf8(const std::string& text, std::u32string& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char b = s[i];
    int extra;
    char32_t c;
    if (b < 0x80) {
      extra = 0, c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, c = b & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n && extra > 0) return false;  // cut short
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
      return false;
    out.push_back(c);
    i += extra + 1;
  }
  return true;
}

WordMatcher::WordMatcher(const std::vector<std::string>& words, bool ignore_case)
    : ignore_case_(ignore_case) {
  for (const std::string& w : words) {
    std::u32string decoded;
    if (w.empty()) throw UsageError("a WORD cannot be empty");
    if (!decode_utf8(w, decoded)) throw UsageError("the WORD '" + w + "' is not UTF-8 text");
    for (char32_t c : decoded)
      if (is_space(c))
        throw UsageError("the WORD '" + w +
                         "' holds white space: words are matched one by one, give each as its "
                         "own argument");
    std::u32string k = key(w);
    exact_.push_back(k);
    trimmed_.push_back(trim_punct(k));
  }
}

std::u32string WordMatcher::key(const std::string& word) const {
  // Canonically equivalent spellings compare equal: a Greek keyboard types U+03CD where a page
  // holds U+1F7B, and OHM SIGN is the letter omega. Case folding (full, so that "STRASSE" meets
  // "straße") goes with it.
  int options = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
  if (ignore_case_) options |= UTF8PROC_CASEFOLD;
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(word.data()),
                                    static_cast<utf8proc_ssize_t>(word.size()), &mapped,
                                    static_cast<utf8proc_option_t>(options));
  std::u32string out;
  if (n < 0) return out;  // not UTF-8
  std::string normal(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
  std::free(mapped);
  if (!decode_utf8(normal, out)) out.clear();
  return out;
}

int WordMatcher::match(const std::string& page_word) const {
  std::u32string k = key(page_word);
  if (k.empty()) return -1;
  std::u32string t = trim_punct(k);
  for (size_t i = 0; i < exact_.size(); ++i) {
    if (k == exact_[i]) return static_cast<int>(i);
    if (!trimmed_[i].empty() && t == trimmed_[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace cli
