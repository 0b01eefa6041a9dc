// quorel-cli censor: every occurrence of words becomes a censure box, burned in as at save.
#include <optional>

#include "cli/commands.h"
#include "cli/io.h"
#include "model/text_match.h"
#include "pdf/ops/page_words.h"

namespace cli {

namespace {

const char* const HELP = R"TEXT(Usage: quorel-cli censor [-i] [--inside-words] -o OUT IN WORD ...

Blacks out every occurrence of each WORD in IN and writes the result to OUT. A WORD
is a word or a phrase of several words ("John Smith", one argument); it matches
where its letters stand on a page as a run bounded by what cannot continue a word (a
space, punctuation, a digit next to a letter, the end of a line): "secret" censors
the "secret" of "secret," "(secret)" and "top-secret", not "secretary". Text set
without spaces is read the same way ("\begin{document}", "documents,Clara"), a word
hyphenated at a line end is read joined, and in scripts written without spaces
(Chinese, Japanese, Thai) a WORD matches as a run of characters wherever it stands.
Words are compared in Unicode's composed form (NFC), whatever the locale.

Each occurrence becomes a black censure box over just its characters, applied as the
editor's save applies it: the text under the box is removed from the file, not only
covered, with the line art under it and the annotations touching it, and every page is
checked for a character left under a box (the job fails, and OUT is not written, when
one is). The written file is then read back on its own, as a new document, and checked
again: no character under a box, every box black, every page there, the pages without a
box as they were. Copies of the WORDs in hidden layers are taken out glyph by glyph,
without a box; those in bookmarks, metadata, form fields, annotation texts, attachment
names, named destinations and the structure tree are replaced by spaces; the standard
error says where. Prints the number of boxes of each page that has any, then the total.

Options:
  -o, --output OUT        the file to write; it may be IN itself
  -i, --ignore-case       compare letters regardless of case (Unicode's case folding)
  --inside-words          match anywhere, inside longer words too ("cret" censors
                          part of "secretary"), on the pages and beyond them
  --no-compress-images    leave pictures stored uncompressed as they are
  --accept-damaged        go on with a damaged file whose repair lost parts of pages
  -h, --help              show this help

A WORD that begins with '-' is given after '--':  quorel-cli censor -o out.pdf in.pdf -- -x
)TEXT";

// The short form -i is stored under "ignore-case" like the long one, so run_censor asks for the
// long name only.
constexpr OptionSpec OPTIONS[] = {{"output", 'o', true},
                                  {"ignore-case", 'i', false},
                                  {"inside-words", 0, false},
                                  {"no-compress-images", 0, false},
                                  {kAcceptDamaged, 0, false}};

// Only 1 takes the singular: "1 box", but "0 boxes" and "2 boxes".
std::string boxes(size_t n) {
  return std::to_string(n) + (n == 1 ? " box" : " boxes");
}

}  // namespace

// Checks the WORDs, finds them page by page, turns each box of each hit into a censure record,
// burns all the records in one go and only then prints the counts. A failure while searching or
// burning therefore leaves the standard output without a report.
int run_censor(std::span<const std::string> args) {
  auto parsed = parse_or_help(args, OPTIONS, HELP);
  if (!parsed) return 0;
  const std::string out = output_path(*parsed);
  const auto& pos = parsed->positional;
  if (pos.empty()) throw UsageError("no input file given");
  if (pos.size() < 2) throw UsageError("no WORD given");
  // Everything after IN is a WORD. The order matters: a hit names its WORD by index, and per_word
  // and the "not found" warnings use the same index.
  const std::vector<std::string> words(pos.begin() + 1, pos.end());
  for (const std::string& w : words) {
    std::u32string decoded;
    if (w.empty()) throw UsageError("a WORD cannot be empty");
    // Only the result of the decoding is used; `decoded` is thrown away. Checking here lets the
    // message quote the very argument that is wrong.
    if (!quorel::decode_utf8(w, decoded))
      throw UsageError("the WORD '" + w + "' is not UTF-8 text");
  }
  const quorel::MatchOptions match{.ignore_case = parsed->has("ignore-case"),
                                   .inside_words = parsed->has("inside-words")};
  // The optional lets the matcher be built inside the try block and still live after it. A pattern
  // the matcher refuses is a mistake in the arguments, hence UsageError and exit status 2.
  std::optional<quorel::TextMatcher> matcher_holder;
  try {
    matcher_holder.emplace(words, match);
  } catch (const quorel::PatternError& e) {
    throw UsageError(std::string("the WORD ") + e.what());
  }
  const quorel::TextMatcher& matcher = *matcher_holder;

  // Words drawn only in hidden layers have no box (none is drawn where the page shows nothing):
  // the burn takes their glyphs out of the layers, with the other copies beyond the boxes.
  InputPdf input = open_input(pos[0]);
  // Comes before the search, so that words lost in a repair are not taken for words that do not
  // occur, unless the user accepted that.
  refuse_lost_parts(input, parsed->has(kAcceptDamaged));
  const int pages = input.doc.page_count();
  quorel::AnnotationList records;
  // Two tallies with different units: per_page counts boxes, per_word counts hits. A hit with two
  // boxes adds 2 to its page but 1 to its word.
  std::vector<size_t> per_page(static_cast<size_t>(pages), 0);
  std::vector<size_t> per_word(words.size(), 0);
  for (int p = 0; p < pages; ++p) {
    std::vector<quorel::Word> found;
    try {
      found = quorel::get_page_words(input.doc, p);
      // Has to run before find_words, since the hits and their boxes are made from the words as
      // they stand after this step.
      quorel::trim_adjacent_lines(found);  // as the censor mode's word layer
    } catch (const pdf::Error& e) {
      // Pages count from 0 in the code and from 1 in messages, so a failure at p = 0 is reported
      // as page 1.
      throw JobError(input.path + ": page " + std::to_string(p + 1) + ": " + e.what());
    }
    for (const quorel::WordHit& hit : quorel::find_words(found, matcher)) {
      ++per_word[static_cast<size_t>(hit.pattern)];
      // The characters' own boxes in points, without the editor's rounding to whole pixels.
      for (const pdf::Rect& b : hit.boxes) {
        // A box without area would be dropped and the word left in place while counted.
        if (b.empty())
          throw JobError(input.path + ": page " + std::to_string(p + 1) + ": the word '" +
                         hit.text + "' has no box to cover it");
        ++per_page[static_cast<size_t>(p)];
        // The record takes the box's top-left corner and a size, not two corners: a box from (72,
        // 100) to (110, 112) becomes x 72, y 100, width 38, height 12. The empty-box check above
        // means both sizes are greater than zero here.
        records.push_back(
            quorel::create_censure_annotation(p, b.x0, b.y0, [&](quorel::Annotation& a) {
              a.width = b.x1 - b.x0;
              a.height = b.y1 - b.y0;
            }));
      }
    }
  }

  quorel::BurnOptions options;
  options.compress_images = !parsed->has("no-compress-images");
  options.words = words;  // known from the start, found on the pages or not
  // The burn gets the same matching rules as the page search. If they differed, copies beyond the
  // pages would be judged by another rule than the boxes: with -i, "SECRET" would be boxed on a
  // page but a copy of it elsewhere passed over.
  options.ignore_case = match.ignore_case;
  options.inside_words = match.inside_words;
  // Called even when no box was found: OUT is still written, the warnings below tell which words
  // were missing, and the exit status is 0.
  burn_to_file(input, records, out, options);

  // Zero means no hit among the words read from the pages; per_word does not count copies found
  // elsewhere by the burn.
  for (size_t i = 0; i < words.size(); ++i)
    if (per_word[i] == 0) warn("'" + words[i] + "' was not found");
  std::string report;
  size_t pages_with_boxes = 0;
  for (int p = 0; p < pages; ++p) {
    // Pages without a box get no line. Counts of 2, 0 and 1 print "page 1: 2 boxes", "page 3: 1
    // box" and "total: 3 boxes on 2 pages".
    if (per_page[static_cast<size_t>(p)] == 0) continue;
    ++pages_with_boxes;
    report +=
        "page " + std::to_string(p + 1) + ": " + boxes(per_page[static_cast<size_t>(p)]) + "\n";
  }
  report += "total: " + boxes(records.size()) + " on " + std::to_string(pages_with_boxes) +
            (pages_with_boxes == 1 ? " page\n" : " pages\n");
  print(report);
  return 0;
}

}  // namespace cli
