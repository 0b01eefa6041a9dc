/*
 * Turns a command line into named values and positional arguments according to a table of option
 * specs. `parse_args` first looks for a help request, then walks the arguments once, passing each
 * option through a lookup and `store`, which files it under its long name whichever form was
 * typed. Bad input ends in a `UsageError`.
 */
#include "cli/args.h"

#include <charconv>

namespace cli {

namespace {

const OptionSpec* find_long(std::span<const OptionSpec> specs, const std::string& name) {
  for (const OptionSpec& s : specs)
    if (s.long_name == name) return &s;
  return nullptr;
}

// A `short_name` of 0 marks an option that has only a long form.
const OptionSpec* find_short(std::span<const OptionSpec> specs, char name) {
  for (const OptionSpec& s : specs)
    if (s.short_name != 0 && s.short_name == name) return &s;
  return nullptr;
}

// `emplace` does not overwrite, so a repeated option is an error, also when it is given once in
// short and once in long form.
void store(ParsedArgs& parsed, const OptionSpec& spec, std::string value) {
  if (!parsed.values.emplace(std::string(spec.long_name), std::move(value)).second)
    throw UsageError("option --" + std::string(spec.long_name) + " given twice");
}

}  // namespace

// A flag is stored with an empty value, so a flag that was given returns "" and not the fallback.
std::string ParsedArgs::value(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

ParsedArgs parse_args(std::span<const std::string> args, std::span<const OptionSpec> specs) {
  ParsedArgs parsed;
  // Help first, so that `--help` works whatever else is wrong on the line.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      // Nothing else is parsed in this case, so callers need to check `help` before reading
      // values.
      parsed.help = true;
      return parsed;
    }
  }

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      parsed.positional.insert(parsed.positional.end(), args.begin() + i + 1, args.end());
      break;
    }
    // An empty argument and a lone "-" count as positional.
    if (a.size() < 2 || a[0] != '-') {
      parsed.positional.push_back(a);
      continue;
    }
    if (a[1] == '-') {
      size_t eq = a.find('=');
      // Only the first "=" splits: "--out=a=b" gives the name "out" and the value "a=b", and
      // "--out=" gives an empty value.
      std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionSpec* spec = find_long(specs, name);
      if (!spec) throw UsageError("unknown option '--" + name + "'");
      if (!spec->takes_value) {
        if (eq != std::string::npos) throw UsageError("option --" + name + " takes no value");
        store(parsed, *spec, "");
      } else if (eq != std::string::npos) {
        store(parsed, *spec, a.substr(eq + 1));
      } else {
        if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
        // The next argument is taken as it stands, even if it begins with "-", and the loop then
        // skips it.
        store(parsed, *spec, args[++i]);
      }
      continue;
    }
    const OptionSpec* spec = find_short(specs, a[1]);
    if (!spec) throw UsageError("unknown option '-" + std::string(1, a[1]) + "'");
    if (!spec->takes_value) {
      // Flags cannot be bundled: after a valid flag "-a", "-ab" is refused.
      if (a.size() > 2) throw UsageError("unknown option '" + a + "'");
      store(parsed, *spec, "");
    } else if (a.size() > 2) {
      // "-n5" gives the value "5".
      store(parsed, *spec, a.substr(2));
    } else {
      if (i + 1 >= args.size())
        throw UsageError("option -" + std::string(1, a[1]) + " needs a value");
      store(parsed, *spec, args[++i]);
    }
  }
  return parsed;
}

int parse_count(const std::string& text, int min, const std::string& what) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12x" stops early, "+5" and " 5" do not parse, and a number
  // too large for an int sets `ec`.
  if (text.empty() || ec != std::errc() || ptr != end || value < min)
    throw UsageError(what + " must be a whole number from " + std::to_string(min) + ", not '" +
                     text + "'");
  return value;
}

}  // namespace cli
