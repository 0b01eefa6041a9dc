// quorel-cli number: the editor's page numbering, burned in.
#include "cli/commands.h"
#include "cli/io.h"
#include "model/constants.h"
#include "model/numbering.h"
#include "pdf/fonts.h"

namespace cli {

namespace {

// Stamps page numbers on a chosen run of pages of one PDF, with a selectable corner, first number
// and wording. run_number gathers the choices in a NumberingOptions, using position_named and
// format_named for the named ones, and checks them before opening the input; only the test of
// --from against the page count has to wait for the document. It then passes burn_to_file a
// callback instead of finished records, and the burn calls it with its own document to get them.
const char* const HELP =
    R"TEXT(Usage: quorel-cli number -o OUT IN [--position POSITION] [--from N] [--to N]
                         [--start N] [--format FORMAT]

Stamps page numbers on the pages of IN, as the editor's page numbering does, and writes the
result to OUT. By default every page gets its number and the page count ("3/12"). The numbers
are Helvetica 11 points in grey (#666666), 30 points from the page's edges; a number on the
right ends 30 points from the right edge. Running it twice stamps the numbers twice.

Options:
  -o, --output OUT        the file to write; it may be IN itself
  -p, --position POSITION bottom-left (the editor's default), bottom-right, top-left or
                          top-right
  --from N                the first page numbered (from 1; default 1)
  --to N                  the last page numbered (default the last page)
  --start N               the number stamped on the first page numbered (default 1)
  --format FORMAT         n ("7"), n/total ("7/12", the default), page-n ("Page 7"),
                          n-sur-total ("7 sur 12") or n-of-total ("7 of 12"); total is the
                          number stamped on the last page numbered
  --no-compress-images    leave pictures stored uncompressed as they are
  --accept-damaged        go on with a damaged file whose repair lost parts of pages
  -h, --help              show this help
)TEXT";

constexpr OptionSpec OPTIONS[] = {{"output", 'o', true},
                                  {"position", 'p', true},
                                  {"from", 0, true},
                                  {"to", 0, true},
                                  {"start", 0, true},
                                  {"format", 0, true},
                                  {"no-compress-images", 0, false},
                                  {kAcceptDamaged, 0, false}};

// Takes its argument by value, so the caller's string keeps its underscores and error messages can
// quote it as typed.
std::string dashed(std::string name) {
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

quorel::NumberPosition position_named(const std::string& name) {
  using quorel::NumberPosition;
  struct Choice {
    const char* name;
    NumberPosition position;
  };
  static constexpr Choice choices[] = {{"bottom-left", NumberPosition::bottom_left},
                                       {"bottom-right", NumberPosition::bottom_right},
                                       {"top-left", NumberPosition::top_left},
                                       {"top-right", NumberPosition::top_right}};
  for (const Choice& c : choices)
    if (dashed(name) == c.name) return c.position;
  throw UsageError("unknown position '" + name +
                   "': use bottom-left, bottom-right, top-left or top-right");
}

// Sets the format (and the word between number and total) that `name` gives.
void format_named(const std::string& name, quorel::NumberingOptions& options) {
  using quorel::NumberFormat;
  struct Choice {
    const char* name;
    NumberFormat format;
    // Goes between number and total, as in "7 of 12"; it matters only to the number_of_total
    // format.
    const char* of_word;
  };
  // The last two names share one format and differ only in the word. The other rows carry "sur"
  // too, so a match sets both fields and of_word is never built from a null pointer.
  static constexpr Choice choices[] = {{"n", NumberFormat::number, "sur"},
                                       {"n/total", NumberFormat::number_slash_total, "sur"},
                                       {"page-n", NumberFormat::page_number, "sur"},
                                       {"n-sur-total", NumberFormat::number_of_total, "sur"},
                                       {"n-of-total", NumberFormat::number_of_total, "of"}};
  // Underscores count as dashes here too, so "n_of_total" selects "n-of-total". The options are
  // changed only on a match.
  for (const Choice& c : choices)
    if (dashed(name) == c.name) {
      options.format = c.format;
      options.of_word = c.of_word;
      return;
    }
  throw UsageError("unknown format '" + name +
                   "': use n, n/total, page-n, n-sur-total or n-of-total");
}

}  // namespace

int run_number(std::span<const std::string> args) {
  auto parsed = parse_or_help(args, OPTIONS, HELP);
  if (!parsed) return 0;
  const std::string out = output_path(*parsed);
  quorel::NumberingOptions options;
  // The default goes through the same lookup as a typed name, so it has to stay one of the names
  // in the table.
  options.position = position_named(parsed->value("position", "bottom-left"));
  format_named(parsed->value("format", "n/total"), options);
  options.from = parse_count(parsed->value("from", "1"), 1, "--from");
  // Without --to the field keeps its initial value; 0 stands for no upper limit, and the minimum
  // of 1 keeps a typed value from meaning that.
  if (parsed->has("to")) options.to = parse_count(parsed->value("to"), 1, "--to");
  // Equal bounds are allowed: --from 3 --to 3 numbers page 3 alone.
  if (options.to != 0 && options.to < options.from)
    throw UsageError("--to " + std::to_string(options.to) + " is before --from " +
                     std::to_string(options.from));
  // The minimum is 0 here, unlike for the page bounds, because this is a number to print and not a
  // page to find. With --from 3 --start 1 on 12 pages, page 3 gets "1/10" and page 12 gets
  // "10/10".
  options.first_number = parse_count(parsed->value("start", "1"), 0, "--start");
  const auto& pos = parsed->positional;
  if (pos.empty()) throw UsageError("no input file given");
  if (pos.size() > 1) throw UsageError("unexpected argument '" + pos[1] + "'");

  InputPdf input = open_input(pos[0]);
  refuse_lost_parts(input, parsed->has(kAcceptDamaged));
  // A document without pages is refused by the burn, with its own message.
  const int pages = input.doc.page_count();
  // Only --from is compared with the page count here; a --to past the last page is not refused at
  // this point.
  if (pages > 0 && options.from > pages)
    throw UsageError("--from " + std::to_string(options.from) + ": the document has " +
                     std::to_string(pages) + " pages");
  // Measures text in the font and size of the page numbers. The numbering code needs it to make a
  // number on the right end at a fixed distance from the edge, since "7/12" and "107/112" differ
  // in width.
  const auto width = [](const std::string& text) {
    return pdf::text_width(text, std::string(quorel::PAGE_NUMBER_FONT),
                           quorel::PAGE_NUMBER_FONTSIZE);
  };
  // The sizes come from the burn's own document: its page tree is walked once, by the burn.
  const auto numbers = [&](const pdf::Document& doc) {
    std::vector<quorel::PageSize> sizes;
    for (const pdf::PageSize& s : doc.page_sizes()) sizes.push_back({s.width, s.height});
    return quorel::page_number_annotations(sizes, options, width);
  };
  burn_to_file(input, quorel::RecordsOfDocument(numbers), out,
               {.compress_images = !parsed->has("no-compress-images")});
  return 0;
}

}  // namespace cli
