/*
 * Runs the application under test in a throwaway home folder and drives it with synthetic Tk
 * events. SetUp redirects the environment before it creates the interpreter, and start_app then
 * builds the window on that interpreter, so the tests write their preferences between the two. The
 * input helpers generate events on a window path, and pump lets the interpreter work through
 * whatever these left pending. TearDown destroys the app before the interpreter it refers to,
 * fails the test on errors collected from callbacks, then deletes the folder and restores the
 * environment.
 */
#include "harness.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "gui/ui/appearance.h"
#include "model/translations.h"
#include "platform/utf8_path.h"
#include "posix_shim.h"
#include "support/tools.h"

namespace gui_test {

namespace {

std::optional<std::string> get_env(const char* name) {
  return getenv_utf8(name);
}

// An absent value means the variable did not exist, so it is removed again; setting it to an empty
// string would leave a different environment for the next test.
void restore_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

bool CanvasItem::has_tag(const std::string& tag) const {
  for (const auto& t : tags) {
    if (t == tag) return true;
  }
  return false;
}

void GuiTest::SetUp() {
  old_home_ = get_env("HOME");
  old_localappdata_ = get_env("LOCALAPPDATA");
  std::string templ =
      platform::utf8_of(std::filesystem::temp_directory_path() / "quorel-gui-XXXXXX");
  // mkdtemp replaces the X's inside templ itself, so the lines below use the real folder name. A
  // failure here leaves SetUp early with no interpreter, which is why TearDown tests interp before
  // pumping.
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  home = platform::path_from_utf8(templ);
  setenv("HOME", templ.c_str(), 1);
#ifdef _WIN32
  // The preferences go to LOCALAPPDATA\Quorel there, and the home folder is USERPROFILE.
  old_userprofile_ = get_env("USERPROFILE");
  setenv("USERPROFILE", templ.c_str(), 1);
  setenv("LOCALAPPDATA", templ.c_str(), 1);
#else
  unsetenv("LOCALAPPDATA");
  // The recovery copy goes under the temporary home too.
  old_xdg_data_home_ = get_env("XDG_DATA_HOME");
  unsetenv("XDG_DATA_HOME");
#endif
  // Language files of the source tree must not change the texts under test.
  std::filesystem::create_directories(home / "lang");
  quorel::set_lang_dir(home / "lang");
  ui::set_appearance_mode("Light");
  interp = std::make_unique<tk::Interp>();
  // Errors raised in callbacks run by the event loop do not reach the test's own calls; they are
  // collected here and checked in TearDown. The captured pointer stays valid because TearDown
  // destroys the interpreter while the fixture still exists.
  interp->set_background_error_handler(
      [this](const std::string& message) { background_errors.push_back(message); });
}

void GuiTest::TearDown() {
  if (interp) {
    try {
      // One last round runs pending callbacks while the app still exists, so their errors count
      // too. An exception here must not stop the cleanup below.
      pump(1);
    } catch (...) {
    }
  }
  app.reset();
  interp.reset();
  // Checked once both objects are gone, so errors reported during their destruction are included;
  // a non-fatal check lets the folder and environment be cleaned up anyway.
  EXPECT_TRUE(background_errors.empty())
      << "background error: " << (background_errors.empty() ? "" : background_errors.front());
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  restore_env("HOME", old_home_);
  restore_env("LOCALAPPDATA", old_localappdata_);
#ifdef _WIN32
  restore_env("USERPROFILE", old_userprofile_);
#else
  restore_env("XDG_DATA_HOME", old_xdg_data_home_);
#endif
}

PDFEditorV10& GuiTest::start_app() {
  // The new app is constructed before the assignment drops an old one. A test that starts the app
  // twice resets app first, otherwise two would briefly share the interpreter.
  app = std::make_unique<PDFEditorV10>(*interp, dialogs);
  pump();
  return *app;
}

void GuiTest::pump(int rounds) {
  // Stops early once the main window is gone, as after a test that closes the app.
  for (int i = 0; i < rounds && interp->main_window_exists(); ++i) interp->update();
}

std::filesystem::path GuiTest::prefs_path() const {
#ifdef _WIN32
  return home / "Quorel" / "preferences.json";  // LOCALAPPDATA is `home` during the tests
#else
  return home / ".config" / "quorel" / "preferences.json";
#endif
}

void GuiTest::write_prefs(const std::string& text) const {
  std::filesystem::create_directories(prefs_path().parent_path());
  std::ofstream(prefs_path(), std::ios::binary) << text;
}

// A missing file gives nullopt, an empty one an empty string.
std::optional<std::string> GuiTest::read_prefs() const {
  std::ifstream in(prefs_path(), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GuiTest::option(const ui::Widget& w, const std::string& name) const {
  return interp->call({w.path(), "cget", name});
}

std::vector<CanvasItem> GuiTest::items(const tk::Canvas& canvas, const std::string& tag) const {
  std::vector<CanvasItem> out;
  for (int id : canvas.find_withtag(tag)) {
    CanvasItem item;
    item.id = id;
    std::string sid = tk::Canvas::id(id);
    item.type = canvas.type(sid);
    item.tags = canvas.gettags(sid);
    item.coords = canvas.coords(sid);
    // Tk raises an error for an option the item type lacks: image and window items have no -fill,
    // and -outline is asked only of the closed shapes below.
    if (item.type != "image" && item.type != "window") item.fill = canvas.itemcget(sid, "-fill");
    if (item.type == "rectangle" || item.type == "oval" || item.type == "polygon" ||
        item.type == "arc") {
      item.outline = canvas.itemcget(sid, "-outline");
    }
    if (item.type == "text") item.text = canvas.itemcget(sid, "-text");
    out.push_back(std::move(item));
  }
  return out;
}

// Pending layout is applied first, so that x and y, relative to the window, meet the final
// geometry.
void GuiTest::press(const std::string& window, int x, int y, unsigned state, int button) {
  interp->update_idletasks();
  interp->generate(window, "<ButtonPress-" + std::to_string(button) + ">",
                   {"-x", x, "-y", y, "-state", state});
}

void GuiTest::motion(const std::string& window, int x, int y, unsigned state) {
  interp->update_idletasks();
  interp->generate(window, "<Motion>", {"-x", x, "-y", y, "-state", state});
}

void GuiTest::release(const std::string& window, int x, int y, unsigned state, int button) {
  interp->update_idletasks();
  interp->generate(window, "<ButtonRelease-" + std::to_string(button) + ">",
                   {"-x", x, "-y", y, "-state", state});
}

void GuiTest::click(const std::string& window, int x, int y, unsigned state) {
  press(window, x, y, state);
  // An event's state describes what was held just before it: with state 0 the press carries 0 and
  // the release 0x100, the bit for button 1 being down.
  release(window, x, y, state | 0x100);
}

// Tk recognises the double click itself from two presses close in time and position.
void GuiTest::double_click(const std::string& window, int x, int y) {
  click(window, x, y);
  click(window, x, y);
}

// The path is taken by value so it stays usable after the command destroys the button. Enter comes
// first because Tk's button bindings invoke the command only when the pointer is inside.
void GuiTest::click_button(std::string button_path) {
  interp->update_idletasks();
  interp->generate(button_path, "<Enter>", {"-x", 2, "-y", 2});
  press(button_path, 2, 2);
  // The command may destroy the button (a dialog's Close button).
  interp->try_call(
      {"event", "generate", button_path, "<ButtonRelease-1>", "-x", 2, "-y", 2, "-state", 0x100});
  interp->try_call({"event", "generate", button_path, "<Leave>"});
}

void GuiTest::key(const std::string& window, const std::string& keysym, unsigned state) {
  interp->update_idletasks();
  // Tk sends key events to the window with the focus, so it is forced there and the change
  // processed before the key. If the press moves the focus, the release follows it.
  interp->call({"focus", "-force", window});
  interp->update();
  interp->generate(window, "<KeyPress>", {"-keysym", keysym, "-state", state});
  interp->generate(window, "<KeyRelease>", {"-keysym", keysym, "-state", state});
}

bool GuiTest::screenshot(const std::filesystem::path& png) const {
#ifdef _WIN32
  // ImageMagick's import is a Linux program: the screen is copied through GDI and written as
  // a PPM file, which Tk's photo reads whatever the file is called.
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY) != 0;
  // GetDIBits requires that the bitmap is not selected into a device context.
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned char> bgra(static_cast<size_t>(w) * h * 4);
  const bool read =
      copied && GetDIBits(memory, bitmap, 0, h, bgra.data(), &info, DIB_RGB_COLORS) == h;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) {
    ADD_FAILURE() << "the screen could not be copied";
    return false;
  }
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // Each pixel arrives as blue, green, red and an unused byte, while PPM wants red, green, blue:
  // 10 20 30 0 becomes 30 20 10.
  for (size_t i = 0; i < bgra.size(); i += 4) {
    ppm += static_cast<char>(bgra[i + 2]);
    ppm += static_cast<char>(bgra[i + 1]);
    ppm += static_cast<char>(bgra[i]);
  }
  std::ofstream out(png, std::ios::binary | std::ios::trunc);
  out.write(ppm.data(), static_cast<std::streamsize>(ppm.size()));
  return static_cast<bool>(out);
#else
  try {
    testsupport::tool_output({"import", "-window", "root", png.string()});
    return true;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "ImageMagick's import: " << e.what();
    return false;
  }
#endif
}

}  // namespace gui_test
