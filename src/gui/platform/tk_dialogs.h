#pragma once
// Dialogs through Tk's own (tk_getOpenFile, tk_getSaveFile, tk_chooseColor, tk_messageBox),
// modal over the given parent window. Failures of Tk itself throw tk::Error.

#include <string>
#include <vector>

#include "gui/tk/interp.h"
#include "platform/dialogs.h"

namespace platform {

class TkDialogs : public Dialogs {
 public:
  // `parent` is the window the dialogs belong to ("." by default). The Interp must outlive this.
  explicit TkDialogs(tk::Interp& interp, std::string parent = ".");

  std::optional<std::string> open_file(const FileDialogOptions& options) override;
  std::vector<std::string> open_files(const FileDialogOptions& options) override;
  std::optional<std::string> save_file(const FileDialogOptions& options) override;
  // Tk's save dialog has no room for more: the choice is asked as a yes/no question once a
  // file is chosen.
  std::optional<SaveAnswer> save_file_with_choice(const FileDialogOptions& options,
                                                  const std::string& choice) override;
  // A small modal window of our own: the message, a field showing dots, OK and Cancel
  // (Return and Escape do the same).
  std::optional<std::string> ask_password(const PasswordPrompt& prompt) override;
  std::optional<std::string> choose_color(const std::string& initial,
                                          const std::string& title) override;
  void show_error(const std::string& title, const std::string& message) override;
  void show_warning(const std::string& title, const std::string& message) override;
  void show_info(const std::string& title, const std::string& message) override;
  Answer ask_yes_no_cancel(const std::string& title, const std::string& message) override;
  // Tk's dialogs take their button labels from its message catalogue.
  void set_language(const std::string& code) override;

 private:
  void message(const char* icon, const std::string& title, const std::string& text);
  // Runs a Tk dialog; gives "" (a cancel) when the main window is gone before or during it (the
  // program ended by the system's request while the dialog was up).
  // A file dialog's answer (`path`) is converted from the system's encoding.
  std::string run(const tk::Args& words, bool path = false);
  std::vector<std::string> run_path_list(const tk::Args& words);
  tk::Interp& interp_;
  std::string parent_;
};

}  // namespace platform
