// quorel-cli number: the editor's page numbering, burned in.
#include "cli/commands.h"
#include "cli/io.h"
#include "core/numbering.h"

namespace cli {

namespace {

// Stamps "number/count" in one corner of every page of a single PDF. run_number settles the corner
// through position_named, opens the input, collects the page sizes, builds one text record per
// page from them and has burn_to_file draw the records and write OUT. The arguments are checked
// before the input is opened, so a mistyped position is reported without reading the file.
const char* const HELP = R"TEXT(Usage: quorel-cli number -o OUT IN [--position POSITION]

Stamps the page number and the page count ("3/12") on every page of IN, as the editor's
page numbering does, and writes the result to OUT. The numbers are Helvetica 11 points in
grey (#666666), 30 points from the page's edges; a number on the right starts 70 points
left of the right edge. Running it twice stamps the numbers twice.

Options:
  -o, --output OUT        the file to write; it may be IN itself
  -p, --position POSITION bottom-left (the editor's default), bottom-right, top-left or
                          top-right
  --no-compress-images    leave pictures stored uncompressed as they are
  --accept-damaged        go on with a damaged file whose repair lost parts of pages
  -h, --help              show this help
)TEXT";

constexpr OptionSpec OPTIONS[] = {{"output", 'o', true},
                                  {"position", 'p', true},
                                  {"no-compress-images", 0, false},
                                  {kAcceptDamaged, 0, false}};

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
  // The comparison runs on a copy, so "top_left" is accepted as "top-left" while the error below
  // still quotes the name as the user typed it. Upper case is not folded.
  std::string dashed = name;
  for (char& c : dashed)
    if (c == '_') c = '-';
  for (const Choice& c : choices)
    if (dashed == c.name) return c.position;
  throw UsageError("unknown position '" + name +
                   "': use bottom-left, bottom-right, top-left or top-right");
}

}  // namespace

int run_number(std::span<const std::string> args) {
  auto parsed = parse_or_help(args, OPTIONS, HELP);
  if (!parsed) return 0;
  const std::string out = output_path(*parsed);
  const auto position = position_named(parsed->value("position", "bottom-left"));
  const auto& pos = parsed->positional;
  if (pos.empty()) throw UsageError("no input file given");
  if (pos.size() > 1) throw UsageError("unexpected argument '" + pos[1] + "'");

  InputPdf input = open_input(pos[0]);
  // This comes before the burn, so a refused file leaves OUT unwritten.
  refuse_lost_parts(input, parsed->has(kAcceptDamaged));
  std::vector<quorel::PageSize> sizes;
  // The order and length of this list matter: the index gives the page's number and the size of
  // the list gives the total, so with 12 entries the one at index 2 is stamped "3/12".
  for (const pdf::PageSize& s : input.doc.page_sizes()) sizes.push_back({s.width, s.height});
  burn_to_file(input, quorel::page_number_annotations(sizes, position), out,
               {!parsed->has("no-compress-images")});
  return 0;
}

}  // namespace cli
