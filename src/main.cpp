// Entry point: the editor window runs until it is closed.

#include <cstdio>
#include <exception>

#include "app/editor.h"
#include "platform/tk_dialogs.h"
#include "tk/interp.h"
#include "ui/appearance.h"

int main(int argc, char** argv) {
  (void)argc;
  tk::init_process(argv[0]);
  try {
    ui::set_default_color_theme("blue");
    tk::Interp interp;
    platform::TkDialogs dialogs(interp);
    {
      PDFEditorV10 app(interp, dialogs);
      app.run();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorel: %s\n", e.what());
    return 1;
  }
}
