// quorel-cli burn: annotation records from a JSON file, burned in as the editor's save does.
#include "cli/commands.h"
#include "cli/io.h"
#include "model/annotation_json.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

const char* const HELP = R"TEXT(Usage: quorel-cli burn -o OUT IN OBJECTS.json

Burns the annotation records of OBJECTS.json into the pages of IN, exactly as the
editor's save does, and writes the result to OUT. On each page the censure boxes come
first, as true redactions (the content under them is removed, the page is checked for
any character left under a box, and the box is painted black); then every other record
is drawn over the page in the order of the file. The written file is then read back on
its own, as a new document, and checked: no character under a box, every box black,
every page there, the pages without a record as they were.

OBJECTS.json holds a JSON array of records whose keys are the records' field names, all
in points from the page's top-left corner, y downwards, with "page" counted from 0:
  text      {"type":"text","page":0,"x":72,"y":72,"text":"Hello","font":"helv",
             "fontsize":24,"color":"#FF0000"}
  shape     {"type":"shape","shape":"rectangle","page":0,"x":100,"y":100,"width":150,
             "height":20,"thickness":2,"color":"#0000FF","filled":false,"rotation":0}
            (shape: rectangle, circle, triangle or line)
  censure   a shape with "is_redaction":true
  picture   {"type":"image","page":0,"x":50,"y":50,"width":100,"height":100,
             "image_path":"logo.png"}
Font keys: helv, helvb, helvi, tiro, tirob, tiroi, cour, courb, couri. Unknown keys are
ignored, and so are records of another type. A relative "image_path" is read from the
current folder; a picture whose file is missing or unreadable is left out with a
warning. A record whose page is not in the document is an error.

The text a censure box covers (the run of words under it, a phrase) may stand in the
document-level places too: bookmarks, metadata, form fields, annotation texts, attachment
names, named destinations, the structure tree. Those copies are listed on the standard
error, each with its text before and after, and left as they are unless
--remove-copies is given (copies in the pages' hidden layers are always taken out).

Options:
  -o, --output OUT        the file to write; it may be IN itself
  --remove-copies         also replace by spaces the copies of the covered text in the
                          document-level places
  --no-compress-images    leave pictures stored uncompressed as they are
  --accept-damaged        go on with a damaged file whose repair lost parts of pages
  -h, --help              show this help
)TEXT";

// has() looks options up by these long names, so a key asked for in run_burn must be spelt as
// here. kAcceptDamaged is the shared constant because refuse_lost_parts names the same option in
// its message.
constexpr OptionSpec OPTIONS[] = {{"output", 'o', true},
                                  {"remove-copies", 0, false},
                                  {"no-compress-images", 0, false},
                                  {kAcceptDamaged, 0, false}};

// Two separate try blocks, because the messages differ: a read error already names the file and
// passes unchanged, while a format error knows only the text and gets the path put before it. Both
// end as JobError, so bad records give exit status 1, not 2.
quorel::AnnotationList read_records(const std::string& path) {
  pdf::Bytes text;
  try {
    text = pdf::read_file(platform::path_from_utf8(path));
  } catch (const pdf::Error& e) {
    throw JobError(e.what());
  }
  try {
    // The bytes carry no terminating null, so the view is given their size. It only borrows
    // `text`, which must stay alive until the parse returns.
    return quorel::annotations_from_json_text(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  } catch (const quorel::RecordFormatError& e) {
    throw JobError(path + ": " + e.what());
  }
}

}  // namespace

// Goes from the cheapest check to the costliest: command line, records, PDF, page numbers, burn.
// OUT is first touched inside burn_to_file, so a throw from an earlier step leaves an existing
// file as it was.
int run_burn(std::span<const std::string> args) {
  auto parsed = parse_or_help(args, OPTIONS, HELP);
  if (!parsed) return 0;
  const std::string out = output_path(*parsed);
  const auto& pos = parsed->positional;
  // Exactly two positional arguments are taken, IN and then OBJECTS.json. Each wrong count has its
  // own message, and pos[2] is read only once the size is known to exceed 2.
  if (pos.empty()) throw UsageError("no input file given");
  if (pos.size() < 2) throw UsageError("no OBJECTS.json given");
  if (pos.size() > 2) throw UsageError("unexpected argument '" + pos[2] + "'");

  // The records are read before the PDF, so a mistake in the JSON is reported without opening the
  // document.
  const quorel::AnnotationList records = read_records(pos[1]);
  InputPdf input = open_input(pos[0]);
  // Must stand before the burn: open_input only warns about lost parts, and this call is what
  // stops the job unless --accept-damaged was given.
  refuse_lost_parts(input, parsed->has(kAcceptDamaged));
  // The editor never holds a record of a page its document lacks; from a file such a record
  // would silently vanish (a censure box among them would leave its text readable).
  const int pages = input.doc.page_count();
  // Pages count from 0, so in a document of 3 pages a record on page 2 passes and one on page 3 is
  // refused. The record number in the message is the index in the list, also from 0. The first bad
  // record ends the job.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].page >= pages)
      throw JobError(pos[1] + ": record " + std::to_string(i) + ": page " +
                     std::to_string(records[i].page) + " is not in the document (" +
                     std::to_string(pages) + (pages == 1 ? " page" : " pages") +
                     ", counted from 0)");
  // The two flags work in opposite senses: compression is on unless its option is given, removal
  // of the copies is off unless its option is given. Copies that the burn reports as kept are then
  // listed on the standard error.
  burn_to_file(input, records, out,
               {.compress_images = !parsed->has("no-compress-images"),
                .remove_copies_beyond_pages = parsed->has("remove-copies")});
  return 0;
}

}  // namespace cli
