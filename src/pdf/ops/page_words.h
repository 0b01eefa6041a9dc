#pragma once
// The words of a page with their boxes, for the censor mode's word layer.
//
// A word is a run of non-space characters of one text line; its box is in page points
// (top-left origin, y down, as the page is displayed) and the list is in the PDF library's
// reading order. A page without extractable text gives an empty list.
// Throws `pdf::Error` with the library's description when the page cannot be read.

#include <string>
#include <vector>

#include "model/text_match.h"
#include "pdf/document.h"
#include "pdf/page_geometry.h"

namespace quorel {

struct Word {
  std::string text;  // UTF-8, never empty
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  // On a slanted line, one censure box per character, for the word box reaches its neighbours
  // (see pdf/words.h); empty otherwise.
  std::vector<pdf::Rect> pieces{};
  // The box of each character (one per code point of `text`), and the number of its text line
  // on the page: the words of one line share it.
  std::vector<pdf::Rect> char_boxes{};
  int line = 0;
  // Split from the word before it without a space between them: a letter of a script written
  // without spaces is a word of its own (a sweep over three characters of a Japanese title
  // takes those three), and so is the run of other characters next to it.
  bool glued = false;
  bool vertical = false;  // on a line running down or up the page (turned text or page)
};

// The censure boxes that cover `w` and take none of its neighbours' characters: its pieces, or
// its box.
std::vector<pdf::Rect> censure_boxes(const Word& w);

std::vector<Word> get_page_words(const pdf::Document& doc, int page);

// Where `matcher` finds its words and phrases among a page's `words` (get_page_words, in reading
// order), as the command line censors them: the page read as its lines one after the other, a
// space between two words, none between glued ones; a word hyphenated at the end of a line is
// also read joined to its end on the next ("Tem-" "plate"). Each occurrence gives the boxes of
// just its characters: on each line the box around them, cut halfway where it reaches into a
// neighbouring character's; on a slanted line their pieces.
struct WordHit {
  int pattern = 0;  // index of the matcher's pattern
  std::vector<pdf::Rect> boxes;
  std::string text;  // the characters covered, as the page has them
};
std::vector<WordHit> find_words(const std::vector<Word>& words, const TextMatcher& matcher);

// Word boxes run from the font's ascender to its descender, so in tightly set text the boxes
// of adjacent lines overlap. Where a word's box reaches into the box of a word on the next
// line below it (they share some width, and each one's middle lies outside the other), both
// are cut where they meet halfway through the overlap. Words of one line are left alone. Words
// of lines running down the page are cut the same way across, against the lines beside them.
void trim_adjacent_lines(std::vector<Word>& words);

}  // namespace quorel
