/*
 * Reads a burn's output back and throws at the first thing that does not hold. The whole file
 * comes first (it opens, needed no repair, has the right page count), since the later steps look
 * pages up by number. Pages with boxes are then searched for covered characters and drawn into
 * pixels to look for light ones. Pages the burn did not touch are compared with the original, by
 * their stream bytes first and by their characters only when the bytes differ.
 */
#include "pdf/proof.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "pdf/content_limit.h"
#include "pdf/handles.h"
#include "pdf/rasterize.h"
#include "pdf/redact.h"
#include "pdf/redact_check.h"

namespace pdf {

namespace {

// The boxes are drawn at this many pixels per point (144 dpi), one pixel in from their edges
// so that antialiasing does not count; a channel above this level is not black.
constexpr double kScale = 2;
constexpr int kBlackest = 16;

// Pages count from 0 in the code and from 1 in messages: page 0 gives "page 1: ".
std::string on_page(int page, const std::string& what) {
  return "page " + std::to_string(page + 1) + ": " + what;
}

void append_stream(fz_context* c, fz_buffer* all, pdf_obj* part) {
  // Anything but a stream adds nothing, so a page without /Contents yields an empty buffer.
  if (!pdf_is_stream(c, part)) return;
  fz_buffer* one = pdf_load_stream(c, part);
  fz_try(c) {
    fz_append_buffer(c, all, one);
    // Keeps the last token of one stream apart from the first of the next. It also makes the split
    // visible: "q Q" in one stream gives "q Q\n", in two "q\nQ\n", which count as different bytes.
    fz_append_byte(c, all, '\n');
  }
  fz_always(c) {
    fz_drop_buffer(c, one);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void append_contents(fz_context* c, fz_buffer* all, pdf_obj* contents) {
  if (!pdf_is_array(c, contents)) return append_stream(c, all, contents);
  for (int i = 0, n = pdf_array_len(c, contents); i < n; ++i)
    append_stream(c, all, pdf_array_get(c, contents, i));
}

// The page's decoded content streams, one after the other. C calls only.
fz_buffer* decoded_contents(fz_context* c, pdf_obj* page_obj) {
  // Set before fz_try and not reassigned inside it, so it needs no fz_var. On success the caller
  // owns it.
  fz_buffer* all = fz_new_buffer(c, 1024);
  fz_try(c) {
    append_contents(c, all, pdf_dict_get(c, page_obj, PDF_NAME(Contents)));
  }
  fz_catch(c) {
    fz_drop_buffer(c, all);
    fz_rethrow(c);
  }
  return all;
}

// False is not yet a failure: it only sends the page on to the comparison of characters.
bool same_contents(const Document& a, const Document& b, int page) {
  BufferRef x = BufferRef::adopt(call([&](fz_context* c) {
    pdf_obj* o = pdf_lookup_page_obj(c, a.raw(), page);
    check_content_size(c, o);
    return decoded_contents(c, o);
  }));
  BufferRef y = BufferRef::adopt(call([&](fz_context* c) {
    pdf_obj* o = pdf_lookup_page_obj(c, b.raw(), page);
    check_content_size(c, o);
    return decoded_contents(c, o);
  }));
  return x->len == y->len && (x->len == 0 || std::memcmp(x->data, y->data, x->len) == 0);
}

// Whether `ch` is a glyph of one of the texts the burn drew: on its baseline, along its run, and
// one of its characters.
bool drawn_by_burn(const PageChar& ch, const std::vector<DrawnText>& texts) {
  for (const DrawnText& t : texts) {
    if (std::fabs(ch.origin.y - t.baseline) > 0.05) continue;
    int count = 0;
    bool found = false;
    for (size_t i = 0; i < t.text.size();) {
      int rune = 0;
      // Advances by the bytes of one UTF-8 character, at least 1 even for a malformed one, so the
      // loop ends.
      i += static_cast<size_t>(fz_chartorune(&rune, t.text.c_str() + i));
      ++count;
      found = found || rune == ch.c;
    }
    // Unmeasured: no glyph of a standard font is wider than its size.
    const double width = t.width > 0 ? t.width : t.size * count;
    // The 0.05 point slack absorbs rounding. Three unmeasured characters of size 10 starting at x
    // = 100 accept origins from 99.95 to 130.05.
    if (found && ch.origin.x >= t.x - 0.05 && ch.origin.x <= t.x + width + 0.05) return true;
  }
  return false;
}

void check_no_text_under(Document& doc, const BurnedPage& p) {
  std::vector<PageChar> chars = page_chars(doc, p.page);
  // The burn's own texts may lie over a box, so they are taken out before the check.
  std::erase_if(chars, [&](const PageChar& ch) { return drawn_by_burn(ch, p.texts); });
  // The same call, with the same hair inside the boxes, as the redaction's own check.
  check_removed(chars, BoxSet(p.boxes, -0.01));
}

// The pixels of `boxes` (page points) as drawn, one pixel in from their edges, that lie
// outside `drawn_over` and are not black.
void check_black(const Document& doc, const BurnedPage& p) {
  PageRef page = PageRef::adopt(
      call([&](fz_context* c) { return fz_load_page(c, &doc.raw()->super, p.page); }));
  const fz_rect bounds = call([&](fz_context* c) { return fz_bound_page(c, page.get()); });
  std::vector<fz_irect> areas;
  fz_irect all = fz_empty_irect;
  for (const Rect& b : p.boxes) {
    fz_rect r = fz_intersect_rect(fz_make_rect(static_cast<float>(b.x0), static_cast<float>(b.y0),
                                               static_cast<float>(b.x1), static_cast<float>(b.y1)),
                                  bounds);
    if (fz_is_empty_rect(r)) continue;
    // Rounds inwards, then drops one more pixel on each side. A box from x = 10.2 to 20.3 spans
    // 20.4 to 40.6 in pixels and gives 22 to 39, the end excluded.
    const fz_irect px{static_cast<int>(std::ceil(r.x0 * kScale)) + 1,
                      static_cast<int>(std::ceil(r.y0 * kScale)) + 1,
                      static_cast<int>(std::floor(r.x1 * kScale)) - 1,
                      static_cast<int>(std::floor(r.y1 * kScale)) - 1};
    // Nothing is left of a very thin box: x from 10 to 11 gives 21 to 21.
    if (px.x1 <= px.x0 || px.y1 <= px.y0) continue;
    areas.push_back(px);
    // The first area replaces the empty start value, whose coordinates would otherwise enter the
    // min and max. The union lets one drawing of the page serve all the areas.
    all = areas.size() == 1 ? px
                            : fz_irect{std::min(all.x0, px.x0), std::min(all.y0, px.y0),
                                       std::max(all.x1, px.x1), std::max(all.y1, px.y1)};
  }
  if (areas.empty()) return;
  PixmapRef pix = PixmapRef::adopt(call([&](fz_context* c) {
    check_content_size(c, pdf_page_from_fz_page(c, page.get())->obj);
    return rasterize_page(c, page.get(), all, static_cast<float>(kScale), nullptr);
  }));
  auto covered = [&](int x, int y) {
    // The pixel's centre in page points: x = 43 gives 21.75.
    const double px = (x + 0.5) / kScale, py = (y + 0.5) / kScale;
    for (const Rect& d : p.drawn_over)
      if (px >= d.x0 && px <= d.x1 && py >= d.y0 && py <= d.y1) return true;
    return false;
  };
  const unsigned char* samples = pix->samples;
  const std::ptrdiff_t stride = pix->stride;
  long light = 0;
  for (const fz_irect& a : areas)
    for (int y = a.y0; y < a.y1; ++y)
      for (int x = a.x0; x < a.x1; ++x) {
        // The pixmap starts at the corner of `all`, not of the page, and has three bytes per pixel
        // because it is made without alpha.
        const unsigned char* s = samples + (y - all.y0) * stride + (x - all.x0) * 3;
        if (std::max({s[0], s[1], s[2]}) > kBlackest && !covered(x, y)) ++light;
      }
  if (light > 0)
    throw ProofError(on_page(p.page, "the written file does not show its censure boxes black (" +
                                         std::to_string(light) + " pixels are not)"));
}

}  // namespace

void prove_written(std::shared_ptr<const Bytes> original, std::shared_ptr<const Bytes> written,
                   const std::string& password, int pages, const std::vector<BurnedPage>& burned) {
  // Must precede the cast to size_t below, which would turn a negative count into a huge one.
  if (pages <= 0) throw ProofError("the document has no page");
  // Opened, read and dropped in a context of its own, before the burn's context sees a result.
  OwnContext own;
  // Declared after `own`, so it is destroyed before it.
  std::optional<Document> out;
  try {
    out.emplace(Document::open_bytes(std::move(written), password));
  } catch (const Error& e) {
    throw ProofError(std::string("the written file cannot be read back: ") + e.what());
  }
  if (out->was_repaired()) throw ProofError("the written file is damaged: it had to be repaired");
  const int written_pages = out->page_count();
  if (written_pages != pages)
    throw ProofError("the written file would have " + std::to_string(written_pages) + " of the " +
                     std::to_string(pages) + " pages of the document");
  std::vector<bool> is_burned(static_cast<size_t>(pages), false);
  for (const BurnedPage& p : burned) {
    if (p.page < 0 || p.page >= pages) continue;
    // Marked even when there are no boxes: a page that was only drawn on is expected to differ
    // from the original.
    is_burned[static_cast<size_t>(p.page)] = true;
    if (p.boxes.empty()) continue;
    try {
      check_no_text_under(*out, p);
      check_black(*out, p);
    } catch (const ProofError&) {
      // This message already names its page; the handler below would prefix it a second time.
      throw;
    } catch (const Error& e) {
      throw ProofError(on_page(p.page, std::string("in the written file, ") + e.what()));
    }
  }
  // Opened at the first page that needs it, so not at all when every page was burned.
  std::optional<Document> before;
  for (int page = 0; page < pages; ++page) {
    if (is_burned[static_cast<size_t>(page)]) continue;
    if (!before) before.emplace(Document::open_bytes(original, password));
    try {
      if (same_contents(*before, *out, page)) continue;
      // The box set is empty because no box took anything from this page.
      check_kept_in_place(page_content_chars(*before, page), page_content_chars(*out, page),
                          BoxSet({}, 0));
    } catch (const Error& e) {
      throw ProofError(on_page(page, std::string("a page without objects changed in the written "
                                                 "file: ") +
                                         e.what()));
    }
  }
}

}  // namespace pdf
