/*
 * Holds the dark and light palettes and a modifiable copy of one, COLORS, which colour lookups
 * read and a theme change overwrites whole. The rest is arithmetic on fractional colours that
 * touches no palette: text is mixed toward black or white until its luminance contrast with the
 * background suffices.
 */
#include "model/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorel {

const Palette COLORS_DARK = {
    {"bg_dark", "#2B2B2B"},       {"bg_section", "#1a1a1a"},   {"bg_section_alt", "#2a2a2a"},
    {"bg_props", "#333333"},      {"accent", "#00A8E8"},       {"success", "#2E7D32"},
    {"danger", "#C62828"},        {"danger_hover", "#B71C1C"}, {"warning", "#F57C00"},
    {"warning_hover", "#E65100"}, {"primary", "#1976D2"},      {"hover", "#333333"},
    {"hover_alt", "#3a3a3a"},     {"border", "#444444"},       {"text", "white"},
    {"canvas_bg", "#2B2B2B"},
};

// Holds the same roles as the dark palette; a role added to one alone would give callers their
// fallback under the other theme.
const Palette COLORS_LIGHT = {
    {"bg_dark", "#E8E8E8"},       {"bg_section", "#F5F5F5"},   {"bg_section_alt", "#EEEEEE"},
    {"bg_props", "#E0E0E0"},      {"accent", "#0288D1"},       {"success", "#2E7D32"},
    {"danger", "#C62828"},        {"danger_hover", "#B71C1C"}, {"warning", "#F57C00"},
    {"warning_hover", "#E65100"}, {"primary", "#1976D2"},      {"hover", "#E0E0E0"},
    {"hover_alt", "#BDBDBD"},     {"border", "#BDBDBD"},       {"text", "black"},
    {"canvas_bg", "#FFFFFF"},
};

// Defined after the two palettes in this file, so it is initialised after them.
Palette COLORS = COLORS_DARK;

const std::map<std::string, const Palette*>& THEMES() {
  static const std::map<std::string, const Palette*> themes{{"dark", &COLORS_DARK},
                                                            {"light", &COLORS_LIGHT}};
  return themes;
}

Palette set_theme(const std::string& theme_name) {
  const auto& themes = THEMES();
  const auto it = themes.find(theme_name);
  COLORS = it != themes.end() ? *it->second : COLORS_DARK;
  return COLORS;
}

// Uses find, since operator[] would add a missing role to COLORS with an empty text.
std::string color(const std::string& role, const std::string& fallback) {
  const auto it = COLORS.find(role);
  return it != COLORS.end() ? it->second : fallback;
}

std::string rgb_hex(const Rgb& c) {
  // Clamping first keeps each value within two hex digits, so the text and its terminator fill the
  // 8 bytes exactly. For example, 0.5 gives 127.5, rounded to 128, written 80.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c[0]), byte(c[1]), byte(c[2]));
  return buf;
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

namespace {

// Relative luminance of an sRGB colour.
double luminance(const Rgb& c) {
  auto linear = [](double v) {
    // Undoes the sRGB curve, as luminance is a weighted sum of linear light.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

}  // namespace

double contrast_ratio(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so argument order does not matter; white on black gives 1.05 /
  // 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readable_on(const Rgb& text, const Rgb& background, double ratio) {
  if (contrast_ratio(text, background) >= ratio) return text;
  const Rgb black{0, 0, 0}, white{1, 1, 1};
  const Rgb& end =
      contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
  // Tries mixes from 5% to 95% and returns the first that suffices, staying near the original
  // colour. Failing all, the pure end is returned without a check against `ratio`.
  for (int step = 1; step < 20; ++step) {
    const Rgb c = mix(text, end, step / 20.0);
    if (contrast_ratio(c, background) >= ratio) return c;
  }
  return end;
}

}  // namespace quorel
