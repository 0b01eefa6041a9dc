/*
 * Turns plain page descriptions into PDF bytes through MuPDF, and adds helpers that write, encrypt
 * and temporarily store such files. build_pdf creates the document, has build lay down pages and
 * text, then links, then other annotations, and finally writes the result into a memory buffer
 * that it copies out. The inner helpers let MuPDF errors travel upwards with fz_rethrow, after
 * releasing what they hold; build_pdf turns them into a C++ exception. Outside Windows, encrypt
 * combines TempDir, write_file and an outside tool.
 */
#include "support/pdf_builder.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "pdf/context.h"
#include "platform/utf8_path.h"
#include "posix_shim.h"
#include "support/tools.h"

namespace testpdf {

namespace {

// The helpers below run inside the caller's fz_try: MuPDF calls and plain data only.

// WinAnsi bytes of a UTF-8 text as a PDF hex string body.
void append_winansi_hex(fz_context* c, fz_buffer* buf, const char* utf8) {
  static const char digits[] = "0123456789ABCDEF";
  while (*utf8) {
    int rune = 0;
    // fz_chartorune returns the number of bytes it read, so the loop advances by whole characters.
    // For "é" (bytes C3 A9) it moves two bytes, the code is E9, and the two digits "E9" are
    // appended.
    utf8 += fz_chartorune(&rune, utf8);
    int code = fz_windows_1252_from_unicode(rune);
    if (code < 0) code = '?';
    fz_append_byte(c, buf, digits[(code >> 4) & 15]);
    fz_append_byte(c, buf, digits[code & 15]);
  }
}

// The page object must already have its Resources dictionary, and its CropBox if there is one,
// because the fonts go into the first and the transform depends on the second.
void fill_page(fz_context* c, pdf_document* doc, pdf_obj* page_obj, const Page& spec) {
  fz_rect mediabox;
  fz_matrix ctm;
  pdf_page_obj_transform(c, page_obj, &mediabox, &ctm);
  // The page transform leads from PDF user space to the displayed page, so its inverse takes the
  // positions in the spec back to user space, rotation and crop included.
  fz_matrix inv = fz_invert_matrix(ctm);
  pdf_obj* resources = pdf_dict_get(c, page_obj, PDF_NAME(Resources));
  pdf_obj* fonts = pdf_dict_put_dict(c, resources, PDF_NAME(Font), 4);
  fz_buffer* content = fz_new_buffer(c, 256);
  fz_font* font = nullptr;
  pdf_obj* font_ref = nullptr;
  pdf_obj* stream = nullptr;
  // These pointers change inside fz_try and are read in fz_always. Without fz_var their values
  // could be stale after MuPDF's long jump.
  fz_var(font);
  fz_var(font_ref);
  fz_var(stream);
  fz_try(c) {
    for (size_t i = 0; i < spec.texts.size(); ++i) {
      const Text& t = spec.texts[i];
      char name[32];
      // Each text gets its own font resource, named by its index (F0, F1 and so on), even when two
      // texts use the same font.
      fz_snprintf(name, sizeof name, "F%d", (int)i);
      font = fz_new_base14_font(c, t.font.c_str());
      font_ref = pdf_add_simple_font(c, doc, font, PDF_SIMPLE_ENCODING_LATIN);
      pdf_dict_puts(c, fonts, name, font_ref);
      // The dictionary keeps its own reference. Clearing the pointers after each drop stops
      // fz_always from releasing them again if a later step throws.
      pdf_drop_obj(c, font_ref);
      font_ref = nullptr;
      fz_drop_font(c, font);
      font = nullptr;
      // The -1 turns the glyphs upright, since page space runs downwards. On an unrotated 612 by
      // 792 page, a text at (72, 100) gets the matrix 1 0 0 1 72 692, as 792 - 100 = 692.
      fz_matrix tm = fz_concat(fz_make_matrix(1, 0, 0, -1, t.x, t.y), inv);
      fz_append_printf(c, content, "BT /%s %g Tf %g %g %g %g %g %g Tm <", name, t.size, tm.a, tm.b,
                       tm.c, tm.d, tm.e, tm.f);
      // Hex digits need no escaping, so parentheses and backslashes in a text cannot break the
      // string.
      append_winansi_hex(c, content, t.text.c_str());
      fz_append_string(c, content, "> Tj ET\n");
    }
    stream = pdf_add_stream(c, doc, content, nullptr, 0);
    pdf_dict_put(c, page_obj, PDF_NAME(Contents), stream);
  }
  fz_always(c) {
    pdf_drop_obj(c, stream);
    pdf_drop_obj(c, font_ref);
    fz_drop_font(c, font);
    fz_drop_buffer(c, content);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

// Builds the array [page /Fit]. `target` counts from 0 and its page must already be in the page
// tree. The caller owns the returned array and must drop it.
pdf_obj* fit_dest(fz_context* c, pdf_document* doc, int target) {
  pdf_obj* dest = pdf_new_array(c, doc, 2);
  fz_try(c) {
    pdf_array_push(c, dest, pdf_lookup_page_obj(c, doc, target));
    pdf_array_push_name(c, dest, "Fit");
  }
  fz_catch(c) {
    pdf_drop_obj(c, dest);
    fz_rethrow(c);
  }
  return dest;
}

void add_link(fz_context* c, pdf_document* doc, pdf_obj* page_obj, const Link& l) {
  fz_rect mediabox;
  fz_matrix ctm;
  pdf_page_obj_transform(c, page_obj, &mediabox, &ctm);
  // The result is again an ordered rectangle, even on a rotated page. On an upright page 792 high,
  // y from 20 to 40 becomes 752 to 772.
  fz_rect rect = fz_transform_rect(fz_make_rect(l.x0, l.y0, l.x1, l.y1), fz_invert_matrix(ctm));
  pdf_obj* annot = pdf_new_dict(c, doc, 6);
  pdf_obj* ref = nullptr;
  pdf_obj* dest = nullptr;
  fz_var(ref);
  fz_var(dest);
  fz_try(c) {
    pdf_dict_put(c, annot, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put(c, annot, PDF_NAME(Subtype), PDF_NAME(Link));
    pdf_dict_put_rect(c, annot, PDF_NAME(Rect), rect);
    pdf_obj* border = pdf_dict_put_array(c, annot, PDF_NAME(Border), 3);
    // A border of three zeros keeps viewers from drawing a frame around the link.
    for (int i = 0; i < 3; ++i) pdf_array_push_int(c, border, 0);
    if (!l.uri.empty()) {
      pdf_obj* action = pdf_dict_put_dict(c, annot, PDF_NAME(A), 2);
      pdf_dict_put(c, action, PDF_NAME(S), PDF_NAME(URI));
      pdf_dict_put_string(c, action, PDF_NAME(URI), l.uri.c_str(), l.uri.size());
    } else if (!l.named_dest.empty()) {
      pdf_obj* root = pdf_dict_get(c, pdf_trailer(c, doc), PDF_NAME(Root));
      pdf_obj* dests = pdf_dict_get(c, root, PDF_NAME(Dests));
      // The first named link creates the dictionary and later ones share it. Using a name twice
      // replaces its earlier destination.
      if (!dests) dests = pdf_dict_put_dict(c, root, PDF_NAME(Dests), 2);
      dest = fit_dest(c, doc, l.target_page);
      pdf_dict_puts(c, dests, l.named_dest.c_str(), dest);
      pdf_dict_put_name(c, annot, PDF_NAME(Dest), l.named_dest.c_str());
    } else {
      dest = fit_dest(c, doc, l.target_page);
      if (l.as_action) {
        pdf_obj* action = pdf_dict_put_dict(c, annot, PDF_NAME(A), 2);
        pdf_dict_put(c, action, PDF_NAME(S), PDF_NAME(GoTo));
        pdf_dict_put(c, action, PDF_NAME(D), dest);
      } else {
        pdf_dict_put(c, annot, PDF_NAME(Dest), dest);
      }
    }
    // The annotation becomes an object of its own, and the page's Annots array holds a reference
    // to it.
    ref = pdf_add_object(c, doc, annot);
    pdf_obj* annots = pdf_dict_get(c, page_obj, PDF_NAME(Annots));
    if (!annots) annots = pdf_dict_put_array(c, page_obj, PDF_NAME(Annots), 2);
    pdf_array_push(c, annots, ref);
  }
  fz_always(c) {
    // These drops release only the local references. `dest` is still null for a URI link, which
    // MuPDF accepts.
    pdf_drop_obj(c, dest);
    pdf_drop_obj(c, ref);
    pdf_drop_obj(c, annot);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void add_annots(fz_context* c, pdf_document* doc, int number, const Page& spec) {
  pdf_page* page = pdf_load_page(c, doc, number);
  pdf_annot* annot = nullptr;
  fz_var(annot);
  fz_try(c) {
    for (const Annot& a : spec.annots) {
      annot = pdf_create_annot(c, page, pdf_annot_type_from_string(c, a.subtype.c_str()));
      // MuPDF takes this rectangle in page space and converts it itself, so no inverse matrix is
      // applied here, unlike in add_link.
      pdf_set_annot_rect(c, annot, fz_make_rect(a.x0, a.y0, a.x1, a.y1));
      if (!a.contents.empty()) pdf_set_annot_contents(c, annot, a.contents.c_str());
      // Generates the appearance stream from the values set above, so it has to come after them.
      pdf_update_annot(c, annot);
      pdf_drop_annot(c, annot);
      annot = nullptr;
    }
  }
  fz_always(c) {
    pdf_drop_annot(c, annot);
    fz_drop_page(c, &page->super);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void build(fz_context* c, pdf_document* doc, const std::vector<Page>& pages) {
  for (const Page& spec : pages) {
    pdf_obj* resources = pdf_new_dict(c, doc, 1);
    fz_buffer* empty = nullptr;
    pdf_obj* page_obj = nullptr;
    fz_var(empty);
    fz_var(page_obj);
    fz_try(c) {
      empty = fz_new_buffer(c, 1);
      page_obj = pdf_add_page(c, doc, fz_make_rect(0, 0, spec.width, spec.height), spec.rotate,
                              resources, empty);
      // pdf_add_page only creates the object; this puts it in the page tree, where -1 means at the
      // end.
      pdf_insert_page(c, doc, -1, page_obj);
      // Must precede fill_page, whose transform takes the crop box into account.
      if (spec.crop[2] > spec.crop[0])
        pdf_dict_put_rect(c, page_obj, PDF_NAME(CropBox),
                          fz_make_rect(spec.crop[0], spec.crop[1], spec.crop[2], spec.crop[3]));
      fill_page(c, doc, page_obj, spec);
    }
    fz_always(c) {
      pdf_drop_obj(c, page_obj);
      fz_drop_buffer(c, empty);
      pdf_drop_obj(c, resources);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  }
  // Links wait until every page exists, because a link on page 0 may target page 2.
  for (size_t i = 0; i < pages.size(); ++i)
    for (const Link& l : pages[i].links) add_link(c, doc, pdf_lookup_page_obj(c, doc, (int)i), l);
  for (size_t i = 0; i < pages.size(); ++i)
    if (!pages[i].annots.empty()) add_annots(c, doc, (int)i, pages[i]);
}

}  // namespace

pdf::Bytes build_pdf(const std::vector<Page>& pages) {
  fz_context* c = pdf::ctx();
  pdf_document* doc = nullptr;
  fz_var(doc);
  fz_buffer* buf = nullptr;
  fz_var(buf);
  fz_output* out = nullptr;
  fz_var(out);
  std::string err;
  pdf::Bytes result;
  fz_try(c) {
    doc = pdf_create_document(c);
    build(c, doc, pages);
    buf = fz_new_buffer(c, 4096);
    out = fz_new_output_with_buffer(c, buf);
    pdf_write_options opts = pdf_default_write_options;
    pdf_write_document(c, doc, out, &opts);
    // Closing finishes the output; dropping it alone would not complete the data.
    fz_close_output(c, out);
  }
  fz_always(c) {
    fz_drop_output(c, out);
    pdf_drop_document(c, doc);
  }
  fz_catch(c) {
    err = fz_caught_message(c);
  }
  if (err.empty()) {
    unsigned char* data = nullptr;
    // `data` points into the buffer, so the bytes are copied before the buffer is dropped.
    size_t len = fz_buffer_storage(c, buf, &data);
    result.assign(data, data + len);
  }
  fz_drop_buffer(c, buf);
  // Thrown only after the MuPDF blocks have ended and the buffer is released.
  if (!err.empty()) throw pdf::Error(err);
  return result;
}

// Baselines fall at 72, 92, 112 and so on. Nothing wraps or starts a new page: at the default
// height the 37th line already sits on the bottom edge, at 792.
Page text_page(const std::vector<std::string>& lines, double width, double height) {
  Page page;
  page.width = width;
  page.height = height;
  double y = 72;
  for (const std::string& line : lines) {
    page.texts.push_back({72, y, line});
    y += 20;
  }
  return page;
}

FileName::FileName(const std::string& utf8) : path(platform::path_from_utf8(utf8)) {}

void write_file(const FileName& file, const pdf::Bytes& bytes) {
  std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check covers it as well as a
  // failed write.
  if (!out) throw std::runtime_error("cannot write " + platform::utf8_of(file.path));
}

pdf::Bytes encrypt(const pdf::Bytes& plain, const std::string& user, const std::string& owner,
                   bool aes128) {
#ifdef _WIN32
  // qpdf is a Linux program: the Windows tests encrypt with MuPDF, with the same AES.
  fz_context* c = pdf::ctx();
  fz_buffer* in = nullptr;
  fz_stream* stm = nullptr;
  pdf_document* doc = nullptr;
  fz_buffer* out = nullptr;
  fz_output* o = nullptr;
  fz_var(in);
  fz_var(stm);
  fz_var(doc);
  fz_var(out);
  fz_var(o);
  bool failed = false;
  const char* upwd = user.c_str();
  const char* opwd = owner.c_str();
  fz_try(c) {
    in = fz_new_buffer_from_copied_data(c, plain.data(), plain.size());
    stm = fz_open_buffer(c, in);
    doc = pdf_open_document_with_stream(c, stm);
    pdf_write_options opts = pdf_default_write_options;
    opts.do_encrypt = aes128 ? PDF_ENCRYPT_AES_128 : PDF_ENCRYPT_AES_256;
    // -1 sets every permission bit, so nothing is restricted.
    opts.permissions = -1;
    // Copies at most what the fixed array holds, so a longer password is cut short.
    fz_strlcpy(opts.upwd_utf8, upwd, sizeof opts.upwd_utf8);
    fz_strlcpy(opts.opwd_utf8, opwd, sizeof opts.opwd_utf8);
    out = fz_new_buffer(c, plain.size() + 4096);
    o = fz_new_output_with_buffer(c, out);
    pdf_write_document(c, doc, o, &opts);
    fz_close_output(c, o);
  }
  // `out` is not released here, because its bytes are still read below.
  fz_always(c) {
    fz_drop_output(c, o);
    pdf_drop_document(c, doc);
    fz_drop_stream(c, stm);
    fz_drop_buffer(c, in);
  }
  fz_catch(c) {
    failed = true;
  }
  pdf::Bytes result;
  if (!failed) {
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(c, out, &data);
    result.assign(data, data + size);
  }
  fz_drop_buffer(c, out);
  if (failed) throw std::runtime_error("MuPDF could not encrypt the test file");
  return result;
#else
  TempDir dir;
  write_file(dir / "in.pdf", plain);
  std::vector<std::string> argv{"qpdf", "--encrypt", user, owner};
  if (aes128) {
    // At 128 bits qpdf has to be told to use AES; at 256 bits it always does.
    argv.insert(argv.end(), {"128", "--use-aes=y"});
  } else {
    argv.push_back("256");
  }
  argv.insert(argv.end(), {"--", (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  testsupport::tool_output(argv);
  // The bytes are read before `dir` goes out of scope and deletes both files.
  return pdf::read_file(dir / "out.pdf");
#endif
}

TempDir::TempDir() {
  // UTF-8 both ways: on Windows a user folder with an accent is in the temporary folder's path.
  std::string pattern =
      platform::utf8_of(std::filesystem::temp_directory_path() / "quorel-test-XXXXXX");
  // mkdtemp replaces the X characters inside `pattern` itself, so the real path can be taken from
  // it only afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = platform::path_from_utf8(pattern);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testpdf
