#pragma once
// The process's one MuPDF context, used on the UI thread only; another thread works in an
// OwnContext of its own.
//
// Contract: `pdf::ctx()` never returns null (it aborts the process when MuPDF cannot allocate
// its context at all). MuPDF's own warnings and error messages are routed away from stderr;
// failures reach callers as `pdf::Error`.

#include <cstdint>
#include <stdexcept>
#include <string>

struct fz_context;

namespace pdf {

// A MuPDF failure, carrying MuPDF's own description of it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  Error(const std::string& what, bool transient)
      : std::runtime_error(what), transient_(transient) {}
  // The system failed (memory ran out, a read failed), not the document: trying again later may
  // succeed.
  bool transient() const noexcept { return transient_; }

 private:
  bool transient_ = false;
};

// The context every MuPDF call runs in: the process's one, or the one an `OwnContext` in scope
// made.
fz_context* ctx();

// While alive, every MuPDF call of this thread runs in a context of its own, with its own store
// of fonts, images and glyphs, that shares nothing with the process's: the check of a written
// file reads the file as a reader would, not through what the writer left in memory, and a
// thread other than the UI thread (the Modify tab's merge) works in one. Everything made under
// it must be dropped, on the same thread, before it ends. Throws Error when MuPDF cannot make the
// context.
class OwnContext {
 public:
  OwnContext();
  ~OwnContext();
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;

 private:
  fz_context* own_ = nullptr;
  fz_context* previous_ = nullptr;
};

// For tests of the failure paths: MuPDF's allocations fail once `count` more have succeeded (as
// when memory runs out); a negative count turns that off. Returns how many allocations were
// made since the previous call.
long fail_allocations_after(long count);

// What one page may take of memory beyond what MuPDF held before (drawing it, reading its words,
// redacting it): far beyond what the bounds of content_work.h let a page ask for.
inline constexpr std::int64_t kMaxPageMemory = std::int64_t{1} << 30;

// While it lives, MuPDF may hold at most `more` bytes beyond what it held at its start (or
// beyond an enclosing ceiling's, whichever is lower): an allocation past it fails as when memory
// runs out, after MuPDF emptied its store, and the Error says "the page needs more than … of
// memory" (not transient: the page would need as much the next time). It counts what this
// thread's contexts hold.
class MemoryCeiling {
 public:
  explicit MemoryCeiling(std::int64_t more);
  MemoryCeiling(const MemoryCeiling&) = delete;
  MemoryCeiling& operator=(const MemoryCeiling&) = delete;
  ~MemoryCeiling();
  // Whether an allocation was refused for it.
  bool reached() const;

 private:
  std::int64_t outer_limit_;
  std::int64_t outer_bytes_;
  bool outer_reached_;
};

}  // namespace pdf
