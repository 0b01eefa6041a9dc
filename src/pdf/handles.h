#pragma once
// The one way to call MuPDF from C++, and reference-counted handles for its objects. Include
// only in src/pdf/ implementation files.
//
// `call(f)` runs `f(ctx)` under fz_try and throws pdf::Error with MuPDF's message from fz_catch.
// `f` may call MuPDF's C functions only: no object with a destructor, no `return` of its own that
// skips cleanup (it is a function: returning from it is fine), no C++ exception. Everything it
// allocates it either hands back (trivially copyable results: pointers, numbers, rects) or drops
// before it ends; a handle taken inside is adopted only after `call` returns.
//
// Handles own one reference each. `adopt(p)` takes over a reference the caller already holds (what
// fz_new_*, fz_load_*, pdf_add_* return); `keep(p)` takes a new one (for borrowed pointers such as
// pdf_dict_get's results). Copies keep, moves transfer, the destructor drops; keep and drop
// functions never throw and accept null.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "pdf/context.h"

namespace pdf {

// MuPDF's message of the error just caught (call first thing in fz_catch: the next error
// overwrites it).
inline std::string caught_message() {
  return fz_caught_message(ctx());
}

namespace detail {
[[noreturn]] void throw_caught(std::string_view what);
}  // namespace detail

// Runs `f(ctx())` under fz_try; on a MuPDF error throws pdf::Error("<what>: <message>"), or the
// bare message when `what` is empty. Returns what `f` returns.
template <typename F>
auto call(std::string_view what, F&& f) -> decltype(f(ctx())) {
  using R = decltype(f(ctx()));
  fz_context* c = ctx();
  if constexpr (std::is_void_v<R>) {
    fz_try(c) {
      f(c);
    }
    fz_catch(c) {
      detail::throw_caught(what);
    }
  } else {
    static_assert(std::is_trivially_copyable_v<R>, "results cross fz_try by plain copy");
    R result{};
    fz_var(result);
    fz_try(c) {
      result = f(c);
    }
    fz_catch(c) {
      detail::throw_caught(what);
    }
    return result;
  }
}

template <typename F>
auto call(F&& f) -> decltype(f(ctx())) {
  return call(std::string_view(), std::forward<F>(f));
}

template <typename T, T* (*Keep)(fz_context*, T*), void (*Drop)(fz_context*, T*)>
class Ref {
 public:
  Ref() noexcept = default;
  static Ref adopt(T* p) noexcept { return Ref(p); }
  static Ref keep(T* p) noexcept { return Ref(Keep(ctx(), p)); }

  Ref(const Ref& o) noexcept : p_(Keep(ctx(), o.p_)) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { Drop(ctx(), p_); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Hands the reference back to the caller, who must drop it.
  T* release() noexcept { return std::exchange(p_, nullptr); }

 private:
  explicit Ref(T* p) noexcept : p_(p) {}
  T* p_ = nullptr;
};

// While alive, changes to the document are declared to leave its page tree alone (a page's
// content, resources and annotations, new objects). MuPDF otherwise drops its page map at every
// change of an object inside the document, and the next page lookup walks the whole tree again:
// drawing on every page of a long document cost the square of its page count.
class PageTreeUnchanged {
 public:
  explicit PageTreeUnchanged(pdf_document* d) noexcept : d_(d), was_(d->non_structural_change) {
    d_->non_structural_change = 1;
  }
  ~PageTreeUnchanged() { d_->non_structural_change = was_; }
  PageTreeUnchanged(const PageTreeUnchanged&) = delete;
  PageTreeUnchanged& operator=(const PageTreeUnchanged&) = delete;

 private:
  pdf_document* d_;
  int was_;
};

using BufferRef = Ref<fz_buffer, fz_keep_buffer, fz_drop_buffer>;
using StreamRef = Ref<fz_stream, fz_keep_stream, fz_drop_stream>;
using DocRef = Ref<pdf_document, pdf_keep_document, pdf_drop_document>;
using PageRef = Ref<fz_page, fz_keep_page, fz_drop_page>;
using PixmapRef = Ref<fz_pixmap, fz_keep_pixmap, fz_drop_pixmap>;
using ImageRef = Ref<fz_image, fz_keep_image, fz_drop_image>;
using FontRef = Ref<fz_font, fz_keep_font, fz_drop_font>;
using DisplayListRef = Ref<fz_display_list, fz_keep_display_list, fz_drop_display_list>;
using ObjRef = Ref<pdf_obj, pdf_keep_obj, pdf_drop_obj>;
using StextRef = Ref<fz_stext_page, fz_keep_stext_page, fz_drop_stext_page>;
using GraftMapRef = Ref<pdf_graft_map, pdf_keep_graft_map, pdf_drop_graft_map>;

}  // namespace pdf
