#include "gui/app/start_screen.h"

#include <algorithm>

#include "gui/ui/appearance.h"
#include "gui/ui/widget.h"
#include "model/theme.h"

namespace app {

namespace {

constexpr int kLineHeight = 26;  // interface pixels, as the fonts' points grow with the screen

}  // namespace

void StartScreen::draw() {
  canvas_.remove(kTag);
  const quorel::TextTable t = hooks_.table();
  entries_ = recent_entries(t);

  const double width =
      std::max(1.0, tk::to_double(interp_.call({"winfo", "width", canvas_.path()})));
  const double height =
      std::max(1.0, tk::to_double(interp_.call({"winfo", "height", canvas_.path()})));
  const double cx = canvas_.canvasx(0) + width / 2;
  double y = canvas_.canvasy(0) + height * 0.3;

  // Colours from the palette; the greyed one is the text colour faded toward the background,
  // still readable on it.
  const std::string bg = quorel::color("bg_dark", "#2B2B2B");
  const std::string text = quorel::color("text", "white");
  const std::string accent = quorel::color("accent", "#00A8E8");
  const quorel::Rgb under = ui::rgb_of(interp_, bg);
  const std::string muted = quorel::rgb_hex(quorel::readable_on(
      quorel::mix(ui::rgb_of(interp_, text), under, 0.5), under, ui::DISABLED_TEXT_CONTRAST + 0.1));

  const tk::Arg tags = tk::list({kTag});
  canvas_.create_text(
      cx, y, quorel::tr(t, "start_hint"),
      {"-fill", text, "-font", tk::list({"Arial", 18, "bold"}), "-tags", tags, "-justify", "center",
       "-width", std::max<double>(ui::px(200), width - ui::px(40))});
  if (entries_.empty()) return;
  y += 2 * ui::px(kLineHeight);
  canvas_.create_text(cx, y, quorel::tr(t, "recent_files"),
                      {"-fill", muted, "-font", tk::list({"Arial", 13, "bold"}), "-tags", tags});
  for (size_t i = 0; i < entries_.size(); ++i) {
    y += ui::px(kLineHeight);
    const RecentEntry& e = entries_[i];
    canvas_.create_text(
        cx, y, e.label,
        {"-fill", e.present ? text : muted, "-activefill", accent, "-font", tk::list({"Arial", 13}),
         "-tags", tk::list({kTag, "start_recent", "start_recent_" + std::to_string(i)})});
  }
}

bool StartScreen::press(double x, double y) {
  for (int item : canvas_.find_overlapping(x - 1, y - 1, x + 1, y + 1)) {
    for (const std::string& tag : canvas_.gettags(tk::Canvas::id(item))) {
      constexpr std::string_view prefix = "start_recent_";
      if (tag.rfind(prefix, 0) != 0) continue;
      const size_t i = std::stoul(tag.substr(prefix.size()));
      if (i >= entries_.size()) return false;
      // The list may change under the call (the entry removed, the screen drawn again).
      const std::string path = entries_[i].path;
      hooks_.open(path);
      return true;
    }
  }
  return false;
}

}  // namespace app
