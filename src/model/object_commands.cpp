/*
 * Parses page numbers, sizes new pictures and reorders records by layer. The two parsers share
 * their trimming but differ on bad input: target_page_index falls back to a valid page, while
 * typed_page_index refuses. The other functions work on integers and on copies of the list, so the
 * caller's records stay untouched.
 */
#include "model/object_commands.h"

#include <algorithm>
#include <cstdint>

namespace quorel {

namespace {

// A fixed set of characters, so the result does not depend on the locale, and a negative char from
// a UTF-8 byte is harmless, which it would not be for std::isspace.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

int target_page_index(std::string_view text, int total_pages) {
  // Stays at 0 for an empty document, which keeps the clamp's bounds in order.
  const int last = std::max(0, total_pages - 1);
  size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  std::string_view s = text.substr(b, e - b);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  // Saturates instead of overflowing: a huge number is simply past the last page.
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    // The cap is applied per digit, so the next multiplication fits in 64 bits, and the loop still
    // reaches a later letter that turns the result into 0.
    value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  const std::int64_t index = (negative ? -value : value) - 1;
  return static_cast<int>(std::clamp<std::int64_t>(index, 0, last));
}

std::optional<int> typed_page_index(std::string_view text, int total_pages) {
  size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  const std::string_view s = text.substr(b, e - b);
  // Ten digits cannot overflow the 64-bit value. Leading zeros count too, so "00000000001" is
  // refused.
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > total_pages) return std::nullopt;
  return static_cast<int>(value - 1);
}

ObjectSize image_object_size(int pixel_width, int pixel_height) {
  // 64 bits hold the products below for any int side. A 400 × 300 picture becomes 200 × 150; 1000
  // × 3 would truncate to 200 × 0, and the minimum makes it 200 × 1.
  const std::int64_t w = std::max(pixel_width, 0), h = std::max(pixel_height, 0);
  const std::int64_t larger = std::max(w, h);
  if (larger <= MAX_IMAGE_OBJECT_SIDE) {
    return {static_cast<int>(std::max<std::int64_t>(w, 1)),
            static_cast<int>(std::max<std::int64_t>(h, 1))};
  }
  // Whole numbers: a floating scale factor can land a hair below 200 and truncate to 199.
  return {static_cast<int>(std::max<std::int64_t>(w * MAX_IMAGE_OBJECT_SIDE / larger, 1)),
          static_cast<int>(std::max<std::int64_t>(h * MAX_IMAGE_OBJECT_SIDE / larger, 1))};
}

AnnotationList layered(const AnnotationList& records, const std::vector<std::string>& selected,
                       bool to_front) {
  AnnotationList chosen, others;
  for (const Annotation& a : records) {
    const bool is_selected = std::find(selected.begin(), selected.end(), a.id) != selected.end();
    (is_selected ? chosen : others).push_back(a);
  }
  // Records A B C D with D and B selected give A C B D to the front, B D A C to the back.
  AnnotationList& first = to_front ? others : chosen;
  AnnotationList& second = to_front ? chosen : others;
  first.insert(first.end(), second.begin(), second.end());
  // `first` is a reference, so without the move the returned list would be copied.
  return std::move(first);
}

}  // namespace quorel
