// quorel-cli: merging, censoring, numbering and burning objects from the command line, with the
// editor's own core (no windows).
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/io.h"
#include "platform/command_line.h"

namespace {

// `name` is compared exactly with the first argument; `run` receives the arguments after it and
// returns the exit status.
struct Entry {
  const char* name;
  int (*run)(std::span<const std::string>);
};
constexpr Entry COMMANDS[] = {
    {"merge", cli::run_merge}, {"censor", cli::run_censor}, {"number", cli::run_number},
    {"burn", cli::run_burn},   {"words", cli::run_words},
};

// `hint` is the command to which --help is added, so a mistake in burn suggests 'quorel-cli burn
// --help' and an unknown command the general help.
int usage_error(const std::string& message, const std::string& hint) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", cli::command_name().c_str(), message.c_str(),
               hint.c_str());
  return 2;
}

int job_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", cli::command_name().c_str(), message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // No locale is set: words are matched with Unicode's own tables (model/text_match.h), and
  // numbers keep the C locale's format.
  std::vector<std::string> args = platform::program_arguments(argc, argv);
  // Drops the program's own name. The check is needed because erasing from an empty vector is
  // undefined.
  if (!args.empty()) args.erase(args.begin());
  if (args.empty()) return usage_error("no command given", "quorel-cli");
  const std::string& first = args[0];
  if (first == "-h" || first == "--help" || first == "help") {
    std::fputs(cli::PROGRAM_HELP, stdout);
    std::fputs(cli::SYSTEM_HELP, stdout);
    // The flush makes a failed write visible, so help sent to a full disk exits with 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (first == "--version") {
    std::printf("quorel-cli %s\n", QUOREL_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  for (const Entry& e : COMMANDS) {
    if (first != e.name) continue;
    // Set before the command runs, so that its warnings and errors carry its name.
    cli::set_command_name(e.name);
    const std::string hint = std::string("quorel-cli ") + e.name;
    try {
      int status = e.run(std::span<const std::string>(args).subspan(1));
      // Inside the try block on purpose: output that cannot be flushed becomes a JobError and exit
      // status 1, even if the command itself returned 0.
      cli::flush_output();
      return status;
    } catch (const cli::UsageError& err) {
      // The order of the handlers matters. UsageError and bad_alloc both derive from
      // std::exception, so after that handler they would never be reached, and wrong usage would
      // exit with 1 instead of 2.
      return usage_error(err.what(), hint);
    } catch (const std::bad_alloc&) {
      return job_error("out of memory");
    } catch (const std::exception& err) {
      return job_error(err.what());
    } catch (...) {
      return job_error("unexpected failure");
    }
  }
  // Reached only when no table entry matched. An empty first argument must not be indexed as if it
  // had a character, and is reported as an unknown command.
  if (!first.empty() && first[0] == '-')
    return usage_error("unknown option '" + first + "'", "quorel-cli");
  return usage_error("unknown command '" + first + "'", "quorel-cli");
}
