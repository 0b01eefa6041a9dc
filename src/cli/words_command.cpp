// quorel-cli words: the words of the pages with their boxes, as JSON lines.
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/io.h"
#include "pdf/ops/page_words.h"

namespace cli {

namespace {

// Prints each word of a PDF with its box as one JSON object per line. run_words turns the optional
// --page into a half-open range of 0-based indices, then extracts, formats and prints one page at
// a time. Output is therefore not all or nothing: if page 5 fails, the lines of pages 1 to 4 have
// already been printed.
const char* const HELP = R"TEXT(Usage: quorel-cli words IN [--page N]

Prints the words of IN with their boxes, one JSON object per line, page after page in
the order the text is read:
  {"page":0,"x0":72.0,"y0":62.1,"x1":101.3,"y1":76.3,"text":"Hello"}
"page" counts from 0, as in annotation records; the box is in points from the page's
top-left corner, y downwards, rounded to 1/1000 point. A word is a run of characters
between spaces on a text line, as the editor's censor mode sweeps them; a letter of a
script written without spaces (Chinese, Japanese, Thai) is a word of its own.

Options:
  --page N     only page N, counted from 1 like every page number typed
  -h, --help   show this help
)TEXT";

constexpr OptionSpec OPTIONS[] = {{"page", 0, true}};

// Scales, rounds and scales back: 62.12345 becomes 62123.45, then 62123, then 62.123. Halves go
// away from zero.
double rounded(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

}  // namespace

int run_words(std::span<const std::string> args) {
  auto parsed = parse_or_help(args, OPTIONS, HELP);
  if (!parsed) return 0;
  const auto& pos = parsed->positional;
  if (pos.empty()) throw UsageError("no input file given");
  if (pos.size() > 1) throw UsageError("unexpected argument '" + pos[1] + "'");
  // 0 means the whole document; a typed page number starts at 1, so the two cannot clash.
  int only = 0;
  if (parsed->has("page")) only = parse_count(parsed->value("page"), 1, "--page");

  InputPdf input = open_input(pos[0]);
  const int pages = input.doc.page_count();
  if (only > pages)
    throw JobError(input.path + ": page " + std::to_string(only) + " is not in the document (" +
                   std::to_string(pages) + (pages == 1 ? " page)" : " pages)"));
  // --page 3 gives first 2 and last 3, hence a single pass with p = 2.
  const int first = only ? only - 1 : 0;
  const int last = only ? only : pages;
  for (int p = first; p < last; ++p) {
    std::vector<quorel::Word> words;
    try {
      words = quorel::get_page_words(input.doc, p);
    } catch (const pdf::Error& e) {
      // Messages count pages from 1, as the user types them, while the JSON below carries the
      // 0-based p.
      throw JobError(input.path + ": page " + std::to_string(p + 1) + ": " + e.what());
    }
    std::string lines;
    for (const quorel::Word& w : words) {
      // ordered_json keeps the keys in the order written here; the plain json type would sort them
      // by name.
      nlohmann::ordered_json line = {{"page", p},           {"x0", rounded(w.x0)},
                                     {"y0", rounded(w.y0)}, {"x1", rounded(w.x1)},
                                     {"y1", rounded(w.y1)}, {"text", w.text}};
      // Indent -1 keeps the object on one line, and line breaks inside the text are escaped. The
      // replace handler turns invalid UTF-8 into U+FFFD where the default would throw.
      lines += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      lines += '\n';
    }
    print(lines);
  }
  return 0;
}

}  // namespace cli
