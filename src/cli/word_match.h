#pragma once
// Which extracted words a censor WORD names.
//
// A page word (a run of non-space characters, as the word extraction splits lines) matches a
// WORD when both are equal, or when they are equal once the punctuation at either end of each
// is set aside: "secret" matches "secret," and "(secret)", and the whole page word is censored.
// A WORD of punctuation only must match exactly. Both sides are compared in Unicode's composed
// normal form (NFC), so canonically equivalent spellings match; with `ignore_case` they are
// case-folded too (every alphabet Unicode knows).
//
// Nothing here throws, except the WordMatcher constructor (UsageError for an empty WORD, one
// holding white space, or one that is not UTF-8).

#include <string>
#include <vector>

namespace cli {

class WordMatcher {
 public:
  WordMatcher(const std::vector<std::string>& words, bool ignore_case);
  // The index in `words` of the first WORD that `page_word` matches, or -1.
  int match(const std::string& page_word) const;

 private:
  std::u32string key(const std::string& word) const;
  bool ignore_case_;
  std::vector<std::u32string> exact_;    // each WORD as given (case-folded when asked)
  std::vector<std::u32string> trimmed_;  // without its end punctuation; empty when all punctuation
};

// UTF-8 decoding; false for ill-formed text.
bool decode_utf8(const std::string& text, std::u32string& out);

}  // namespace cli
