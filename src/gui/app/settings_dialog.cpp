#include "gui/app/settings_dialog.h"

#include <algorithm>

#include "model/config.h"
#include "model/theme.h"

namespace app {

namespace {

const ui::Font kSmallFont{"Arial", 10};
// The window's size when its texts need no more room.
constexpr int kWidth = 420, kHeight = 380;
constexpr int kPad = 20, kCreditPad = 15, kCreditBorder = 1;

}  // namespace

std::string bare_domain(const std::string& url) {
  std::string s = url;
  if (const auto scheme = s.find("://"); scheme != std::string::npos) s.erase(0, scheme + 3);
  if (const auto end = s.find_first_of("/?#"); end != std::string::npos) s.erase(end);
  if (const auto at = s.rfind('@'); at != std::string::npos) s.erase(0, at + 1);
  return s;
}

SettingsDialog::SettingsDialog(const ui::Window& main_window, const quorel::TextTable& t,
                               const std::string& lang, const std::string& website, Hooks hooks) {
  auto tr = [&t](const std::string& key, const std::string& fallback) {
    return quorel::tr(t, key, fallback);
  };
  // Copied into each command: running one may destroy this dialog.
  const auto closed = hooks.closed;

  window_ = ui::Toplevel(main_window, {.title = quorel::tr(t, "settings"),
                                       .width = kWidth,
                                       .height = kHeight,
                                       .transient_for = &main_window});
  window_.grid_columnconfigure(0, {"-weight", 1});
  window_.on_close_request([closed] { closed(); });

  heading_ =
      ui::Label(window_, {.text = quorel::tr(t, "settings"), .font = ui::Font{"Arial", 16, true}});
  heading_.grid(
      {"-row", 0, "-column", 0, "-sticky", "w", "-padx", 20, "-pady", tk::list({15, 10})});

  // Language.
  lang_row_ = ui::Frame(window_, {.fg_color = "transparent"});
  lang_row_.grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", 20, "-pady", 5});
  lang_row_.grid_columnconfigure(1, {"-weight", 1});
  // French sets a blank before the colon, English none.
  lang_label_ = ui::Label(lang_row_, {.text = quorel::tr(t, "language") + tr("label_colon", " :")});
  lang_label_.grid({"-row", 0, "-column", 0, "-sticky", "w", "-padx", tk::list({0, 10})});
  const std::string fr = tr("language_fr", "Français");
  const std::string en = tr("language_en", "English");
  lang_combo_ = ui::ComboBox(lang_row_, {.values = {fr, en},
                                         .text = lang == "fr" ? fr : en,
                                         .width = 150,
                                         .command = hooks.language_chosen});
  lang_combo_.grid({"-row", 0, "-column", 1, "-sticky", "w"});

  // Compression: stored the moment it is toggled; saving reads it from the file.
  compress_row_ = ui::Frame(window_, {.fg_color = "transparent"});
  compress_row_.grid({"-row", 2, "-column", 0, "-sticky", "ew", "-padx", 20, "-pady", 5});
  chk_compress_ = ui::CheckBox(
      compress_row_, {.text = tr("compress_on_save", "Compresser à la sauvegarde"),
                      .checked = quorel::load_preferences().compress_on_save(),
                      .command = [this] {
                        quorel::save_preferences({{"compress_on_save", chk_compress_.get()}});
                      }});
  chk_compress_.pack({"-side", "left"});

  // Credit box with the link to the web page.
  credit_ = ui::Frame(window_, {.fg_color = "#2a2a2a",
                                .corner_radius = 6,
                                .border_width = kCreditBorder,
                                .border_color = "#444444"});
  credit_.grid({"-row", 3, "-column", 0, "-sticky", "ew", "-padx", kPad, "-pady", 20});
  credit_.grid_columnconfigure(0, {"-weight", 1});
  copyright_ = ui::Label(credit_, {.text = quorel::tr(t, "copyright"),
                                   .font = kSmallFont,
                                   .anchor = "w",
                                   .justify = "left",
                                   // Wrapped within the credit box at the window's width.
                                   .wraplength = kWidth - 2 * (kPad + kCreditPad + kCreditBorder)});
  copyright_.pack(
      {"-side", "top", "-anchor", "w", "-padx", kCreditPad, "-pady", tk::list({12, 2})});
  link_row_ = ui::Frame(credit_, {.fg_color = "transparent"});
  link_row_.pack({"-side", "top", "-anchor", "w", "-padx", 15, "-pady", tk::list({0, 12})});
  by_ = ui::Label(link_row_, {.text = tr("copyright_by", "Par "), .font = kSmallFont});
  by_.pack({"-side", "left"});
  link_ = ui::Button(link_row_, {.text = bare_domain(website),
                                 .width = 0,
                                 .font = kSmallFont,
                                 .fg_color = "transparent",
                                 .hover_color = quorel::color("hover"),
                                 .text_color = quorel::color("accent"),
                                 .command = hooks.open_web_page});
  link_.pack({"-side", "left"});
  // Where Tk refuses the cursor, the default pointer stays.
  link_.set_cursor("hand2");
  licenses_ = ui::Button(link_row_, {.text = tr("licenses", "Licences et mentions"),
                                     .width = 0,
                                     .font = kSmallFont,
                                     .fg_color = "transparent",
                                     .hover_color = quorel::color("hover"),
                                     .text_color = quorel::color("accent"),
                                     .command = hooks.open_licenses});
  licenses_.pack({"-side", "left", "-padx", tk::list({12, 0})});
  licenses_.set_cursor("hand2");

  btn_close_ = ui::Button(window_, {.text = quorel::tr(t, "close"), .command = closed});
  btn_close_.grid({"-row", 4, "-column", 0, "-padx", kPad, "-pady", 15});

  // A text longer than the window's room (another language, another font) widens the window
  // rather than being cut (what Tk measures is the screen's pixels, kWidth interface pixels).
  window_.interp().update_idletasks();
  const int width = std::max(ui::px(kWidth), window_.req_width());
  const int height = std::max(ui::px(kHeight), window_.req_height());
  if (width != ui::px(kWidth) || height != ui::px(kHeight)) window_.set_geometry(width, height);
}

}  // namespace app
