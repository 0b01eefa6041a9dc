// quorel-cli merge: the Modify tab's merge.
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "cli/io.h"
#include "cli/page_list.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/write.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

// Copies chosen pages of one or more PDF files into a single new file. run_merge turns each
// argument into one or more sources, opens them one after another through open_source, settles the
// set of pages to take from each, and hands them all to the page copier. The merged bytes are
// written as the last step, so an error in any source or in the copy leaves OUT as it was. The
// vectors specs and given run in step, which lets an opening error refer to the argument as typed.
const char* const HELP = R"TEXT(Usage: quorel-cli merge -o OUT IN[:PAGES] ...

Copies pages of one or more PDF files, file after file in the order given, into the new
file OUT, as the Modify tab's merge does. Each page keeps its look and its annotations;
links to pages left out are dropped.

PAGES chooses pages of IN, counted from 1: pages and ranges separated by commas, such as
1,3-5 or 7- (page 7 to the last). Without PAGES every page is taken. The pages of one
file come in ascending order, each once, whatever order the list gives. The same file
may be given several times.

A ':' starts PAGES only when what follows the last ':' is a page list or nothing: "a:b.pdf"
is a file name, "scan.pdf:2-4" is pages 2 to 4 of scan.pdf, and a file whose name itself
ends in a page list is given with a ':' after it ("report:2:" is every page of "report:2").

Options:
  -o, --output OUT   the file to write; it may be one of the inputs
  -h, --help         show this help
)TEXT";

constexpr OptionSpec OPTIONS[] = {{"output", 'o', true}};

InputPdf open_source(const SourceSpec& spec, const std::string& arg) {
  try {
    return open_input(spec.path);
  } catch (const JobError& e) {
    // A missing file that was probably meant whole: say how to name it.
    std::error_code ec;
    // For "report:2" the path tried is "report"; when that is missing but a file "report:2"
    // exists, the message adds that "report:2:" takes it whole. The error_code forms of exists
    // return false rather than throw, so a failed lookup cannot replace the original error.
    if (spec.path != arg && !std::filesystem::exists(platform::path_from_utf8(spec.path), ec) &&
        std::filesystem::exists(platform::path_from_utf8(arg), ec))
      throw JobError(std::string(e.what()) + " (to take the file " + arg + " whole, write " + arg +
                     ":)");
    throw;
  }
}

}  // namespace

int run_merge(std::span<const std::string> args) {
  auto parsed = parse_or_help(args, OPTIONS, HELP);
  if (!parsed) return 0;
  const std::string out = output_path(*parsed);
  if (parsed->positional.empty()) throw UsageError("no input file given");

  std::vector<SourceSpec> specs;
  std::vector<std::string> given;  // the argument each source comes from
  for (const std::string& arg : parsed->positional) {
    const SourceSpec spec = parse_source_spec(arg);
    for (const std::string& path : input_files(spec.path)) {
      // One argument can yield several files: each gets its own copy of the page list and one
      // entry in both vectors, keeping their indices aligned.
      specs.push_back(spec);
      specs.back().path = path;
      given.push_back(arg);
    }
  }

  // Every source is read, checked and kept in memory before anything is written, so OUT may
  // be one of them.
  std::vector<quorel::PageSource> sources;
  size_t kept = 0;
  for (size_t i = 0; i < specs.size(); ++i) {
    const SourceSpec& spec = specs[i];
    InputPdf input = open_source(spec, given[i]);
    const int count = input.doc.page_count();
    quorel::PageSource source;
    source.path = spec.path;
    // The document holds its bytes, which go with it once its pages are copied.
    source.opened = std::make_shared<pdf::Document>(std::move(input.doc));
    if (spec.pages) {
      try {
        // Typed numbers become 0-based indices here: 1,3-5 gives {0, 2, 3, 4}, and 7- in a
        // document of 9 pages gives {6, 7, 8}.
        source.pages_to_keep = resolve_pages(*spec.pages, count);
      } catch (const JobError& e) {
        // resolve_pages is given only numbers, so the file is named here.
        throw JobError(spec.path + ": " + e.what());
      }
    } else {
      for (int p = 0; p < count; ++p) source.pages_to_keep.insert(p);
    }
    kept += source.pages_to_keep.size();
    sources.push_back(std::move(source));
  }
  // A file without pages is accepted beside others; only a total of zero stops the merge.
  if (kept == 0) throw JobError("no pages to merge: the input files have no pages");

  pdf::Bytes merged;
  try {
    merged = quorel::copy_pages_to_new_document(sources);
  } catch (const pdf::Error& e) {
    throw JobError(std::string("merge failed: ") + e.what());
  }
  write_output(out, merged);
  return 0;
}

}  // namespace cli
