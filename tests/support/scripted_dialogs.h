#pragma once
// Dialogs for tests and benchmarks: answers come from queues filled beforehand, and every
// dialog shown is recorded (kind, title, message, file dialog options).
//
// An empty queue answers like a user who cancels: no path, no colour, Answer::cancel.

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind {
    open_file,
    open_files,
    save_file,
    choose_color,
    error,
    warning,
    info,
    question,
    password
  };

  struct Shown {
    Kind kind;
    std::string title;
    std::string message;             // message boxes, questions, a save dialog's choice
    FileDialogOptions file_options;  // file dialogs
    std::string initial_color;       // colour dialog
  };

  // Answers, taken first in, first out by the matching kind of dialog. An empty optional
  // stands for a cancelled dialog.
  std::deque<std::optional<std::string>> open_file_answers;
  std::deque<std::vector<std::string>> open_files_answers;
  std::deque<std::optional<std::string>> save_file_answers;
  std::deque<std::optional<std::string>> color_answers;
  std::deque<Answer> question_answers;
  // The choices of save dialogs that carry one (an empty queue answers yes), and passwords
  // (an empty optional or an empty queue cancels).
  std::deque<bool> choice_answers;
  std::deque<std::optional<std::string>> password_answers;

  // Everything shown so far, in order.
  std::vector<Shown> shown;
  // Those of one kind.
  std::vector<Shown> of_kind(Kind kind) const;

  std::optional<std::string> open_file(const FileDialogOptions& options) override;
  std::vector<std::string> open_files(const FileDialogOptions& options) override;
  std::optional<std::string> save_file(const FileDialogOptions& options) override;
  std::optional<SaveAnswer> save_file_with_choice(const FileDialogOptions& options,
                                                  const std::string& choice) override;
  std::optional<std::string> ask_password(const PasswordPrompt& prompt) override;
  std::optional<std::string> choose_color(const std::string& initial,
                                          const std::string& title) override;
  void show_error(const std::string& title, const std::string& message) override;
  void show_warning(const std::string& title, const std::string& message) override;
  void show_info(const std::string& title, const std::string& message) override;
  Answer ask_yes_no_cancel(const std::string& title, const std::string& message) override;
};

}  // namespace platform
