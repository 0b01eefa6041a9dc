/*
 * Answers dialog calls without opening a window or waiting for anyone. Each call first appends a
 * record to shown; those that return something then take the front of the matching queue through
 * take, which falls back to a given value when the queue is empty. A test therefore fills the
 * queues before it runs the code, and reads shown or of_kind afterwards.
 */
#include "support/scripted_dialogs.h"

namespace platform {

namespace {

// T is deduced from both arguments, so they must agree exactly: callers pass
// std::optional<std::string>() because std::nullopt would not compile. The empty check comes
// first, as front() on an empty deque is undefined.
template <typename T>
T take(std::deque<T>& queue, T none) {
  if (queue.empty()) return none;
  T v = std::move(queue.front());
  queue.pop_front();
  return v;
}

}  // namespace

// Returns copies, which stay valid when later dialogs make shown grow.
std::vector<ScriptedDialogs::Shown> ScriptedDialogs::of_kind(Kind kind) const {
  std::vector<Shown> out;
  for (const Shown& s : shown) {
    if (s.kind == kind) out.push_back(s);
  }
  return out;
}

std::optional<std::string> ScriptedDialogs::open_file(const FileDialogOptions& o) {
  shown.push_back({Kind::open_file, o.title, "", o, ""});
  return take(open_file_answers, std::optional<std::string>());
}

std::vector<std::string> ScriptedDialogs::open_files(const FileDialogOptions& o) {
  shown.push_back({Kind::open_files, o.title, "", o, ""});
  return take(open_files_answers, std::vector<std::string>());
}

std::optional<std::string> ScriptedDialogs::save_file(const FileDialogOptions& o) {
  shown.push_back({Kind::save_file, o.title, "", o, ""});
  return take(save_file_answers, std::optional<std::string>());
}

// Shares its Kind and its path queue with save_file, so a test scripts both in one sequence. A
// choice is consumed only when a path was given: with paths {cancelled, "a.pdf"} and choices
// {false}, the first call returns nothing and the second returns a.pdf with false.
std::optional<SaveAnswer> ScriptedDialogs::save_file_with_choice(const FileDialogOptions& o,
                                                                 const std::string& choice) {
  shown.push_back({Kind::save_file, o.title, choice, o, ""});
  std::optional<std::string> path = take(save_file_answers, std::optional<std::string>());
  if (!path) return std::nullopt;
  return SaveAnswer{*path, take(choice_answers, true)};
}

std::optional<std::string> ScriptedDialogs::ask_password(const PasswordPrompt& prompt) {
  shown.push_back({Kind::password, prompt.title, prompt.message, {}, ""});
  return take(password_answers, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogs::choose_color(const std::string& initial,
                                                         const std::string& title) {
  shown.push_back({Kind::choose_color, title, "", {}, initial});
  return take(color_answers, std::optional<std::string>());
}

void ScriptedDialogs::show_error(const std::string& title, const std::string& message) {
  shown.push_back({Kind::error, title, message, {}, ""});
}

void ScriptedDialogs::show_warning(const std::string& title, const std::string& message) {
  shown.push_back({Kind::warning, title, message, {}, ""});
}

void ScriptedDialogs::show_info(const std::string& title, const std::string& message) {
  shown.push_back({Kind::info, title, message, {}, ""});
}

// The question is recorded before the answer is taken, so it appears in shown even when the
// fallback answers.
Answer ScriptedDialogs::ask_yes_no_cancel(const std::string& title, const std::string& message) {
  shown.push_back({Kind::question, title, message, {}, ""});
  return take(question_answers, Answer::cancel);
}

}  // namespace platform
