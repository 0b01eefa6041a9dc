/*
 * Holds the program's general help text and the two steps with which a command begins.
 * parse_or_help either yields the parsed arguments or prints the help and yields nothing, which
 * the command answers with exit status 0. output_path then takes the required output name from the
 * result. The order matters: with --help alone there is no output name, and output_path would
 * throw. Wrong use leaves both as UsageError.
 */
#include <cstdio>

#include "cli/commands.h"
#include "cli/io.h"

namespace cli {

const char* const PROGRAM_HELP = R"TEXT(Usage: quorel-cli COMMAND [OPTIONS] ARGUMENTS...

Batch work on PDF files with Quorel's own engine: what the editor does to a file, from a
script.

Commands:
  merge    copy chosen pages of several PDF files into a new one
  censor   black out every occurrence of words; the text under the boxes is removed
  number   stamp "N/TOTAL" page numbers on every page
  burn     burn a JSON list of annotation records into the pages
  words    list the words of the pages with their boxes, one JSON object per line

Run 'quorel-cli COMMAND --help' for the options of a command.

Options:
  -h, --help   show this help
  --version    show the version

Every output file is written whole or not at all: on any failure an existing file of that
name stays as it was, and the output may be one of the input files.

Exit status: 0 success; 1 the job failed (an input that cannot be read, a PDF damaged
beyond repair or whose repair lost parts of pages (see --accept-damaged), a
password-protected PDF, bad records, a page the document does not have, a written file
that fails its check, a file that cannot be written); 2 wrong use of the command line.
)TEXT";

std::optional<ParsedArgs> parse_or_help(std::span<const std::string> args,
                                        std::span<const OptionSpec> specs, const char* help) {
  ParsedArgs parsed = parse_args(args, specs);
  if (parsed.help) {
    // The help goes through print, so a standard output that cannot take it raises JobError
    // instead of passing unnoticed.
    print(help);
    return std::nullopt;
  }
  return parsed;
}

std::string output_path(const ParsedArgs& parsed) {
  // Absent and empty are told apart: value() would give "" for both. `--output=` is present but
  // empty and gets the second message.
  if (!parsed.has("output")) throw UsageError("no output file given (-o OUT)");
  std::string out = parsed.value("output");
  if (out.empty()) throw UsageError("the output file name is empty");
  return out;
}

}  // namespace cli
