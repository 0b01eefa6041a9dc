#pragma once
// Owning handles for MuPDF objects: each drops with its MuPDF drop function, which never
// throws and accepts null. Include only in src/pdf/ implementation files.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>

#include "pdf/context.h"

namespace pdf {

template <typename T, void (*Drop)(fz_context*, T*)>
struct Dropper {
  void operator()(T* p) const noexcept { Drop(ctx(), p); }
};

template <typename T, void (*Drop)(fz_context*, T*)>
using Handle = std::unique_ptr<T, Dropper<T, Drop>>;

using BufferPtr = Handle<fz_buffer, fz_drop_buffer>;
using StreamPtr = Handle<fz_stream, fz_drop_stream>;
using DocPtr = Handle<pdf_document, pdf_drop_document>;
using PagePtr = Handle<fz_page, fz_drop_page>;
using PixmapPtr = Handle<fz_pixmap, fz_drop_pixmap>;
using StextPtr = Handle<fz_stext_page, fz_drop_stext_page>;
using OutputPtr = Handle<fz_output, fz_drop_output>;
using ImagePtr = Handle<fz_image, fz_drop_image>;
using FontPtr = Handle<fz_font, fz_drop_font>;
using GraftMapPtr = Handle<pdf_graft_map, pdf_drop_graft_map>;
using DisplayListPtr = Handle<fz_display_list, fz_drop_display_list>;
using ObjPtr = Handle<pdf_obj, pdf_drop_obj>;

// Copies MuPDF's message of the error just caught; call first thing in fz_catch.
inline std::string caught_message() {
  return fz_caught_message(ctx());
}

}  // namespace pdf
