#pragma once
// Copies of censored words kept outside what the censure boxes reach.
//
// A word censored on a page often stands elsewhere in the file too: in the pages' hidden
// optional-content layers (which the page does not show, so no box is drawn over them), in the
// outlines, the document information and the XMP metadata, form field values and their
// appearances, annotation texts, attachment names, named destinations, the structure tree's
// /ActualText, /Alt and /E. In hidden layers and appearance streams the glyphs are read through
// their fonts (encoding or ToUnicode map) and those spelling a word are taken out, in the forms
// they draw too; what the page shows stays where it was. Elsewhere each occurrence (as
// model/text_match.h finds it: a whole word or phrase, in composed form) is replaced by as many
// spaces as it has characters. The pages' visible content is left alone: it is the redaction's
// business, and a box over one occurrence must not take the others. Named destinations keep
// working: a name and the references to it change alike.
//
// Throws Error with MuPDF's description, and when a hidden layer or an appearance stream shows
// glyphs whose font gives no text (whether they spell a word cannot be known), naming the page
// and the object.

#include <string>
#include <vector>

#include "model/text_match.h"
#include "pdf/document.h"

namespace pdf {

struct BeyondPages {
  std::string place;  // "hidden layers", "document information", "XMP metadata", "outlines",
                      // "form fields", "annotations", "attachments", "named destinations",
                      // "structure tree", "other objects"
  int count = 0;      // occurrences removed there
  // Some of the texts there, before and after (around the first change of each, at most
  // `kShownChanges` per place), for the user to review.
  struct Change {
    std::string before;
    std::string after;
  };
  std::vector<Change> changes{};
};
inline constexpr size_t kShownChanges = 12;

// Words (UTF-8 words or phrases) compared as model/text_match.h compares them, with `options`;
// those without a letter or a digit are not looked for.
struct WordsToRemove {
  std::vector<std::string> words;
  quorel::MatchOptions options{};
};

// Replaces every occurrence of each set's words outside the pages' visible content. Returns
// where, in a fixed order, places without occurrences left out. Without `change`, only the
// hidden layers change (the pages' own hidden copies); the document-level places are only
// looked at, and the result says what would change there (appearance streams are not read).
std::vector<BeyondPages> remove_words_beyond_pages(Document& doc,
                                                   const std::vector<WordsToRemove>& sets,
                                                   bool change = true);

}  // namespace pdf
