#pragma once
// Copies of censored words in places that neither the censure boxes nor the document-level scrub
// (pdf/words_beyond_pages.h) read as text: the pages' own entries and the data streams.
//
// - marked content: /ActualText, /Alt and /E of the properties of marked-content sequences,
//   written in a content stream (inline) or kept in the resources' /Properties, blanked in
//   every page and form, around removed glyphs or not;
// - page labels: the prefix (/P) of the /PageLabels ranges, blanked;
// - page actions: the scripts of a page's own /AA actions (string or stream), blanked;
// - thumbnails: the /Thumb picture of every censored page, dropped (it shows the old page);
// - private data: a page's or form's /PieceInfo holding a word anywhere (strings, names,
//   streams), dropped;
// - attachments: an embedded file whose contents hold a word, removed with its entry in the
//   document's /EmbeddedFiles and its file-attachment annotations;
// - image metadata: the comment (COM) and application (APPn, EXIF among them) segments of a
//   JPEG image that hold a word, cut out of the file's bytes: the compressed picture is not
//   touched.
//
// Words are matched as everywhere else (model/text_match.h); data bytes are read both as
// Latin-1 and as UTF-8. Throws Error with a description, naming the object, when a JPEG holds a
// word in a header it cannot parse.

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/words_beyond_pages.h"

namespace pdf {

// Removes the words of `sets` from the places above; `censored_pages` (from 0) are the pages
// whose thumbnails go. Without `change_document_level`, the attachments and the page labels
// (places of the document, not of a page) are only looked at: the result says what would change
// there. Returns where, in a fixed order, places without occurrences left out, with some of the
// changes (an attachment: its name, before, and nothing after).
std::vector<BeyondPages> remove_words_from_hiding_places(Document& doc,
                                                         const std::vector<WordsToRemove>& sets,
                                                         const std::vector<int>& censored_pages,
                                                         bool change_document_level = true);

// Places of the document rather than of a page, which follow `change_document_level`.
inline bool is_document_level_hiding_place(const std::string& place) {
  return place == "removed attachments" || place == "page labels";
}

// The names of the attachments whose contents hold one of the words: the ones
// `remove_words_from_hiding_places` removes. Changes nothing.
std::vector<std::string> attachments_holding(Document& doc, const std::vector<WordsToRemove>& sets);

}  // namespace pdf
