#include "pdf/context.h"

#include <mupdf/fitz.h>

#include <cstdio>
#include <cstdlib>

// The headers of the MuPDF built from third_party/, never a system copy of another version
// (fz_new_context checks that the library matches them).
static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 27 && FZ_VERSION_PATCH == 2,
              "MuPDF headers other than the vendored 1.27.2");

namespace pdf {

namespace {
// MuPDF reports recovered problems through these callbacks too; they are noise, not failures.
void quiet(void*, const char*) {}
}  // namespace

fz_context* ctx() {
  static fz_context* context = [] {
    fz_context* c = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!c) {
      std::fputs("quorel: cannot create the MuPDF context\n", stderr);
      std::abort();
    }
    fz_set_error_callback(c, quiet, nullptr);
    fz_set_warning_callback(c, quiet, nullptr);
    fz_register_document_handlers(c);
    return c;
  }();
  return context;
}

}  // namespace pdf
