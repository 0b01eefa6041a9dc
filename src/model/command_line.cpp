/*
 * Sorts the arguments in one pass from left to right, where help, version or an unknown option
 * ends the pass at once. Files read before that point stay in the result.
 */
#include "model/command_line.h"

#include "model/translations.h"

namespace quorel {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine out;
  bool options = true;
  for (const std::string& a : args) {
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      out.help = true;
      return out;
    } else if (options && a == "--version") {
      out.version = true;
      // The size test lets a lone "-" through as a file name.
      return out;
    } else if (options && a.size() > 1 && a[0] == '-') {
      out.error = "unknown option: " + a;
      return out;
    } else {
      out.files.push_back(a);
    }
  }
  return out;
}

std::string command_line_help(const std::string& lang) {
  const TextTable t = get_translations(lang);
  return "quorel [--help] [--version] [--] [FILE.pdf ...]\n\n" + tr(t, "cli_help") + "\n";
}

}  // namespace quorel
