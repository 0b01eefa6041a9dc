#pragma once
// The GUI test harness: a real Tk under Xvfb, one interpreter per test (each test runs in its
// own process), a temporary HOME, scripted dialogs, a recorder of background errors (any of
// them fails the test), and helpers to drive and read the window.
//
// Use: derive the test from `GuiTest`, call `start_app()` (after writing preferences if the
// test needs some), drive it with the event helpers and `pump()`, read canvas items and widget
// states back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_access.h"
#include "gui/app/editor.h"
#include "gui/tk/canvas.h"
#include "gui/tk/interp.h"
#include "gui/ui/widget.h"
#include "support/scripted_dialogs.h"

namespace gui_test {

struct CanvasItem {
  int id = 0;
  std::string type;
  std::vector<std::string> tags;
  std::vector<double> coords;
  std::string fill;     // empty for items without a fill (images, windows)
  std::string outline;  // empty for items without an outline
  std::string text;     // text items
  bool has_tag(const std::string& tag) const;
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the main window with the scripted dialogs and lets it settle.
  PDFEditorV10& start_app();
  // Runs pending events and idle work, `rounds` times.
  void pump(int rounds = 3);

  // The preferences file of the temporary HOME.
  std::filesystem::path prefs_path() const;
  void write_prefs(const std::string& text) const;
  std::optional<std::string> read_prefs() const;

  // Widget reads.
  std::string option(const ui::Widget& w, const std::string& name) const;
  std::string state_of(const ui::Widget& w) const { return option(w, "-state"); }

  // Canvas reads: every item carrying `tag`, in stacking order.
  std::vector<CanvasItem> items(const tk::Canvas& canvas, const std::string& tag = "all") const;

  // Pointer and key events, at window coordinates of `window`. The window is made viewable
  // first, so that the bindings run synchronously.
  void press(const std::string& window, int x, int y, unsigned state = 0, int button = 1);
  void motion(const std::string& window, int x, int y, unsigned state = 0x100);
  void release(const std::string& window, int x, int y, unsigned state = 0x100, int button = 1);
  void click(const std::string& window, int x, int y, unsigned state = 0);
  void double_click(const std::string& window, int x, int y);
  // A classic button needs the pointer to enter before a press and release invoke it.
  // Takes the path by value: the command may destroy the button whose path was passed.
  void click_button(std::string button_path);
  void key(const std::string& window, const std::string& keysym, unsigned state = 0);
  // The keysym of Tab pressed with Shift: X11 reports ISO_Left_Tab, Windows Tab itself (and
  // has no key for ISO_Left_Tab to generate).
#ifdef _WIN32
  static constexpr const char* kBackTab = "Tab";
#else
  static constexpr const char* kBackTab = "ISO_Left_Tab";
#endif

  // A screenshot of the whole screen (ImageMagick's `import`, which install-deps installs, on
  // Linux; GDI on Windows); false when it fails. A missing `import` also fails the test.
  bool screenshot(const std::filesystem::path& png) const;

  std::filesystem::path home;
  std::unique_ptr<tk::Interp> interp;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<PDFEditorV10> app;
  // Background errors so far; TearDown fails the test when any is left.
  std::vector<std::string> background_errors;

 private:
  std::optional<std::string> old_home_;
  std::optional<std::string> old_localappdata_;
  std::optional<std::string> old_userprofile_;
  std::optional<std::string> old_xdg_data_home_;
};

// Appends `record` to the editor's records with no history step (a fixture).
inline void append_record(PDFEditorV10& app, quorel::Annotation record) {
  quorel::AnnotationList records = app.annotations();
  records.push_back(std::move(record));
  editing_of(app).set_annotations(std::move(records));
}

}  // namespace gui_test
