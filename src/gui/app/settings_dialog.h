#pragma once
// SettingsDialog: the settings window (language, compression on save, the credit box with the
// web page and the licences), made whole when it opens and destroyed whole when it closes: the
// owner holds it while it is open and drops it on `closed`.
//
// Contract: made on the UI thread over a live main window. The hooks may destroy the dialog
// (each command copies what it runs first).

#include <functional>
#include <string>

#include "gui/ui/button.h"
#include "gui/ui/checkbox.h"
#include "gui/ui/combobox.h"
#include "gui/ui/frame.h"
#include "gui/ui/label.h"
#include "gui/ui/window.h"
#include "model/translations.h"

namespace app {

class SettingsDialog {
 public:
  struct Hooks {
    // The language combo's command, with the picked text (also the entry already shown).
    std::function<void(const std::string& choice)> language_chosen;
    std::function<void()> open_web_page;
    std::function<void()> open_licenses;
    // The Close button or the window manager's close request: the owner drops the dialog.
    std::function<void()> closed;
  };

  // Builds the dialog in table `t`, the combo showing `lang` ("fr": French, else English) and
  // the check box the stored compression choice. `website` is the maker's address.
  SettingsDialog(const ui::Window& main_window, const quorel::TextTable& t, const std::string& lang,
                 const std::string& website, Hooks hooks);
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  // Gives it the keyboard focus (a second opening).
  void focus() { window_.focus(true); }

  // Reads and handles for the tests and the owner.
  const ui::Toplevel& window() const { return window_; }
  ui::ComboBox& language_combo() { return lang_combo_; }
  ui::CheckBox& compress_check() { return chk_compress_; }
  const ui::Label& heading() const { return heading_; }
  const ui::Label& language_label() const { return lang_label_; }
  const ui::Label& copyright() const { return copyright_; }
  const ui::Label& by_label() const { return by_; }
  const ui::Button& link_button() const { return link_; }
  const ui::Button& licenses_button() const { return licenses_; }
  const ui::Button& close_button() const { return btn_close_; }

 private:
  // The window first: destroyed last, after the widgets in it.
  ui::Toplevel window_;
  ui::Label heading_, lang_label_, copyright_, by_;
  ui::Frame lang_row_, compress_row_, credit_, link_row_;
  ui::ComboBox lang_combo_;
  ui::CheckBox chk_compress_;
  ui::Button link_, licenses_, btn_close_;
};

// "https://quorel.example/about" → "quorel.example": the caption of the link.
std::string bare_domain(const std::string& url);

}  // namespace app
