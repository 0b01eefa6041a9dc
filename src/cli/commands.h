#pragma once
// The subcommands. Each takes the arguments after its name, prints its help for -h/--help, and
// returns the exit status. Failures are thrown: UsageError (exit 2) for a wrong command line,
// JobError or any other exception (exit 1) for a job that could not be done; the output file
// is then left as it was.

#include <optional>
#include <span>
#include <string>

#include "cli/args.h"

namespace cli {

int run_merge(std::span<const std::string> args);
int run_censor(std::span<const std::string> args);
int run_number(std::span<const std::string> args);
int run_burn(std::span<const std::string> args);
int run_words(std::span<const std::string> args);

// The program's own help, listing the subcommands and the exit status.
extern const char* const PROGRAM_HELP;
// What the system adds to every help text: on Windows how wildcards in file names are
// expanded; empty elsewhere.
extern const char* const SYSTEM_HELP;

// Parses `args`; for -h/--help prints `help` and SYSTEM_HELP on the standard output and
// returns nothing.
std::optional<ParsedArgs> parse_or_help(std::span<const std::string> args,
                                        std::span<const OptionSpec> specs, const char* help);
// The -o/--output value; throws UsageError when it is missing or empty.
std::string output_path(const ParsedArgs& parsed);

}  // namespace cli
