/*
 * Builds Tcl command words for Tk's own dialogs, runs them through the interpreter and turns their
 * string answers into optionals, lists and enum values. The file dialogs share one builder for
 * their options, and they and the message boxes go through two runners that treat a vanished main
 * window as a cancel. Tk has no password dialog, so that one is assembled from widgets here and
 * pumps events itself until it is answered or its window is gone. The calls block their caller
 * while Tk goes on handling events, so other callbacks can run in the meantime.
 */
#include "gui/platform/tk_dialogs.h"

#include <algorithm>

#include "gui/tk/interp.h"

namespace platform {

namespace {

// Options left empty are not passed at all, so Tk's own defaults apply to them.
tk::Args file_args(const char* command, const FileDialogOptions& o, const std::string& parent) {
  tk::Args w{command, "-parent", parent};
  if (!o.title.empty()) {
    w.emplace_back("-title");
    w.emplace_back(o.title);
  }
  if (!o.initial_dir.empty()) {
    w.emplace_back("-initialdir");
    w.push_back(tk::Arg::path(o.initial_dir));
  }
  if (!o.filetypes.empty()) {
    std::vector<tk::Arg> rows;
    for (const FileType& t : o.filetypes) {
      // Each pattern is its own list element, as Tk expects.
      std::vector<tk::Arg> patterns;
      size_t start = 0;
      // Runs of spaces yield no empty patterns: "*.png  *.jpg" (two spaces) cuts 0 to 5, skips the
      // empty piece at 6, cuts 7 to 12, then start is 13 and the loop ends with two patterns.
      while (start < t.patterns.size()) {
        size_t end = t.patterns.find(' ', start);
        if (end == std::string::npos) end = t.patterns.size();
        if (end > start) patterns.emplace_back(t.patterns.substr(start, end - start));
        start = end + 1;
      }
      // One row is a label followed by the nested list of its patterns; flattening it would make
      // Tk misread the second pattern.
      rows.push_back(tk::list({t.label, tk::list(std::move(patterns))}));
    }
    w.emplace_back("-filetypes");
    w.push_back(tk::list(std::move(rows)));
  }
  if (!o.default_extension.empty()) {
    w.emplace_back("-defaultextension");
    w.emplace_back(o.default_extension);
  }
  if (!o.initial_file.empty()) {
    w.emplace_back("-initialfile");
    w.push_back(tk::Arg::path(o.initial_file));
  }
  return w;
}

}  // namespace

TkDialogs::TkDialogs(tk::Interp& interp, std::string parent)
    : interp_(interp), parent_(std::move(parent)) {}

std::string TkDialogs::run(const tk::Args& words, bool path) {
  if (!interp_.main_window_exists()) return "";
  try {
    return path ? interp_.call_path(words) : interp_.call(words);
  } catch (const tk::Error&) {
    // The window is checked again because the dialog handles events while it is up, and one of
    // them may have destroyed it. With the window still there the error is a real one and goes to
    // the caller.
    if (!interp_.main_window_exists()) return "";
    throw;
  }
}

// Same rules as run(), but the cancel value is an empty list.
std::vector<std::string> TkDialogs::run_path_list(const tk::Args& words) {
  if (!interp_.main_window_exists()) return {};
  try {
    return interp_.call_path_list(words);
  } catch (const tk::Error&) {
    if (!interp_.main_window_exists()) return {};
    throw;
  }
}

std::optional<std::string> TkDialogs::open_file(const FileDialogOptions& o) {
  std::string path = run(file_args("tk_getOpenFile", o, parent_), true);
  if (path.empty()) return std::nullopt;
  return path;
}

std::vector<std::string> TkDialogs::open_files(const FileDialogOptions& o) {
  tk::Args w = file_args("tk_getOpenFile", o, parent_);
  w.emplace_back("-multiple");
  w.emplace_back("1");
  // With -multiple the answer is a Tcl list of paths.
  return run_path_list(w);
}

std::optional<std::string> TkDialogs::save_file(const FileDialogOptions& o) {
  std::string path = run(file_args("tk_getSaveFile", o, parent_), true);
  if (path.empty()) return std::nullopt;
  return path;
}

std::optional<SaveAnswer> TkDialogs::save_file_with_choice(const FileDialogOptions& o,
                                                           const std::string& choice) {
  std::optional<std::string> path = save_file(o);
  if (!path) return std::nullopt;
  const std::string a = run({"tk_messageBox", "-parent", parent_, "-icon", "question", "-type",
                             "yesno", "-title", o.title, "-message", choice});
  // An empty answer means the main window went away during the question, so the file already
  // chosen is dropped too. Of the real answers only "no" gives false.
  if (a.empty()) return std::nullopt;
  return SaveAnswer{*path, a != "no"};
}

std::optional<std::string> TkDialogs::ask_password(const PasswordPrompt& prompt) {
  // The root window's path is "." itself, so appending to it would give the invalid "..password";
  // under a parent ".a" the base name is ".a.password".
  const std::string win = interp_.unique_name(parent_ == "." ? ".password" : parent_ + ".password");
  const std::string frame = win + ".f", field = frame + ".field", buttons = frame + ".buttons";
  bool done = false;
  std::optional<std::string> answer;
  // The text is read while the field still exists, before `done` ends the loop below and the
  // window is destroyed. An empty field confirmed with OK gives an empty string, which differs
  // from the nullopt of a cancel.
  tk::Command ok = interp_.create_command([&](const std::vector<std::string>&) {
    answer = interp_.call({field, "get"});
    done = true;
    return std::string();
  });
  tk::Command cancel = interp_.create_command([&](const std::vector<std::string>&) {
    answer.reset();
    done = true;
    return std::string();
  });
  interp_.call({"toplevel", win});
  // Whatever happens below, the window and its grab go with this call.
  struct Closer {
    tk::Interp& interp;
    const std::string& win;
    // Uses try_call because the window may already be gone, and an exception must not leave a
    // destructor. Destroying the window takes its child widgets with it.
    ~Closer() {
      interp.try_call({"grab", "release", win});
      interp.try_call({"destroy", win});
    }
  } closer{interp_, win};
  interp_.call({"wm", "title", win, prompt.title});
  interp_.call({"wm", "transient", win, parent_});
  interp_.call({"wm", "resizable", win, 0, 0});
  // The title bar's close button takes the same way as Cancel, so `done` is set there as well.
  interp_.call({"wm", "protocol", win, "WM_DELETE_WINDOW", cancel.name()});
  interp_.call({"ttk::frame", frame, "-padding", 16});
  interp_.call({"pack", frame, "-fill", "both", "-expand", 1});
  interp_.call({"ttk::label", frame + ".message", "-text", prompt.message, "-wraplength", 360,
                "-justify", "left"});
  interp_.call({"ttk::entry", field, "-show", "\xE2\x80\xA2", "-width", 36});  // U+2022
  interp_.call({"ttk::frame", buttons});
  interp_.call({"ttk::button", buttons + ".ok", "-text", prompt.ok, "-command", ok.name()});
  interp_.call(
      {"ttk::button", buttons + ".cancel", "-text", prompt.cancel, "-command", cancel.name()});
  interp_.call({"grid", frame + ".message", "-sticky", "w", "-pady", tk::list({0, 10})});
  interp_.call({"grid", field, "-sticky", "ew"});
  interp_.call({"grid", buttons, "-sticky", "e", "-pady", tk::list({12, 0})});
  // Packed from the right, so Cancel, coming first, sits at the edge and OK lands to its left with
  // a gap of 8.
  interp_.call({"pack", buttons + ".cancel", "-side", "right"});
  interp_.call({"pack", buttons + ".ok", "-side", "right", "-padx", tk::list({0, 8})});
  // Bound to the field, so it works while the field has the focus; it calls the button's own
  // command to keep one path for both.
  tk::Binding on_return = interp_.bind(field, "<Return>", [&](const tk::Event&) {
    interp_.call({ok.name()});
    return tk::Flow::stop;
  });
  tk::Binding on_escape = interp_.bind(field, "<Escape>", [&](const tk::Event&) {
    interp_.call({cancel.name()});
    return tk::Flow::stop;
  });
  // Centred over its parent, as the message boxes are.
  interp_.call({"update", "idletasks"});
  const auto number = [&](const tk::Args& words) { return tk::to_int(interp_.call(words)); };
  // Uses the requested size, which is known before the window is mapped. Parent at x 100, 800
  // wide, dialog 400 wide: 100 + (800 - 400) / 2 = 300.
  const int x = number({"winfo", "rootx", parent_}) +
                (number({"winfo", "width", parent_}) - number({"winfo", "reqwidth", win})) / 2;
  // A third of the spare height goes above, not half: parent at y 50, 600 high, dialog 150 high
  // gives 50 + 450 / 3 = 200.
  const int y = number({"winfo", "rooty", parent_}) +
                (number({"winfo", "height", parent_}) - number({"winfo", "reqheight", win})) / 3;
  interp_.call({"wm", "geometry", win,
                "+" + std::to_string(std::max(x, 0)) + "+" + std::to_string(std::max(y, 0))});
  interp_.call({"focus", field});
  // Tk refuses a grab on a window that is not yet viewable; such a failure is ignored and the loop
  // still waits for the answer.
  interp_.try_call({"grab", "set", win});
  while (!done && interp_.call({"winfo", "exists", win}) == "1") interp_.do_one_event(true);
  return answer;
}

std::optional<std::string> TkDialogs::choose_color(const std::string& initial,
                                                   const std::string& title) {
  tk::Args w{"tk_chooseColor", "-parent", parent_, "-title", title};
  if (!initial.empty()) {
    w.emplace_back("-initialcolor");
    w.emplace_back(initial);
  }
  // An empty result is a cancel. An error from the second attempt, which names no initial colour,
  // reaches the caller.
  std::string c;
  try {
    c = interp_.call(w);
  } catch (const tk::Error&) {
    // An initial colour Tk does not know: ask again from black.
    c = interp_.call({"tk_chooseColor", "-parent", parent_, "-title", title});
  }
  if (c.empty()) return std::nullopt;
  return c;
}

void TkDialogs::message(const char* icon, const std::string& title, const std::string& text) {
  run({"tk_messageBox", "-parent", parent_, "-icon", icon, "-type", "ok", "-title", title,
       "-message", text});
}

void TkDialogs::show_error(const std::string& title, const std::string& text) {
  message("error", title, text);
}

void TkDialogs::show_warning(const std::string& title, const std::string& text) {
  message("warning", title, text);
}

void TkDialogs::show_info(const std::string& title, const std::string& text) {
  message("info", title, text);
}

void TkDialogs::set_language(const std::string& code) {
  // msgcat has to be loaded before its mclocale command can be called.
  interp_.call({"package", "require", "msgcat"});
  interp_.call({"::msgcat::mclocale", code});
}

Answer TkDialogs::ask_yes_no_cancel(const std::string& title, const std::string& text) {
  std::string a = run({"tk_messageBox", "-parent", parent_, "-icon", "question", "-type",
                       "yesnocancel", "-title", title, "-message", text});
  if (a == "yes") return Answer::yes;
  if (a == "no") return Answer::no;
  // Also reached with the empty answer of a vanished main window, so neither yes nor no is ever
  // assumed.
  return Answer::cancel;
}

}  // namespace platform
