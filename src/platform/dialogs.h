#pragma once
// The seam for every modal dialog of the program. The editor receives one at construction:
// the Tk implementation in the program, a scripted one in tests and benchmarks.
//
// Paths are file names as the system gives them (UTF-8 on a usual desktop). A cancelled file
// dialog gives no path; a question closed without an answer gives Answer::cancel.

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One row of a file dialog's type filter: a label and its patterns, e.g. {"Images",
// "*.png *.jpg"}.
struct FileType {
  std::string label;
  std::string patterns;
};

struct FileDialogOptions {
  std::string title;
  std::string initial_dir;
  std::vector<FileType> filetypes;
  std::string default_extension;  // save dialog: added when the name has none, e.g. ".pdf"
  std::string initial_file;       // save dialog: proposed name
};

enum class Answer { yes, no, cancel };

// The texts of the password dialog, in the interface language.
struct PasswordPrompt {
  std::string title;
  std::string message;  // what is asked, or why it is asked again
  std::string ok;
  std::string cancel;
};

// The answer of a save dialog that carries one yes/no choice.
struct SaveAnswer {
  std::string path;
  bool choice = true;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::string> open_file(const FileDialogOptions& options) = 0;
  // Empty when cancelled.
  virtual std::vector<std::string> open_files(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> save_file(const FileDialogOptions& options) = 0;
  // The save dialog with one yes/no choice, `choice` being its question (preset to yes);
  // none when cancelled.
  virtual std::optional<SaveAnswer> save_file_with_choice(const FileDialogOptions& options,
                                                          const std::string& choice) = 0;
  // A password typed by the user (shown as dots), or none when cancelled. An empty text is a
  // password too (OK pressed on an empty field).
  virtual std::optional<std::string> ask_password(const PasswordPrompt& prompt) = 0;
  // A colour as "#rrggbb", or none when cancelled.
  virtual std::optional<std::string> choose_color(const std::string& initial,
                                                  const std::string& title) = 0;
  virtual void show_error(const std::string& title, const std::string& message) = 0;
  virtual void show_warning(const std::string& title, const std::string& message) = 0;
  virtual void show_info(const std::string& title, const std::string& message) = 0;
  virtual Answer ask_yes_no_cancel(const std::string& title, const std::string& message) = 0;
  // The language of the dialogs' own labels (their buttons), e.g. "fr" or "en".
  virtual void set_language(const std::string& code) { (void)code; }
};

}  // namespace platform
