#include "pdf/context.h"

#include <mupdf/fitz.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "pdf/handles.h"

// The headers of the MuPDF built from third_party/, never a system copy of another version
// (fz_new_context checks that the library matches them).
static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 27 && FZ_VERSION_PATCH == 2,
              "MuPDF headers other than the vendored 1.27.2");

namespace pdf {

namespace {
// MuPDF reports recovered problems through these callbacks too; they are noise, not failures.
void quiet(void*, const char*) {}

// The allocator, with the countdown of fail_allocations_after (single thread, like the context).
long allocations_left = -1;
long allocations_made = 0;

bool may_allocate() {
  ++allocations_made;
  if (allocations_left < 0) return true;
  // From then on every allocation fails: MuPDF retries a failed one after emptying its store.
  if (allocations_left == 0) return false;
  --allocations_left;
  return true;
}
void* alloc(void*, size_t size) {
  return may_allocate() ? std::malloc(size) : nullptr;
}
void* realloc_(void*, void* old, size_t size) {
  return may_allocate() ? std::realloc(old, size) : nullptr;
}
void free_(void*, void* p) {
  std::free(p);
}
fz_alloc_context allocator = {nullptr, alloc, realloc_, free_};
}  // namespace

long fail_allocations_after(long count) {
  allocations_left = count;
  return std::exchange(allocations_made, 0);
}

namespace {

fz_context* new_context() {
  fz_context* c = fz_new_context(&allocator, nullptr, FZ_STORE_DEFAULT);
  if (!c) return nullptr;
  fz_set_error_callback(c, quiet, nullptr);
  fz_set_warning_callback(c, quiet, nullptr);
  fz_register_document_handlers(c);
  return c;
}

// The context of an OwnContext in scope, if any (the UI thread is the only one).
fz_context* current = nullptr;

}  // namespace

fz_context* ctx() {
  if (current) return current;
  static fz_context* context = [] {
    fz_context* c = new_context();
    if (!c) {
      std::fputs("quorel: cannot create the MuPDF context\n", stderr);
      std::abort();
    }
    return c;
  }();
  return context;
}

OwnContext::OwnContext() : own_(new_context()), previous_(current) {
  if (!own_) throw Error("cannot create a MuPDF context: out of memory", true);
  current = own_;
}

OwnContext::~OwnContext() {
  current = previous_;
  fz_drop_context(own_);
}

}  // namespace pdf

namespace pdf::detail {

void throw_caught(std::string_view what) {
  // Taken over, not only read: an error left pending makes MuPDF report it as unhandled at its
  // next throw and when the context is dropped.
  int code = FZ_ERROR_NONE;
  std::string message = fz_convert_error(ctx(), &code);
  const bool transient = code == FZ_ERROR_SYSTEM;
  if (what.empty()) throw Error(message, transient);
  throw Error(std::string(what) + ": " + message, transient);
}

}  // namespace pdf::detail
