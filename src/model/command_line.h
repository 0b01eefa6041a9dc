#pragma once
// The editor's own command line: `quorel [--help | --version] [--] [FILE.pdf ...]`. Pure
// parsing, so that it is checked without a window; nothing here throws.

#include <string>
#include <vector>

namespace quorel {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::vector<std::string> files;  // in the order given
  std::string error;               // a wrong use (an unknown option); empty when none
};

// Reads the words after the program's name. `--help`/`-h` and `--version` stop the reading;
// `--` ends the options, so that a file whose name begins with '-' can be given.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The text `--help` prints, in the language of `lang` (the preferences' language).
std::string command_line_help(const std::string& lang);

}  // namespace quorel
