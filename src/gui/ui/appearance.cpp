#include "gui/ui/appearance.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "gui/tk/interp.h"
#include "gui/ui/detail.h"
#include "gui/ui/widget.h"

namespace ui {

namespace {

bool g_dark = false;  // the desktop default ("System") is light here

// Role → (light, dark).
const std::map<std::string, std::pair<std::string, std::string>>& blue_theme() {
  static const std::map<std::string, std::pair<std::string, std::string>> t = {
      {"window.bg", {"gray92", "gray14"}},
      {"frame.fg", {"gray86", "gray17"}},
      {"frame.top_fg", {"gray81", "gray20"}},
      {"frame.border", {"gray65", "gray28"}},
      {"button.fg", {"#3B8ED0", "#1F6AA5"}},
      {"button.hover", {"#36719F", "#144870"}},
      {"button.border", {"#3E454A", "#949A9F"}},
      {"button.text", {"#DCE4EE", "#DCE4EE"}},
      {"button.text_disabled", {"gray74", "gray60"}},
      {"label.text", {"gray10", "#DCE4EE"}},
      {"label.text_disabled", {"gray60", "gray45"}},
      {"entry.fg", {"#F9F9FA", "#343638"}},
      {"entry.border", {"#979DA2", "#565B5E"}},
      {"entry.text", {"gray10", "#DCE4EE"}},
      {"entry.select", {"#3B8ED0", "#1F6AA5"}},
      {"checkbox.fg", {"#3B8ED0", "#1F6AA5"}},
      {"checkbox.border", {"#3E454A", "#949A9F"}},
      {"checkbox.hover", {"#325882", "#14375e"}},
      {"checkbox.checkmark", {"#DCE4EE", "gray90"}},
      {"checkbox.text", {"gray10", "#DCE4EE"}},
      {"checkbox.text_disabled", {"gray60", "gray45"}},
      {"combobox.fg", {"#F9F9FA", "#343638"}},
      {"combobox.border", {"#979DA2", "#565B5E"}},
      {"combobox.button", {"#979DA2", "#565B5E"}},
      {"combobox.button_hover", {"#6E7174", "#7A848D"}},
      {"combobox.text", {"gray10", "#DCE4EE"}},
      {"combobox.text_disabled", {"gray50", "gray45"}},
      {"dropdown.fg", {"gray90", "gray20"}},
      {"dropdown.hover", {"gray75", "gray28"}},
      {"dropdown.text", {"gray10", "#DCE4EE"}},
      {"menu.text_muted", {"gray40", "gray62"}},
      {"scrollbar.button", {"gray55", "gray41"}},
      {"scrollbar.hover", {"gray40", "gray53"}},
      {"segmented.fg", {"#979DA2", "gray29"}},
      {"segmented.selected", {"#3B8ED0", "#1F6AA5"}},
      {"segmented.selected_hover", {"#36719F", "#144870"}},
      {"segmented.unselected", {"#979DA2", "#4A4D50"}},
      {"segmented.unselected_hover", {"gray70", "gray41"}},
      {"segmented.text", {"#DCE4EE", "#DCE4EE"}},
      {"tabview.fg", {"gray86", "gray17"}},
      {"tabview.border", {"gray65", "gray28"}},
      // The ring of the control holding the keyboard focus: apart from the blue faces and the
      // greys around them in both modes.
      {"focus.ring", {"#C2410C", "#FDBA74"}},
  };
  return t;
}

std::map<std::uint64_t, Widget::Core*>& live_cores() {
  static std::map<std::uint64_t, Widget::Core*> cores;
  return cores;
}
std::uint64_t g_next_order = 1;

}  // namespace

void set_default_color_theme(const std::string& name) {
  if (name != "blue") throw std::invalid_argument("unknown colour theme: " + name);
}

void set_appearance_mode(const std::string& mode) {
  std::string m;
  for (char c : mode) m += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (m != "dark" && m != "light" && m != "system") {
    throw std::invalid_argument("unknown appearance mode: " + mode);
  }
  bool dark = m == "dark";
  if (dark == g_dark) return;
  g_dark = dark;
  // Copy first: a restyle never creates or destroys widgets, but stay safe if one does.
  std::map<std::uint64_t, Widget::Core*> cores = live_cores();
  if (cores.empty() || !cores.begin()->second->interp->main_window_exists()) return;
  ensure_styles(*cores.begin()->second->interp);
  for (auto& [order, core] : cores) {
    if (!live_cores().count(order)) continue;
    try {
      core->restyle();
    } catch (const tk::Error&) {
      // Its Tk window went with a destroyed parent; nothing to colour.
    }
  }
}

std::string appearance_mode() {
  return g_dark ? "Dark" : "Light";
}
bool dark_mode() {
  return g_dark;
}

const std::string& theme_color(const std::string& role) {
  const auto& pair = blue_theme().at(role);
  return g_dark ? pair.second : pair.first;
}

namespace {

// "#rgb" or "#rrggbb" as the display gives it back (each channel's byte repeated to 16 bits),
// read here: Tk would allocate the colour from the X server and free it again, a round trip
// for each button made disabled.
std::optional<quorel::Rgb> hex_rgb(const std::string& color) {
  const size_t digits = color.size() - 1;
  if (color.empty() || color[0] != '#' || (digits != 3 && digits != 6)) return std::nullopt;
  const size_t per = digits / 3;
  double out[3];
  for (size_t c = 0; c < 3; ++c) {
    int v = 0;
    for (size_t i = 0; i < per; ++i) {
      const char h = color[1 + c * per + i];
      const int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    if (per == 1) v *= 17;
    out[c] = (v * 257) / 65535.0;
  }
  return quorel::Rgb{out[0], out[1], out[2]};
}

}  // namespace

quorel::Rgb rgb_of(tk::Interp& interp, const std::string& color) {
  if (const std::optional<quorel::Rgb> hex = hex_rgb(color)) return *hex;
  const std::vector<std::string> v = interp.call_list({"winfo", "rgb", ".", color});
  if (v.size() != 3) throw tk::Error("not a colour: " + color);
  return {std::stod(v[0]) / 65535.0, std::stod(v[1]) / 65535.0, std::stod(v[2]) / 65535.0};
}

std::string disabled_text_on(tk::Interp& interp, const std::string& face,
                             const std::string& preferred) {
  const quorel::Rgb under = rgb_of(interp, face), text = rgb_of(interp, preferred);
  if (quorel::contrast_ratio(text, under) >= DISABLED_TEXT_CONTRAST) return preferred;
  // A little above the bound, so that the rounding to "#RRGGBB" keeps it.
  return quorel::rgb_hex(quorel::readable_on(text, under, DISABLED_TEXT_CONTRAST + 0.1));
}

void ensure_styles(tk::Interp& interp) {
  const std::string mode = appearance_mode();
  if (interp.call({"info", "exists", "::quorel_ui_mode"}) == "1" &&
      interp.call({"set", "::quorel_ui_mode"}) == mode) {
    return;
  }
  interp.call({"set", "::quorel_ui_mode", mode});
  // Tk allocates a widget's default font before the one it is given, and frees it again when
  // no widget holds it: each label, button or entry made paid a font match (fontconfig's sort,
  // a third of a millisecond). Two widgets that are never shown hold the defaults for the
  // window's life.
  if (interp.call({"winfo", "exists", ".quorel_default_font"}) != "1") {
    interp.call({"label", ".quorel_default_font", "-font", "TkDefaultFont"});
    interp.call({"label", ".quorel_text_font", "-font", "TkTextFont"});
  }
  interp.call({"ttk::style", "theme", "use", "clam"});
  const std::string& bg = theme_color("window.bg");
  const std::string& text = theme_color("label.text");
  interp.call({"ttk::style",
               "configure",
               ".",
               "-background",
               bg,
               "-foreground",
               text,
               "-fieldbackground",
               theme_color("entry.fg"),
               "-bordercolor",
               theme_color("entry.border"),
               "-lightcolor",
               bg,
               "-darkcolor",
               bg,
               "-troughcolor",
               bg,
               "-arrowcolor",
               text,
               "-selectbackground",
               theme_color("entry.select"),
               "-selectforeground",
               theme_color("button.text"),
               "-insertcolor",
               text});
  // The combo box's drop-down list is a classic listbox, styled through the option database
  // before it first opens.
  const std::string prio = "widgetDefault";
  interp.call({"option", "add", "*TCombobox*Listbox.background", theme_color("dropdown.fg"), prio});
  interp.call(
      {"option", "add", "*TCombobox*Listbox.foreground", theme_color("dropdown.text"), prio});
  interp.call({"option", "add", "*TCombobox*Listbox.selectBackground",
               theme_color("dropdown.hover"), prio});
  interp.call(
      {"option", "add", "*TCombobox*Listbox.selectForeground", theme_color("dropdown.text"), prio});
  interp.call({"option", "add", "*TCombobox*Listbox.font", tk_font(Font{}), prio});
}

namespace detail {

void register_core(Widget::Core* core) {
  core->order = g_next_order++;
  live_cores()[core->order] = core;
}

void unregister_core(Widget::Core* core) {
  live_cores().erase(core->order);
}

}  // namespace detail

}  // namespace ui
