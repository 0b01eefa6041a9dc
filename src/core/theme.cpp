/*
 * Keeps the colours in use in one mutable palette, copied from one of two constant ones. Switching
 * theme overwrites that copy in place, and lookups by role read it at the moment of the call. A
 * colour text fetched before a switch therefore keeps its old value and has to be fetched again.
 */
#include "core/theme.h"

namespace quorel {

const Palette COLORS_DARK = {
    {"bg_dark", "#2B2B2B"},       {"bg_section", "#1a1a1a"},   {"bg_section_alt", "#2a2a2a"},
    {"bg_props", "#333333"},      {"accent", "#00A8E8"},       {"success", "#2E7D32"},
    {"danger", "#C62828"},        {"danger_hover", "#B71C1C"}, {"warning", "#F57C00"},
    {"warning_hover", "#E65100"}, {"primary", "#1976D2"},      {"hover", "#333333"},
    {"hover_alt", "#3a3a3a"},     {"border", "#444444"},       {"text", "white"},
    {"canvas_bg", "#2B2B2B"},
};

// Same roles as the dark palette: a role added to only one of them gives the caller's fallback
// under the other theme.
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

std::string color(const std::string& role, const std::string& fallback) {
  // `find` rather than `[]`, which would insert an empty colour for a missing role.
  const auto it = COLORS.find(role);
  return it != COLORS.end() ? it->second : fallback;
}

}  // namespace quorel
