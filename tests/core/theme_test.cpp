/*
 * Checks the dark and light colour palettes, how one becomes the active palette, and how single
 * colours are looked up in it. The active palette COLORS is one global table that set_theme
 * refills and these tests also edit directly, so what one test leaves there is what the next one
 * finds. Tests after the first therefore call set_theme before they read COLORS or color().
 */
#include "model/theme.h"

#include <gtest/gtest.h>

#include <set>

using quorel::COLORS;
using quorel::COLORS_DARK;
using quorel::COLORS_LIGHT;
using quorel::Palette;

namespace {
std::set<std::string> roles(const Palette& p) {
  std::set<std::string> out;
  for (const auto& [role, colour] : p) out.insert(role);
  return out;
}
}  // namespace

// Must stay the first test of this file: it checks the palette before any set_theme.
TEST(Palettes, ActiveIsDarkUntilChosen) {
  EXPECT_EQ(COLORS, COLORS_DARK);
}

TEST(Palettes, SameSixteenRolesAndKeyColours) {
  EXPECT_EQ(COLORS_DARK.size(), 16u);
  EXPECT_EQ(roles(COLORS_DARK), roles(COLORS_LIGHT));
  EXPECT_EQ(COLORS_DARK.at("bg_dark"), "#2B2B2B");
  EXPECT_EQ(COLORS_DARK.at("accent"), "#00A8E8");
  EXPECT_EQ(COLORS_DARK.at("text"), "white");
  EXPECT_EQ(COLORS_LIGHT.at("bg_dark"), "#E8E8E8");
  EXPECT_EQ(COLORS_LIGHT.at("accent"), "#0288D1");
  EXPECT_EQ(COLORS_LIGHT.at("text"), "black");
  EXPECT_EQ(quorel::THEMES().size(), 2u);
  EXPECT_EQ(quorel::THEMES().at("dark"), &COLORS_DARK);
  EXPECT_EQ(quorel::THEMES().at("light"), &COLORS_LIGHT);
}

TEST(Palettes, SetThemeChoosesByName) {
  struct Case {
    const char* name;
    const Palette* expected;
  };
  const Case cases[] = {{"light", &COLORS_LIGHT},
                        {"dark", &COLORS_DARK},
                        {"Light", &COLORS_DARK},
                        {"blue", &COLORS_DARK},
                        {"", &COLORS_DARK}};
  for (const Case& c : cases) {
    const Palette returned = quorel::set_theme(c.name);
    EXPECT_EQ(returned, *c.expected) << c.name;
    EXPECT_EQ(COLORS, *c.expected) << c.name;
  }
}

TEST(Palettes, SetThemeCopiesSoStoredPalettesNeverChange) {
  const Palette dark_before = COLORS_DARK;
  const Palette light_before = COLORS_LIGHT;
  Palette returned = quorel::set_theme("light");
  // The two edits hit different roles on purpose: "bg_dark" in the returned table, "text" in
  // COLORS. COLORS still giving "#E8E8E8" for "bg_dark" proves the returned table is a separate
  // copy.
  returned["bg_dark"] = "#123456";
  COLORS["text"] = "red";
  EXPECT_EQ(COLORS_LIGHT, light_before);
  EXPECT_EQ(COLORS.at("bg_dark"), "#E8E8E8");
  quorel::set_theme("dark");
  COLORS["accent"] = "red";
  EXPECT_EQ(COLORS_DARK, dark_before);
  EXPECT_EQ(quorel::set_theme("light"), light_before);
}

TEST(Palettes, ColorLooksUpTheActivePalette) {
  quorel::set_theme("light");
  // "text" is "black" in the light palette, so the fallback "white" would show if the role were
  // not found.
  EXPECT_EQ(quorel::color("text", "white"), "black");
  EXPECT_EQ(quorel::color("no_such_role", "white"), "white");
  EXPECT_EQ(quorel::color("no_such_role"), "");
}
