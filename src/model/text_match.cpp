#include "model/text_match.h"

#include <utf8proc.h>

#include <algorithm>

namespace quorel {

namespace {

// Decodes `text`, an ill-formed sequence becoming U+FFFD; true when there was none.
bool decode(std::string_view text, std::u32string& out) {
  out.clear();
  bool clean = true;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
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
      out.push_back(0xFFFD), clean = false, ++i;
      continue;
    }
    bool ok = i + extra < n || extra == 0;
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD), clean = false, ++i;
      continue;
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8: one replacement for
    // the whole sequence, so that a text written one character at a time keeps its count.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD), clean = false;
      i += static_cast<size_t>(extra) + 1;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return clean;
}

bool spaceless_script(char32_t c) {
  return (c >= 0x0E00 && c <= 0x0EFF) ||  // Thai, Lao
         (c >= 0x1000 && c <= 0x109F) ||  // Myanmar
         (c >= 0x1780 && c <= 0x17FF) ||  // Khmer
         (c >= 0x2E80 && c <= 0x2FDF) ||  // CJK radicals, Kangxi
         (c >= 0x3005 && c <= 0x3007) ||  // ideographic iteration and number marks
         (c >= 0x3040 && c <= 0x31FF) ||  // kana, Bopomofo, kanbun
         (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
         (c >= 0xA000 && c <= 0xA4CF) ||  // Yi
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0xFF66 && c <= 0xFF9F) ||  // half-width katakana
         (c >= 0x20000 && c <= 0x3FFFF);  // CJK extensions B onwards
}

// What cannot continue a word on each side of a match: the two characters are of one kind, a
// letter or a digit.
bool joins(char32_t a, char32_t b) {
  const CharKind ka = char_kind(a), kb = char_kind(b);
  return ka == kb && (ka == CharKind::letter || ka == CharKind::digit);
}

// The compared form of `text`, with for each of its characters the range of `text` it comes
// from. Each character with the combining marks after it is normalised on its own, so that a
// position always maps back into the text searched.
struct Folded {
  std::u32string text;
  std::vector<size_t> begin, end;
};

Folded fold(std::u32string_view text, bool ignore_case, bool ignore_accents) {
  Folded out;
  out.text.reserve(text.size());
  out.begin.reserve(text.size());
  out.end.reserve(text.size());
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE |
                                                      (ignore_case ? UTF8PROC_CASEFOLD : 0) |
                                                      (ignore_accents ? UTF8PROC_STRIPMARK : 0));
  std::vector<utf8proc_int32_t> buf;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i + 1;
    while (j < text.size() && text[j] <= 0x10FFFF &&
           utf8proc_get_property(static_cast<utf8proc_int32_t>(text[j]))->combining_class != 0)
      ++j;
    const char32_t c = text[i];
    if (j == i + 1 && c < 0x80) {  // the common case, without the tables' work
      out.text.push_back(ignore_case && c >= U'A' && c <= U'Z' ? c + 32 : c);
    } else {
      buf.clear();
      for (size_t k = i; k < j; ++k) {
        utf8proc_int32_t part[32];
        const char32_t cp = text[k] <= 0x10FFFF ? text[k] : 0xFFFD;
        int boundclass = 0;
        utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), part, 32,
                                                     options, &boundclass);
        if (n < 0 || n > 32) {
          part[0] = static_cast<utf8proc_int32_t>(cp);
          n = 1;
        }
        buf.insert(buf.end(), part, part + n);
      }
      buf.push_back(0);  // room for the normaliser's own use is not needed; keeps data() valid
      utf8proc_ssize_t n = utf8proc_normalize_utf32(
          buf.data(), static_cast<utf8proc_ssize_t>(buf.size() - 1),
          static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
      if (n < 0) n = 0;
      for (utf8proc_ssize_t k = 0; k < n; ++k) out.text.push_back(static_cast<char32_t>(buf[k]));
    }
    while (out.begin.size() < out.text.size()) {
      out.begin.push_back(i);
      out.end.push_back(j);
    }
    i = j;
  }
  return out;
}

// Runs of white space become one space, for phrases; the positions follow.
void squeeze_spaces(Folded& f) {
  size_t w = 0;
  for (size_t r = 0; r < f.text.size(); ++r) {
    const bool space = char_kind(f.text[r]) == CharKind::space;
    if (space && w > 0 && f.text[w - 1] == U' ') {
      f.end[w - 1] = f.end[r];
      continue;
    }
    f.text[w] = space ? U' ' : f.text[r];
    f.begin[w] = f.begin[r];
    f.end[w] = f.end[r];
    ++w;
  }
  f.text.resize(w);
  f.begin.resize(w);
  f.end.resize(w);
}

bool edge_punctuation(char32_t c) {
  const CharKind k = char_kind(c);
  return k == CharKind::other && c != 0xFFFD;
}

}  // namespace

bool decode_utf8(std::string_view text, std::u32string& out) {
  return decode(text, out);
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

CharKind char_kind(char32_t c) {
  if (c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85) return CharKind::space;
  if (c < 0x80) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return CharKind::letter;
    if (c >= U'0' && c <= U'9') return CharKind::digit;
    return CharKind::other;
  }
  if (c > 0x10FFFF) return CharKind::other;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return CharKind::space;
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return spaceless_script(c) ? CharKind::spaceless : CharKind::letter;
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return spaceless_script(c) ? CharKind::spaceless : CharKind::digit;
    default:
      return CharKind::other;
  }
}

TextMatcher::TextMatcher(const std::vector<std::string>& patterns, MatchOptions options)
    : options_(options) {
  for (const std::string& p : patterns) {
    std::u32string decoded;
    if (!decode(p, decoded)) throw PatternError("'" + p + "' is not UTF-8 text");
    Folded f = fold(decoded, options.ignore_case, options.ignore_accents);
    squeeze_spaces(f);
    std::u32string key = f.text;
    while (!key.empty() && key.front() == U' ') key.erase(key.begin());
    while (!key.empty() && key.back() == U' ') key.pop_back();
    if (key.empty()) throw PatternError("'" + p + "' holds no character to look for");
    const bool has_word = std::any_of(key.begin(), key.end(), [](char32_t c) {
      const CharKind k = char_kind(c);
      return k == CharKind::letter || k == CharKind::digit || k == CharKind::spaceless;
    });
    if (has_word) {
      size_t b = 0, e = key.size();
      while (b < e && (edge_punctuation(key[b]) || key[b] == U' ')) ++b;
      while (e > b && (edge_punctuation(key[e - 1]) || key[e - 1] == U' ')) --e;
      key = key.substr(b, e - b);
    }
    keys_.push_back(std::move(key));
  }
}

std::vector<TextMatcher::Match> TextMatcher::find(std::u32string_view text) const {
  std::vector<Match> found;
  if (keys_.empty() || text.empty()) return found;
  Folded f = fold(text, options_.ignore_case, options_.ignore_accents);
  squeeze_spaces(f);
  const std::u32string& t = f.text;
  size_t from = 0;  // matches do not overlap
  // Candidates by start, the longest first at one start.
  struct Hit {
    size_t at, len;
    int pattern;
  };
  std::vector<Hit> hits;
  for (size_t k = 0; k < keys_.size(); ++k) {
    const std::u32string& key = keys_[k];
    if (key.empty()) continue;
    for (size_t at = t.find(key); at != std::u32string::npos; at = t.find(key, at + 1)) {
      const size_t end = at + key.size();
      if (!options_.inside_words) {
        if (at > 0 && joins(t[at - 1], key.front())) continue;
        if (end < t.size() && joins(key.back(), t[end])) continue;
        // A combining mark right after the match changes its last letter.
        if (end < t.size() && char_kind(key.back()) != CharKind::space && t[end] <= 0x10FFFF &&
            utf8proc_get_property(static_cast<utf8proc_int32_t>(t[end]))->combining_class != 0)
          continue;
      }
      hits.push_back({at, key.size(), static_cast<int>(k)});
    }
  }
  std::sort(hits.begin(), hits.end(),
            [](const Hit& a, const Hit& b) { return a.at != b.at ? a.at < b.at : a.len > b.len; });
  for (const Hit& h : hits) {
    if (h.at < from) continue;
    found.push_back({f.begin[h.at], f.end[h.at + h.len - 1], h.pattern});
    from = h.at + h.len;
  }
  return found;
}

std::vector<TextMatcher::Match> TextMatcher::find(std::string_view utf8) const {
  std::u32string decoded;
  decode(utf8, decoded);
  return find(std::u32string_view(decoded));
}

}  // namespace quorel
