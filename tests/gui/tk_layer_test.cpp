// The Tcl/Tk layer: literal data, text conversion, callbacks, bindings, timers, photos, canvas.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gui/platform/tk_dialogs.h"
#include "gui/tk/canvas.h"
#include "gui/tk/photo.h"
#include "harness.h"
#include "platform/utf8_path.h"
#ifndef _WIN32
#include "x_resources.h"
#endif
#include "posix_shim.h"

namespace gui_test {
namespace {

// Each test drives a live Tcl interpreter through the tk wrapper and reads the result back from
// Tcl, so a conversion must survive both directions. Commands and bindings are owned by C++
// objects: a handler works while its object lives, and the locals it captures by reference must
// outlive the event loop runs. Timers, queued events and idle work run only when a test pumps the
// loop, so expectations about them come after a pump. Several tests check what must not happen, by
// a marker file, a counter left at zero or a refused call.
class TkLayerTest : public GuiTest {};

TEST_F(TkLayerTest, HostileTextStaysLiteralEverywhere) {
  const std::string hostile = R"(a [exec touch PWNED] $x; "q".pdf)";
  // The percent sign would be expanded by a Tk binding script, and the unbalanced brace means the
  // text cannot simply be wrapped in braces to quote it.
  const std::string bind_hostile = "50%x.pdf {}} [exec touch PWNED]";
  const auto cwd = std::filesystem::current_path();
  // The planted command uses a relative path, so a text run as a script would create PWNED in this
  // directory, where the check at the end looks for it.
  std::filesystem::current_path(home);
  // As a variable, a list element, a widget text, a canvas text, a window title.
  EXPECT_EQ(interp->call({"set", "::v", hostile}), hostile);
  EXPECT_EQ(interp->call({"lindex", interp->call({"list", hostile, bind_hostile}), 0}), hostile);
  interp->call({"label", ".l", "-text", hostile});
  EXPECT_EQ(interp->call({".l", "cget", "-text"}), hostile);
  interp->call({"canvas", ".c"});
  tk::Canvas c(*interp, ".c");
  int id = c.create_text(10, 10, hostile, {"-tags", tk::list({"t1"})});
  EXPECT_EQ(c.itemcget(tk::Canvas::id(id), "-text"), hostile);
  interp->call({"wm", "title", ".", hostile});
  EXPECT_EQ(interp->call({"wm", "title", "."}), hostile);
  // A callback receives it unchanged, and its result comes back unchanged.
  std::vector<std::string> got;
  // The handler gets only the arguments, without the command's own name: args.at(1) is therefore
  // bind_hostile, the second word after the name.
  tk::Command cmd = interp->create_command([&](const std::vector<std::string>& args) {
    got = args;
    return args.at(1);
  });
  EXPECT_EQ(interp->call({cmd.name(), hostile, bind_hostile}), bind_hostile);
  EXPECT_EQ(got, (std::vector<std::string>{hostile, bind_hostile}));
  // A timer and a binding keep their data on the C++ side.
  std::string seen;
  interp->after(0, [&] { seen = hostile; });
  interp->call({"pack", ".l"});
  std::string bound;
  // The binding is kept in a variable because releasing it unbinds the handler.
  tk::Binding b = interp->bind(".l", "<<Poke>>", [&](const tk::Event&) {
    bound = bind_hostile;
    return tk::Flow::proceed;
  });
  pump();
  interp->generate(".l", "<<Poke>>");
  pump();
  EXPECT_EQ(seen, hostile);
  EXPECT_EQ(bound, bind_hostile);
  EXPECT_FALSE(std::filesystem::exists(home / "PWNED"));
  std::filesystem::current_path(cwd);
}

TEST_F(TkLayerTest, PictographsRoundTripAndSurviveStringCommands) {
  // The samples mix characters outside the 16-bit range, one with a variation selector, with
  // accented letters and a four-byte sequence between two ASCII letters.
  for (const std::string s :
       {"📂 Ouvrir PDF", "🗑️ Supprimer", "⚙", "é à ü ✕", "a\xF0\x9F\x8E\xA8z"}) {
    EXPECT_EQ(interp->call({"set", "::p", s}), s);
    // Upper-casing may change the accented letters, so only a non-empty result is asked for. The
    // full range below must give back the exact text, surrogate halves joined again.
    EXPECT_EQ(interp->call({"string", "toupper", s}).size() > 0, true);
    EXPECT_EQ(interp->call({"string", "range", s, 0, "end"}), s);
  }
  // U+1F4C2 is held as D83D DCC2, so an index counted by Tcl runs ahead of a count of characters
  // after such a pictograph.
  EXPECT_EQ(interp->call({"string", "length", "📂"}), "2");  // a surrogate pair inside Tcl
}

TEST_F(TkLayerTest, CppExceptionsBecomeTclErrors) {
  // The exception has to stop at the callback's edge, become a Tcl error there, and come out of
  // call() as tk::Error with the same message.
  tk::Command cmd = interp->create_command(
      [](const std::vector<std::string>&) -> std::string { throw std::runtime_error("boom"); });
  try {
    interp->call({cmd.name()});
    FAIL() << "no error";
  } catch (const tk::Error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  // Without a Tcl caller (a binding, a timer) the error is a background error.
  interp->call({"frame", ".f"});
  interp->call({"pack", ".f"});
  tk::Binding b = interp->bind(".f", "<<Boom>>", [](const tk::Event&) -> tk::Flow {
    throw std::runtime_error("in binding");
  });
  interp->after(0, [] { throw std::logic_error("in timer"); });
  pump();
  interp->generate(".f", "<<Boom>>");
  pump();
  // An error reported twice would fail this count. The messages are then searched for, so their
  // order does not matter.
  ASSERT_EQ(background_errors.size(), 2u);
  EXPECT_NE(std::find(background_errors.begin(), background_errors.end(), "in binding"),
            background_errors.end());
  EXPECT_NE(std::find(background_errors.begin(), background_errors.end(), "in timer"),
            background_errors.end());
  background_errors.clear();
}

TEST_F(TkLayerTest, SendIsGoneAndExitIsRefused) {
  // Tk's send lets another application on the display run scripts in this one. Both the command
  // and the name registered for it must be absent.
  EXPECT_EQ(interp->call({"info", "commands", "send"}), "");
  const std::string name = interp->call({"tk", "appname"});
  for (const auto& registered : interp->call_list({"winfo", "interps"})) {
    EXPECT_NE(registered, name);
  }
  // Tcl's own exit would end the whole test process, so the refusal has to be an error that leaves
  // the main window standing.
  EXPECT_THROW(interp->call({"exit", 0}), tk::Error);
  EXPECT_TRUE(interp->main_window_exists());
}

#ifndef _WIN32  // X resources are X11's
// Any client of the display may set its X resources, which Tk reads into its option database:
// none of them may give a widget a script to run, in test widgets or in the editor's own.
TEST_F(TkLayerTest, XResourcesCannotGiveWidgetsScripts) {
  const std::filesystem::path marker = home / "PWNED";
  const std::string run = "exec touch " + marker.string();
  // The background does no harm and later proves that the resources were read. The validate lines
  // switch validation on, since an entry's validation command does not run while its mode is the
  // default none.
  std::string resources =
      "*Entry.background: #123456\n*Entry.validate: key\n*TEntry.validate: all\n";
  for (const char* pattern : {"*use", "*Entry.validateCommand", "*TEntry.ValidateCommand",
                              "*Entry.invalidCommand", "*Button.command", "*TButton.Command",
                              "*Canvas.yScrollCommand", "*TCombobox.postCommand", "*takeFocus"})
    resources += std::string(pattern) + ": " + run + "\n";
  // An entry tied to an element of env would create it, and Tcl copies env into the process
  // environment, where getenv sees it.
  resources +=
      "*Entry.textVariable: env(QUOREL_PLANTED)\n*TCombobox.textVariable: env(QUOREL_PLANTED)\n";
  XResources planted(resources);
  interp.reset();  // a new interpreter, which reads the display's resources
  interp = std::make_unique<tk::Interp>();
  // The handler went with the old interpreter, so the new one needs its own for errors to reach
  // background_errors.
  interp->set_background_error_handler(
      [this](const std::string& message) { background_errors.push_back(message); });

  for (const char* kind : {"entry", "ttk::entry", "button", "ttk::button", "canvas"}) {
    const std::string w = interp->unique_name(".w");
    interp->call({kind, w});
    interp->call({"pack", w});
    // Entries and canvases have no invoke subcommand, so a failure here is expected and ignored.
    interp->try_call({w, "invoke"});
  }
  // The resources were read: those that run nothing still apply.
  interp->call({"entry", ".probe"});
  // Configuring with just an option's name returns five elements, and the one at index 4 is the
  // current value.
  EXPECT_EQ(interp->call({"lindex", interp->call({".probe", "configure", "-background"}), 4}),
            "#123456");
  interp->call({"ttk::button", ".focusable"});
  // This is the ttk default, itself a command name, so the planted takeFocus has not replaced it.
  EXPECT_EQ(interp->call({".focusable", "cget", "-takefocus"}), "ttk::takefocus");

  start_app();
  // Every widget, typed into, invoked, scrolled and focused in turn.
  std::vector<std::string> widgets = {"."};
  // The list grows while it is walked, parents before their children. An index stays valid when
  // push_back reallocates, where an iterator would not.
  for (size_t i = 0; i < widgets.size(); ++i)
    for (const std::string& child : interp->call_list({"winfo", "children", widgets[i]}))
      widgets.push_back(child);
  for (const std::string& w : widgets) {
    for (const char* option : {"-command", "-validatecommand", "-invalidcommand", "-yscrollcommand",
                               "-xscrollcommand", "-postcommand", "-takefocus"}) {
      // Widget classes differ in their options, so each one is probed before its value is read.
      if (interp->try_call({w, "cget", option})) {
        EXPECT_EQ(interp->call({w, "cget", option}).find("PWNED"), std::string::npos)
            << w << " " << option;
      }
    }
    const std::string cls = interp->call({"winfo", "class", w});
    // Each step sets off one kind of script: inserting triggers validation, moving the view
    // triggers the scroll command, and tk_focusNext evaluates takefocus values.
    if (cls == "Entry" || cls == "TEntry") interp->try_call({w, "insert", "end", "1"});
    if (cls == "Canvas") interp->try_call({w, "yview", "moveto", "0.5"});
    interp->try_call({"tk_focusNext", w});
  }
  interp->try_call({".probe", "insert", "end", "x"});
  // Tk reports canvas scrolling at idle time, so a planted scroll command would run only here,
  // before the marker is checked.
  pump();
  EXPECT_FALSE(std::filesystem::exists(marker)) << "a resource ran a command";
  EXPECT_EQ(std::getenv("QUOREL_PLANTED"), nullptr) << "a resource tied an entry to a variable";
}
#endif

TEST_F(TkLayerTest, StopEndsTheEventsHandling) {
  interp->call({"frame", ".f", "-width", 50, "-height", 50});
  interp->call({"pack", ".f"});
  int widget_calls = 0, all_calls = 0;
  tk::Binding on_widget = interp->bind(".f", "<<Key>>", [&](const tk::Event& e) {
    ++widget_calls;
    EXPECT_EQ(e.widget, ".f");
    return widget_calls == 1 ? tk::Flow::stop : tk::Flow::proceed;
  });
  // Tk visits the widget's own bindings before those of "all". The first event stops at the widget
  // and the second passes through, giving 2 widget calls and 1 here.
  tk::Binding on_all = interp->bind("all", "<<Key>>", [&](const tk::Event&) {
    ++all_calls;
    return tk::Flow::proceed;
  });
  pump();
  interp->generate(".f", "<<Key>>");
  EXPECT_EQ(widget_calls, 1);
  EXPECT_EQ(all_calls, 0);
  interp->generate(".f", "<<Key>>");
  EXPECT_EQ(all_calls, 1);
  // A released binding no longer runs, and leaves a newer binding of the sequence alone.
  tk::Binding newer = interp->bind("all", "<<Key>>", [&](const tk::Event&) {
    all_calls += 10;
    return tk::Flow::proceed;
  });
  // The older handler is released after the newer one is set, which must not unbind the newer. One
  // more event then takes the count from 1 to 1 + 10 = 11.
  on_all.reset();
  on_widget.reset();
  interp->generate(".f", "<<Key>>");
  EXPECT_EQ(all_calls, 11);
}

TEST_F(TkLayerTest, EventFieldsReachTheHandler) {
  interp->call({"frame", ".f", "-width", 100, "-height", 100});
  interp->call({"pack", ".f"});
  // A click reaches a window on the screen: Tk on Windows drops a press on one not yet mapped.
  interp->update();
  tk::Event got;
  tk::Binding b = interp->bind(".f", "<ButtonPress-1>", [&](const tk::Event& e) {
    got = e;
    return tk::Flow::proceed;
  });
  press(".f", 12, 34, tk::kShift);
  EXPECT_EQ(got.x, 12);
  EXPECT_EQ(got.y, 34);
  EXPECT_EQ(got.button, 1);
  EXPECT_TRUE(got.state & tk::kShift);
}

// A redraw during a long task handles the window's drawing events and idle tasks only: a
// key, a click and a timer wait for the event loop.
TEST_F(TkLayerTest, RedrawNowLeavesInputAndTimersQueued) {
  interp->call({"frame", ".f", "-width", 100, "-height", 100});
  interp->call({"pack", ".f"});
  interp->update();
  interp->call({"focus", "-force", ".f"});
  // The first drawing and focus events are used up before the handlers are bound, so they cannot
  // appear in the record. The focus is needed because Tk sends key events to the focused widget.
  interp->update();
  std::vector<std::string> ran;
  auto record = [&](const char* what) {
    // The label is captured by value because the returned handler outlives this call's parameter.
    return [&ran, what](const tk::Event&) {
      ran.push_back(what);
      return tk::Flow::proceed;
    };
  };
  tk::Binding expose = interp->bind(".f", "<Expose>", record("expose"));
  tk::Binding key = interp->bind(".f", "<KeyPress>", record("key"));
  tk::Binding click = interp->bind(".f", "<ButtonPress-1>", record("click"));
  tk::TimerId timer = interp->after(0, [&] { ran.push_back("timer"); });
  // With "tail" the events wait in the queue. Without it Tk would handle them at once, before the
  // redraw under test.
  for (const char* sequence : {"<KeyPress-a>", "<ButtonPress-1>", "<Expose>"})
    interp->generate(".f", sequence, {"-when", "tail"});
  tk::Command idle = interp->create_command([&](const std::vector<std::string>&) {
    ran.push_back("idle");
    return std::string();
  });
  interp->call({"after", "idle", idle.name()});
  interp->redraw_now();
  EXPECT_EQ(ran, (std::vector<std::string>{"expose", "idle"}));
  for (int i = 0; i < 20; ++i) interp->do_one_event(false);
  // The list keeps growing, so this also shows that the expose and idle handlers did not run
  // again. Tcl serves events already queued before it looks at timers, hence the timer last.
  EXPECT_EQ(ran, (std::vector<std::string>{"expose", "idle", "key", "click", "timer"}));
  (void)timer;
}

TEST_F(TkLayerTest, TimersFireOnceAndCancel) {
  int a = 0, b = 0;
  tk::TimerId ta = interp->after(1, [&] { ++a; });
  tk::TimerId tb = interp->after(1, [&] { ++b; });
  EXPECT_TRUE(interp->timer_pending(tb));
  interp->cancel(tb);
  EXPECT_FALSE(interp->timer_pending(tb));
  // A chain: each run schedules the next, like a batch renderer; cancel stops it.
  int chain = 0;
  std::optional<tk::TimerId> job;
  std::function<void()> step = [&] {
    // Runs 1 and 2 schedule a successor and run 3 does not, so the chain ends at exactly 3.
    if (++chain < 3) job = interp->after(1, step);
  };
  job = interp->after(1, step);
  // The wait ends once the first timer and the chain are done, or after 50 rounds of at least 2
  // ms. The cancelled timer had the same 1 ms delay, so it would have shown up by then.
  for (int i = 0; i < 50 && (a == 0 || chain < 3); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    interp->update();
  }
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(chain, 3);
  EXPECT_FALSE(interp->timer_pending(ta));
  interp->cancel(ta);  // already fired: ignored
}

TEST_F(TkLayerTest, CommandMayDeleteItselfWhileRunning) {
  tk::Command cmd;
  std::string captured = "still here";
  cmd = interp->create_command([&cmd, captured](const std::vector<std::string>&) {
    // The handler still reads its own captured string after this, so the closure must stay alive
    // until the running call returns.
    cmd.reset();  // deletes the running command
    return captured;
  });
  // The name is copied first because the command object is empty after the call.
  std::string name = cmd.name();
  EXPECT_EQ(interp->call({name}), "still here");
  EXPECT_EQ(interp->call({"info", "commands", name}), "");
}

TEST_F(TkLayerTest, PhotoTakesPackedRgbPixels) {
  const unsigned char rgb[] = {255, 0, 0,   0,  255, 0,  0, 0, 0,  // row 0 + 3 padding bytes
                               0,   0, 255, 10, 20,  30, 0, 0, 0};
  tk::Photo photo(*interp, rgb, 2, 2, 9);
  EXPECT_EQ(photo.width(), 2);
  EXPECT_EQ(interp->call({"image", "width", photo.name()}), "2");
  EXPECT_EQ(interp->call({photo.name(), "get", 0, 0}), "255 0 0");
  EXPECT_EQ(interp->call({photo.name(), "get", 1, 0}), "0 255 0");
  EXPECT_EQ(interp->call({photo.name(), "get", 1, 1}), "10 20 30");
  EXPECT_THROW(photo.put_rgb(rgb, 0, 2, 6), tk::Error);
  EXPECT_THROW(photo.put_rgb(rgb, 4, 2, 9), tk::Error);  // stride shorter than a row
  // Opaque RGBA rows, with and without padding (a copy of the rows, or a loop).
  const unsigned char rgba[] = {1, 2, 3, 255, 4,   5,   6,   255, 0, 0, 0, 0,  // row 0 + padding
                                7, 8, 9, 255, 250, 251, 252, 255, 0, 0, 0, 0};
  for (int stride : {12, 8}) {
    tk::Photo four(*interp, rgba, 2, stride == 12 ? 2 : 1, stride, 4);
    EXPECT_EQ(interp->call({four.name(), "get", 0, 0}), "1 2 3");
    EXPECT_EQ(interp->call({four.name(), "get", 1, 0}), "4 5 6");
    EXPECT_EQ(interp->call({four.name(), "transparency", "get", 1, 0}), "0");
  }
  tk::Photo two_rows(*interp, rgba, 2, 2, 12, 4);
  EXPECT_EQ(interp->call({two_rows.name(), "get", 1, 1}), "250 251 252");
  EXPECT_THROW(two_rows.put_pixels(rgba, 2, 2, 12, 5), tk::Error);
  EXPECT_THROW(two_rows.put_pixels(rgba, 4, 2, 12, 4), tk::Error);  // stride shorter than a row
  const std::string name = photo.name();
  photo.keep_displayable();
  { tk::Photo gone = std::move(photo); }
  EXPECT_FALSE(interp->try_call({"image", "type", name}));
}

TEST_F(TkLayerTest, CanvasItemsTagsAndViews) {
  interp->call({"canvas", ".c", "-width", 200, "-height", 100});
  interp->call({"pack", ".c"});
  tk::Canvas c(*interp, ".c");
  int r = c.create_rectangle(10, 10, 50, 50,
                             {"-fill", "#FF0000", "-tags", tk::list({"movable", "annot_a"})});
  int o = c.create_oval(30, 30, 80, 80, {"-outline", "blue", "-tags", tk::list({"annot_b"})});
  int l = c.create_line({0, 0, 100, 100}, {"-width", 2});
  EXPECT_EQ(c.find_overlapping(20, 20, 22, 22), (std::vector<int>{r, l}));  // lowest first
  EXPECT_EQ(c.find_overlapping(53, 53, 57, 57),
            std::vector<int>{l});  // unfilled oval: outline only
  EXPECT_EQ(c.find_withtag("annot_b"), std::vector<int>{o});
  EXPECT_EQ(c.gettags(tk::Canvas::id(r)), (std::vector<std::string>{"movable", "annot_a"}));
  auto box = c.bbox("annot_a");
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x0, 10, 1.5);
  EXPECT_NEAR(box->x1, 50, 1.5);
  EXPECT_FALSE(c.bbox("nothing"));
  c.set_coords("annot_a", {0, 0, 5, 5});
  EXPECT_EQ(c.coords("annot_a"), (std::vector<double>{0, 0, 5, 5}));
  c.set_scrollregion(0, 0, 1284, 1674);
  EXPECT_EQ(c.scrollregion(), (tk::BBox{0, 0, 1284, 1674}));
  pump();
  c.yview({"moveto", 0.5});
  EXPECT_NEAR(c.yview().first, 0.5, 0.01);
  // Tk puts the fraction at the top of the area inside the border and focus ring, whose
  // default width differs by system (1 on X11, 2 on Windows).
  const int inset = std::stoi(interp->call({".c", "cget", "-highlightthickness"})) +
                    std::stoi(interp->call({".c", "cget", "-borderwidth"}));
  EXPECT_EQ(c.canvasy(0), 837 - inset);
  c.remove("all");
  EXPECT_TRUE(c.find_all().empty());
}

// Names with accents and Cyrillic, as the file dialogs give them (Tcl's own strings, made here
// from escapes) and as the program hands them to the dialogs (its UTF-8): each side names the
// file the other one made. Where Tcl names files by their characters (Windows, a UTF-8 system
// encoding) the texts are the same too. On Windows a character beyond the BMP as well, which
// Tcl 8.6 on Linux cannot put in a file name.
TEST_F(TkLayerTest, PathsCrossBetweenTclAndTheProgramAsTheSameFiles) {
  const std::string folder_name = "Relevés 2026";
#ifdef _WIN32
  const bool by_characters = true;
  const std::string file_name = "Жук 𝄞 [copie].pdf";
  // As the system gives it: a surrogate pair, which Tcl 8.6 keeps as two characters.
  interp->call({"set", "::astral", "\\uD834\\uDD1E "});
#else
  const bool by_characters = interp->call({"encoding", "system"}) == "utf-8";
  const std::string file_name = "Жук [copie].pdf";
  interp->call({"set", "::astral", ""});
#endif
  // A file made by Tcl; the file dialogs stand in for Tk's, recording what they are given.
  interp->call({"set", "::home", tk::Arg::path(platform::utf8_of(home))});
  interp->call({"eval", R"(
    set ::made [file join $::home "Relev\u00e9s 2026" "\u0416\u0443\u043a [subst $::astral]\[copie\].pdf"]
    file mkdir [file dirname $::made]
    close [open $::made w]
    proc tk_getOpenFile {args} {
      if {[dict exists $args -multiple]} { return [list $::made $::made] }
      return $::made
    }
    proc tk_getSaveFile {args} { set ::save_args $args; return $::made })"});
  platform::TkDialogs tk_dialogs(*interp);
  const std::optional<std::string> opened = tk_dialogs.open_file({});
  ASSERT_TRUE(opened);
  EXPECT_TRUE(std::filesystem::is_regular_file(platform::path_from_utf8(*opened))) << *opened;
  const std::vector<std::string> several = tk_dialogs.open_files({});
  ASSERT_EQ(several.size(), 2u);
  EXPECT_EQ(several[1], *opened);
  if (by_characters) {
    const std::filesystem::path p = platform::path_from_utf8(*opened);
    EXPECT_EQ(platform::utf8_of(p.filename()), file_name);
    EXPECT_EQ(platform::utf8_of(p.parent_path().filename()), folder_name);
  }

  // The program's names reach Tcl as the files they name: the save dialog's folder and its
  // proposed name.
  const std::filesystem::path mine = home / platform::path_from_utf8("Été Жук");
  std::filesystem::create_directories(mine);
  platform::FileDialogOptions options;
  options.initial_dir = platform::utf8_of(mine);
  options.default_extension = ".pdf";
  options.initial_file = file_name;
  ASSERT_TRUE(tk_dialogs.save_file(options));
  EXPECT_EQ(interp->call({"eval", "file isdirectory [dict get $::save_args -initialdir]"}), "1");
  if (by_characters) {
    EXPECT_EQ(
        interp->call(
            {"eval", "string equal [dict get $::save_args -initialfile] [file tail $::made]"}),
        "1");
  }
}

#ifndef _WIN32  // only X11 needs a display
TEST(TkNoDisplay, StartingWithoutADisplayIsAClearError) {
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  try {
    tk::Interp interp;
    ADD_FAILURE() << "started without a display";
  } catch (const tk::Error& e) {
    EXPECT_NE(std::string(e.what()).find("display"), std::string::npos) << e.what();
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}
#endif

}  // namespace
}  // namespace gui_test
