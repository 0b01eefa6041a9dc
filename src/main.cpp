// Entry point: the editor window runs until it is closed. `quorel FILE.pdf` opens the file in
// the editor, `quorel A.pdf B.pdf …` adds the files to the Modify tab; `--help` and
// `--version` print without opening a window.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui/app/editor.h"
#include "gui/platform/tk_dialogs.h"
#include "gui/tk/interp.h"
#include "gui/ui/appearance.h"
#include "model/command_line.h"
#include "model/config.h"
#include "platform/command_line.h"
#include "platform/full_path.h"
#include "platform/memory_reuse.h"
#include "platform/utf8_path.h"

namespace {

// A file given relative to the folder the program was started in; the editor keeps full paths
// in UTF-8, as the file dialogs give them.
std::string full_path(const std::string& path) {
  return platform::utf8_of(platform::full_path(platform::path_from_utf8(path)));
}

}  // namespace

int main(int argc, char** argv) {
  tk::init_process(argv[0]);
  // On Windows argv is in the ANSI code page, which has no room for most names (Жук.pdf).
  const std::vector<std::string> args = platform::program_arguments(argc, argv);
  const quorel::CommandLine line = quorel::parse_command_line(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  if (line.help) {
    std::fputs(quorel::command_line_help(quorel::load_preferences().language()).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (line.version) {
    std::printf("quorel %s\n", QUOREL_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "quorel: %s\nquorel --help\n", line.error.c_str());
    return 2;
  }
  std::vector<std::string> files;
  for (const std::string& f : line.files) files.push_back(full_path(f));
  platform::reuse_freed_memory();
  try {
    ui::set_default_color_theme("blue");
    tk::Interp interp;
#ifdef _WIN32
    // Every window shows the program's own icon (its resource), not Tk's feather.
    interp.try_call({"wm", "iconbitmap", ".", "-default",
                     tk::Arg::path(interp.call_path({"info", "nameofexecutable"}))});
#endif
    platform::TkDialogs dialogs(interp);
    {
      PDFEditorV10 app(interp, dialogs);
      try {
        app.offer_recovery();
        app.open_command_line_files(files);
      } catch (const std::exception&) {
        // The system's end request came during a question of the start: the work is kept.
        if (!app.closed()) throw;
      }
      if (!app.closed()) app.run();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorel: %s\n", e.what());
    return 1;
  }
}
