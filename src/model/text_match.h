#pragma once
// The one way censored words are found in a text: on the pages, in hidden layers, in bookmarks,
// metadata and the other document-level places, in the editor and on the command line.
//
// Texts are compared in Unicode's composed normal form (NFC), so canonically equivalent
// spellings match (a decomposed "é" is the composed one; U+1F7B is U+03CD; OHM SIGN is omega),
// and regardless of case when asked, by Unicode's full case folding ("STRASSE" meets "straße",
// "É" meets "é"). The classes of characters come from the same Unicode tables. Nothing depends
// on the locale: the same text gives the same matches under LC_ALL=C and under any UTF-8 locale.
//
// A pattern is a word or a phrase of words parted by white space ("John Smith"). It matches
// where its characters stand in the text as a run bounded by what cannot continue a word: the
// character before its first letter (digit) and the one after its last letter (digit) is no
// letter (digit); white space in a phrase matches any run of white space in the text. A
// letter of a script written without spaces (Chinese, Japanese, Thai…) is a word of its own:
// a pattern of such letters matches wherever they stand, and a Latin word next to them is
// bounded by them. Punctuation at either end of a pattern that holds a letter or a digit is not
// compared ("secret," looks for "secret"). With `inside_words`, a pattern matches anywhere,
// inside words too.
//
// Nothing here depends on MuPDF or Tk.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorel {

// UTF-8 to code points; false (and `out` unspecified) for ill-formed text.
bool decode_utf8(std::string_view text, std::u32string& out);
std::string encode_utf8(std::u32string_view text);

enum class CharKind {
  space,      // white space
  letter,     // a letter or a combining mark, of a script written with spaces
  digit,      // a number
  spaceless,  // a letter of a script written without spaces (Han, kana, Thai, Lao, Khmer…)
  other,      // punctuation, symbols, controls, unassigned
};
CharKind char_kind(char32_t c);

struct MatchOptions {
  bool ignore_case = false;
  bool inside_words = false;
  // Letters compared without their accents and other combining marks ("resume" meets
  // "résumé", "ø" stays "ø": only marks that decompose are dropped).
  bool ignore_accents = false;
};

// A pattern the matcher cannot use: empty, only white space, or not UTF-8.
class PatternError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class TextMatcher {
 public:
  // Throws PatternError naming the pattern.
  TextMatcher(const std::vector<std::string>& patterns, MatchOptions options);

  struct Match {
    size_t begin = 0;  // code points of the text searched, [begin, end)
    size_t end = 0;
    int pattern = 0;  // index in the patterns given
  };
  // Every occurrence in `text`, from left to right, none overlapping another (the longest
  // pattern wins where two start at one place).
  std::vector<Match> find(std::u32string_view text) const;
  std::vector<Match> find(std::string_view utf8) const;

  size_t size() const { return keys_.size(); }

 private:
  MatchOptions options_;
  std::vector<std::u32string> keys_;  // compared form; empty for a pattern that cannot match
};

}  // namespace quorel
