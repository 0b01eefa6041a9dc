#include "pdf/context.h"

#include <mupdf/fitz.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pdf/handles.h"
#include "platform/block_size.h"

// The headers of the MuPDF built from third_party/, never a system copy of another version
// (fz_new_context checks that the library matches them).
static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 27 && FZ_VERSION_PATCH == 2,
              "MuPDF headers other than the vendored 1.27.2");

namespace pdf {

namespace {
// MuPDF reports recovered problems through these callbacks too; they are noise, not failures.
void quiet(void*, const char*) {}

// The allocator, with the countdown of fail_allocations_after and the bytes held for
// MemoryCeiling, counted per thread: a thread other than the UI thread works only in an
// OwnContext of its own, and frees what it made before it ends. A block's size is the one the C
// library keeps (a size stored in front of each block cost a sixth of a long merge's memory).
thread_local long allocations_left = -1;
thread_local long allocations_made = 0;
thread_local std::int64_t bytes_held = 0;
thread_local std::int64_t bytes_limit = -1;  // none
thread_local bool limit_reached = false;
thread_local std::int64_t ceiling_bytes = 0;  // what the innermost MemoryCeiling allows

bool may_allocate() {
  ++allocations_made;
  if (allocations_left < 0) return true;
  // From then on every allocation fails: MuPDF retries a failed one after emptying its store.
  if (allocations_left == 0) return false;
  --allocations_left;
  return true;
}
bool within_limit(size_t more) {
  if (bytes_limit < 0 || bytes_held + static_cast<std::int64_t>(more) <= bytes_limit) return true;
  limit_reached = true;
  return false;
}
void* alloc(void*, size_t size) {
  if (!may_allocate() || !within_limit(size)) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  bytes_held += static_cast<std::int64_t>(platform::block_size(block));
  return block;
}
void* realloc_(void* opaque, void* old, size_t size) {
  if (!old) return alloc(opaque, size);
  const size_t was = platform::block_size(old);
  if (!may_allocate() || (size > was && !within_limit(size - was))) return nullptr;
  void* moved = std::realloc(old, size);
  if (!moved) return nullptr;
  bytes_held +=
      static_cast<std::int64_t>(platform::block_size(moved)) - static_cast<std::int64_t>(was);
  return moved;
}
void free_(void*, void* p) {
  if (!p) return;
  bytes_held -= static_cast<std::int64_t>(platform::block_size(p));
  std::free(p);
}
fz_alloc_context allocator = {nullptr, alloc, realloc_, free_};
}  // namespace

MemoryCeiling::MemoryCeiling(std::int64_t more)
    : outer_limit_(bytes_limit), outer_bytes_(ceiling_bytes), outer_reached_(limit_reached) {
  const std::int64_t limit = bytes_held + more;
  if (bytes_limit < 0 || limit < bytes_limit) {
    bytes_limit = limit;
    ceiling_bytes = more;
  }
  limit_reached = false;
}

MemoryCeiling::~MemoryCeiling() {
  bytes_limit = outer_limit_;
  ceiling_bytes = outer_bytes_;
  limit_reached = outer_reached_ || limit_reached;
}

bool MemoryCeiling::reached() const {
  return limit_reached;
}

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

// The context of an OwnContext in scope on this thread, if any.
thread_local fz_context* current = nullptr;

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
  bool transient = code == FZ_ERROR_SYSTEM;
  if (bytes_limit >= 0 && limit_reached) {
    message = "the page needs more than " + std::to_string(ceiling_bytes >> 20) +
              " MiB of memory (" + message + ")";
    transient = false;
  }
  if (what.empty()) throw Error(message, transient);
  throw Error(std::string(what) + ": " + message, transient);
}

}  // namespace pdf::detail
