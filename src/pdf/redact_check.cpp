#include "pdf/redact_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pdf/handles.h"

namespace pdf {

namespace {

// White space carries nothing, and text extraction may add a space where a word was taken out.
bool is_blank(int ch) {
  return ch == ' ' || ch == 0xA0 || ch == '\t' || ch == '\n' || ch == '\r' ||
         (ch >= 0x2000 && ch <= 0x200B) || ch == 0x3000;
}

std::string utf8(int ch) {
  char buf[8];
  int n = fz_runetochar(buf, ch);
  return std::string(buf, static_cast<size_t>(n));
}

// The characters that no box reaches, in order.
std::vector<const PageChar*> outside(const std::vector<PageChar>& chars, const BoxSet& near) {
  std::vector<const PageChar*> kept;
  kept.reserve(chars.size());
  for (const PageChar& ch : chars) {
    if (is_blank(ch.c) || near.takes(ch)) continue;
    // A glyph printed twice a hair apart (fake bold) is one character: the extraction merges
    // such a pair only when nothing stands between them, as a removed glyph may have.
    if (!kept.empty() && kept.back()->c == ch.c &&
        std::fabs(kept.back()->origin.x - ch.origin.x) < 0.05 &&
        std::fabs(kept.back()->origin.y - ch.origin.y) < 0.05)
      continue;
    kept.push_back(&ch);
  }
  return kept;
}

std::string points(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

bool box_takes_glyph(const Rect& box, const PageChar& ch) {
  const Rect& ink = ch.box;
  const double w = ink.x1 - ink.x0, h = ink.y1 - ink.y0;
  const Point mid = ink.centre();
  if (box.contains(mid.x, mid.y)) return true;
  if (ch.turned || !(w > 0) || !(h > 0)) return false;
  const double across = std::min(box.x1, ink.x1) - std::max(box.x0, ink.x0);
  const double down = std::min(box.y1, ink.y1) - std::max(box.y0, ink.y0);
  if (!(across > kGlyphHair * w)) return false;
  if (down > kGlyphHair * h) return true;
  // A letter with a descender is read by its body: a box over the top of a p's bowl takes it
  // although it covers less than a fifth of the ink with the tail.
  if (!ch.across || !(ch.origin.y > ink.y0 && ch.origin.y < ink.y1)) return false;
  const double body = ch.origin.y - ink.y0;
  const double on_body = std::min(box.y1, ch.origin.y) - std::max(box.y0, ink.y0);
  return on_body > kGlyphHair * body;
}

BoxSet::BoxSet(const std::vector<Rect>& boxes, double grow) {
  for (const Rect& b : boxes) {
    Rect r{b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
    if (r.empty()) continue;
    boxes_.push_back(r);
    tallest_ = std::max(tallest_, r.y1 - r.y0);
  }
  std::sort(boxes_.begin(), boxes_.end(), [](const Rect& a, const Rect& b) { return a.y0 < b.y0; });
}

bool BoxSet::contains(double x, double y) const noexcept {
  // Only boxes whose top edge lies between y - tallest and y can hold the point.
  auto end = std::upper_bound(boxes_.begin(), boxes_.end(), y,
                              [](double v, const Rect& r) { return v < r.y0; });
  for (auto it = end; it != boxes_.begin();) {
    --it;
    if (it->y0 < y - tallest_) break;
    if (it->contains(x, y)) return true;
  }
  return false;
}

bool BoxSet::takes(const PageChar& ch) const noexcept {
  const Rect& ink = ch.box;
  // Only boxes whose top edge lies above the ink's bottom, and less than the tallest box's
  // height above its top, can reach it.
  auto end = std::upper_bound(boxes_.begin(), boxes_.end(), ink.y1,
                              [](double v, const Rect& r) { return v < r.y0; });
  for (auto it = end; it != boxes_.begin();) {
    --it;
    if (it->y0 < ink.y0 - tallest_) break;
    if (box_takes_glyph(*it, ch)) return true;
  }
  return false;
}

void check_removed(const std::vector<PageChar>& after, const BoxSet& inner) {
  std::string left;
  int count = 0;
  for (const PageChar& ch : after) {
    if (is_blank(ch.c) || !inner.takes(ch)) continue;
    ++count;
    if (left.size() < 60) left += utf8(ch.c);
  }
  if (count > 0)
    throw Error(std::to_string(count) + " character" + (count > 1 ? "s" : "") +
                " under a censure box could not be removed (\"" + left + "\")");
}

void check_kept_in_place(const std::vector<PageChar>& before, const std::vector<PageChar>& after,
                         const BoxSet& near) {
  const double tolerance = 0.05;  // points; rewritten positions round far below this
  std::vector<const PageChar*> was = outside(before, near);
  std::vector<const PageChar*> is = outside(after, near);
  auto same = [&](size_t i) {
    return is[i]->c == was[i]->c && std::fabs(is[i]->origin.x - was[i]->origin.x) <= tolerance &&
           std::fabs(is[i]->origin.y - was[i]->origin.y) <= tolerance;
  };
  if (was.size() != is.size()) {
    size_t i = 0;
    while (i < was.size() && i < is.size() && same(i)) ++i;
    const auto& longer = was.size() > is.size() ? was : is;
    std::string from;
    for (size_t j = i; j < longer.size() && from.size() < 40; ++j) from += utf8(longer[j]->c);
    throw Error("censoring would change the text outside the censure boxes (" +
                std::to_string(was.size()) + " characters before, " + std::to_string(is.size()) +
                " after, from \"" + from + "\")");
  }
  int moved = 0;
  std::string text;
  double dx = 0, dy = 0;
  for (size_t i = 0; i < was.size(); ++i) {
    if (same(i)) continue;
    if (moved++ == 0) {
      dx = is[i]->origin.x - was[i]->origin.x;
      dy = is[i]->origin.y - was[i]->origin.y;
    }
    if (text.size() < 60) text += utf8(was[i]->c);
  }
  if (moved > 0)
    throw Error("censoring would move or change " + std::to_string(moved) + " character" +
                (moved > 1 ? "s" : "") + " outside the censure boxes (\"" + text +
                "\", the first by " + points(dx) + " pt across and " + points(dy) + " pt down)");
}

}  // namespace pdf
