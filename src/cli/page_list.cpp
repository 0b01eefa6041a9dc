/*
 * Turns typed page lists and "IN[:PAGES]" arguments into ranges, and ranges into page indices.
 * Work goes in two stages: the text is checked and parsed without a document, with UsageError for
 * mistakes, and resolve_pages later applies the ranges to a real page count, with JobError for
 * pages out of reach. Numbers stay 1-based until that last step.
 */
#include "cli/page_list.h"

#include <charconv>

#include "cli/args.h"

namespace cli {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Keeps empty pieces, so "1,,3" gives "1", "" and "3", and the empty one is refused later. The
// views point into `text`, which must outlive them.
std::vector<std::string_view> split_items(std::string_view text) {
  std::vector<std::string_view> items;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// An empty string is not a number; this is what rejects "1,,3" and "-5".
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// Expects digits only, as looks_like_page_list has checked; what remains is a value too big for
// int, or zero.
int page_number(std::string_view digits, std::string_view list) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size())
    throw UsageError("page number too large in page list '" + std::string(list) + "'");
  if (value == 0) throw UsageError("bad page list '" + std::string(list) + "': pages count from 1");
  return value;
}

}  // namespace

// Judges form alone: "0" and "5-3" pass here and fail in parse_page_list. "3-5-7" is refused
// because its tail after the first dash is "5-7".
bool looks_like_page_list(std::string_view text) {
  if (text.empty()) return false;
  for (std::string_view item : split_items(text)) {
    size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
      if (!all_digits(item)) return false;
    } else {
      std::string_view tail = item.substr(dash + 1);
      if (!all_digits(item.substr(0, dash)) || (!tail.empty() && !all_digits(tail))) return false;
    }
  }
  return true;
}

PageList parse_page_list(std::string_view text) {
  if (!looks_like_page_list(text))
    throw UsageError("bad page list '" + std::string(text) +
                     "': expected pages and ranges such as 1,3-5 or 7-");
  PageList list;
  for (std::string_view item : split_items(text)) {
    size_t dash = item.find('-');
    PageRange r;
    if (dash == std::string_view::npos) {
      r.first = r.last = page_number(item, text);
    } else {
      r.first = page_number(item.substr(0, dash), text);
      std::string_view tail = item.substr(dash + 1);
      r.last = tail.empty() ? PageRange::TO_END : page_number(tail, text);
      if (r.last != PageRange::TO_END && r.last < r.first)
        throw UsageError("bad page list '" + std::string(text) + "': the range " +
                         std::string(item) + " runs backwards");
    }
    list.push_back(r);
  }
  return list;
}

SourceSpec parse_source_spec(const std::string& arg) {
  SourceSpec spec;
  // The last colon decides, so "report:2:" has an empty suffix and gives the path "report:2" with
  // every page.
  size_t colon = arg.rfind(':');
  std::string_view suffix;
  if (colon != std::string::npos) suffix = std::string_view(arg).substr(colon + 1);
  if (colon != std::string::npos && (suffix.empty() || looks_like_page_list(suffix))) {
    spec.path = arg.substr(0, colon);
    if (!suffix.empty()) spec.pages = parse_page_list(suffix);
  } else {
    spec.path = arg;
  }
  if (spec.path.empty()) throw UsageError("no file named in '" + arg + "'");
  return spec;
}

std::set<int> resolve_pages(const PageList& pages, int page_count) {
  std::set<int> indices;
  for (const PageRange& r : pages) {
    int last = r.last == PageRange::TO_END ? page_count : r.last;
    // An open range can start past the end: "7-" in 5 pages has first 7 and last 5. Without the
    // maximum the loop would add nothing and report no error.
    int worst = std::max(r.first, last);
    if (worst > page_count)
      throw JobError("page " + std::to_string(worst) + " is not in the document (" +
                     std::to_string(page_count) + (page_count == 1 ? " page)" : " pages)"));
    // Shifts to 0-based indices, so "1,3-5" gives 0, 2, 3 and 4; the set sorts them and drops
    // repeats.
    for (int p = r.first; p <= last; ++p) indices.insert(p - 1);
  }
  return indices;
}

}  // namespace cli
