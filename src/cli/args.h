#pragma once
// Command-line arguments of one subcommand: options and positional arguments.
//
// Accepted forms: `--name VALUE`, `--name=VALUE`, `-x VALUE`, `-xVALUE`, flags `--name` and `-x`.
// Options may stand before, between or after the positional arguments; `--` ends the options
// (everything after it is positional, so a file named "-a.pdf" can be given), and a lone `-` is
// positional. `-h` and `--help` anywhere before `--` ask for the help text and skip every other
// check.
//
// Throws UsageError (unknown option, missing value, value given to a flag, option repeated).

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Wrong use of the command line: the program prints the message and a hint, and exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed job (unreadable input, bad records, a write that failed): exit status 1.
class JobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  std::string_view long_name;  // without the dashes, e.g. "output"
  char short_name = 0;         // 0: none
  bool takes_value = false;
};

struct ParsedArgs {
  bool help = false;
  std::map<std::string, std::string> values;  // by long name; flags hold ""
  std::vector<std::string> positional;

  bool has(const std::string& name) const { return values.count(name) != 0; }
  // The value of an option, or `fallback` when it was not given.
  std::string value(const std::string& name, const std::string& fallback = "") const;
};

ParsedArgs parse_args(std::span<const std::string> args, std::span<const OptionSpec> specs);

// A whole number typed by the user, from `min` on; throws UsageError naming `what` otherwise.
int parse_count(const std::string& text, int min, const std::string& what);

}  // namespace cli
