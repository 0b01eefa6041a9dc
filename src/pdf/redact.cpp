#include "pdf/redact.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/text_match.h"
#include "pdf/content_limit.h"
#include "pdf/content_work.h"
#include "pdf/handles.h"
#include "pdf/redact_annots.h"
#include "pdf/redact_check.h"
#include "pdf/redact_image.h"
#include "pdf/redact_links.h"
#include "pdf/redact_pattern.h"

namespace pdf {

namespace {

// Whether each glyph the text extraction saw goes, found by its origin and character: a glyph
// goes when a box takes its ink (box_takes_glyph). Never throws once built.
class GlyphVerdicts {
 public:
  GlyphVerdicts(const std::vector<PageChar>& chars, const BoxSet& boxes) {
    entries_.reserve(chars.size());
    for (const PageChar& ch : chars)
      entries_.push_back({ch.origin.x, ch.origin.y, ch.c, boxes.takes(ch) ? 1 : 0});
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.x < b.x; });
  }
  // 1 (goes) or 0 (stays) for the glyph of character `c` at `x`, `y` (page points); -1 when the
  // extraction did not see it (a glyph drawn invisibly, a character it reads otherwise).
  int find(double x, double y, int c) const noexcept {
    constexpr double near = 0.02;
    auto it = std::lower_bound(entries_.begin(), entries_.end(), x - near,
                               [](const Entry& e, double v) { return e.x < v; });
    for (; it != entries_.end() && it->x <= x + near; ++it)
      if (it->c == c && std::fabs(it->y - y) <= near) return it->remove;
    return -1;
  }

 private:
  struct Entry {
    double x, y;
    int c;
    int remove;
  };
  std::vector<Entry> entries_;
};

// Plain data shared with the filter callbacks, which MuPDF calls from C.
struct FilterState : PageBoxes {
  const BoxSet* glyph_boxes = nullptr;  // the same boxes, for the many glyphs
  const GlyphVerdicts* verdicts = nullptr;
};

// Called for every glyph with its box in glyph space; non-zero removes the glyph. A glyph goes
// when a box takes its ink as text extraction measured it before the filter (found by its
// origin and character). The box MuPDF gives here spans the font's ascender and
// descender and the glyph's advance: for a math font's tall brackets its centre can fall into
// the box of a word on the next line, so it decides only for glyphs the extraction did not see.
int text_filter(fz_context*, void* opaque, int* ucs, int ucslen, fz_matrix trm, fz_matrix ctm,
                fz_rect bbox, int, float, float) {
  const auto* st = static_cast<const FilterState*>(opaque);
  fz_matrix to_page = fz_concat(fz_concat(trm, ctm), st->page_ctm);
  fz_point origin = fz_transform_point_xy(0, 0, to_page);
  int verdict = st->verdicts->find(origin.x, origin.y, ucslen > 0 ? ucs[0] : 0);
  if (verdict < 0) {
    fz_rect r = fz_transform_rect(bbox, to_page);
    verdict = st->glyph_boxes->contains((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2) ? 1 : 0;
  }
  st->taken += verdict;
  return verdict;
}

// Called for every path segment, image and shading with its box in PDF user space: line art wholly
// under a box goes (letters drawn as paths, a logo), line art that only crosses a box stays (a
// table's frame), covered by the black.
int culler(fz_context*, void* opaque, fz_rect bbox, fz_cull_type type) {
  const auto* st = static_cast<const FilterState*>(opaque);
  switch (type) {
    case FZ_CULL_PATH_FILL:
    case FZ_CULL_PATH_STROKE:
    case FZ_CULL_PATH_FILL_STROKE:
    case FZ_CULL_CLIP_PATH_FILL:
    case FZ_CULL_CLIP_PATH_STROKE:
    case FZ_CULL_CLIP_PATH_FILL_STROKE: {
      fz_rect r = fz_transform_rect(bbox, st->page_ctm);
      for (size_t i = 0; i < st->count; ++i)
        if (st->boxes[i].contains(r.x0, r.y0) && st->boxes[i].contains(r.x1, r.y1)) {
          ++st->taken;
          return 1;
        }
      return 0;
    }
    default:
      return 0;
  }
}

fz_image* image_filter(fz_context* c, void* opaque, fz_matrix ctm, const char* name,
                       fz_image* image, fz_rect) {
  return redact_image(c, *static_cast<const FilterState*>(opaque), ctm, name, image);
}

bool is_separator(int c) {
  return c == ' ' || c == 0xA0 || (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x3000;
}

// Punctuation and symbols, by Unicode's classes (the matcher's), whatever the locale.
bool is_edge_punct(int c) {
  return c > 0x20 && c != 0xFFFD &&
         quorel::char_kind(static_cast<char32_t>(c)) == quorel::CharKind::other;
}

// Runs of the characters under the boxes, in content order: the phrases the boxes took. A run
// goes on over blanks (one space for each stretch of them) and into the next line, and ends at
// a character that stays; a box over one word alone gives that word.
std::vector<std::string> removed_words(const std::vector<PageChar>& before, const BoxSet& boxes) {
  std::vector<std::string> words;
  std::vector<int> run;
  auto close = [&] {
    size_t b = 0, e = run.size();
    while (b < e && (is_edge_punct(run[b]) || run[b] == ' ')) ++b;
    while (e > b && (is_edge_punct(run[e - 1]) || run[e - 1] == ' ')) --e;
    std::string w;
    char buf[FZ_UTFMAX];
    for (size_t i = b; i < e; ++i) w.append(buf, static_cast<size_t>(fz_runetochar(buf, run[i])));
    if (!w.empty() && std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    run.clear();
  };
  double line_y = 0;
  for (const PageChar& ch : before) {
    const bool under = boxes.takes(ch);
    const bool new_line = !run.empty() && std::fabs(ch.origin.y - line_y) > 1;
    if (is_separator(ch.c) || (new_line && under)) {
      if (!run.empty() && run.back() != ' ') run.push_back(' ');
      if (is_separator(ch.c)) continue;
    }
    if (!under) {
      close();
      continue;
    }
    run.push_back(ch.c);
    line_y = ch.origin.y;
  }
  close();
  return words;
}

// Where text the filter cannot reach lives on page `page`, for the message of a failed check:
// the tiling patterns of its resources (their cells are not filtered), with their object
// numbers, so that the user can act. Empty when there is none.
std::string text_holders(pdf_document* d, int page) {
  fz_context* c = ctx();
  char found[512] = "";
  fz_try(c) {
    pdf_obj* res =
        pdf_dict_get_inheritable(c, pdf_lookup_page_obj(c, d, page), PDF_NAME(Resources));
    pdf_obj* patterns = pdf_dict_get(c, res, PDF_NAME(Pattern));
    for (int i = 0, n = pdf_dict_len(c, patterns); i < n; ++i) {
      pdf_obj* pat = pdf_dict_get_val(c, patterns, i);
      if (pdf_dict_get_int(c, pat, PDF_NAME(PatternType)) != 1) continue;
      size_t used = strlen(found);
      fz_snprintf(found + used, sizeof found - used, "%s/%s (object %d)", used ? ", " : "",
                  pdf_to_name(c, pdf_dict_get_key(c, patterns, i)), pdf_to_num(c, pat));
    }
  }
  fz_catch(c) {
    return "";  // the message stays as it is
  }
  if (!found[0]) return "";
  return std::string("; text drawn inside a tiling pattern cannot be removed: ") + found;
}

// Each box grown to the ink boxes of the characters it takes, so that the black drawn over it
// covers whatever went.
void grow_to_ink(std::vector<Rect>& boxes, const std::vector<PageChar>& chars) {
  const std::vector<Rect> taking = boxes;
  for (const PageChar& ch : chars) {
    if (is_separator(ch.c) || ch.box.empty()) continue;
    for (size_t i = 0; i < taking.size(); ++i) {
      if (taking[i].empty() || !box_takes_glyph(taking[i], ch)) continue;
      Rect& b = boxes[i];
      b = {std::min(b.x0, ch.box.x0), std::min(b.y0, ch.box.y0), std::max(b.x1, ch.box.x1),
           std::max(b.y1, ch.box.y1)};
    }
  }
}

// Sets the page's `key` to `value` again, or removes it when the page had none.
void put_back(fz_context* c, pdf_obj* page, pdf_obj* key, pdf_obj* value) {
  if (value)
    pdf_dict_put(c, page, key, value);
  else
    pdf_dict_del(c, page, key);
}

// A line direction neither across nor down the page (by more than about a tenth of a degree).
bool turned(fz_point dir) {
  constexpr float tilt = 0.002f;
  return std::fabs(dir.x) > tilt && std::fabs(dir.y) > tilt;
}

}  // namespace

namespace {

// The characters the page shows, read from its content and, with `annotations`, from its
// annotations' appearances too. C++ outside, MuPDF calls inside `call`.
std::vector<PageChar> stext_chars(fz_page* page, bool annotations) {
  StextRef text = StextRef::adopt(call([&](fz_context* c) {
    fz_stext_page* t = fz_new_stext_page(c, fz_bound_page(c, page));
    // Boxes of the glyphs' own ink, not of the font's ascender and descender.
    fz_stext_options opts = {};
    opts.flags = FZ_STEXT_ACCURATE_BBOXES | FZ_STEXT_IGNORE_ACTUALTEXT;
    fz_device* dev = nullptr;
    fz_var(dev);
    fz_try(c) {
      dev = fz_new_stext_device(c, t, &opts);
      if (annotations)
        fz_run_page(c, page, dev, fz_identity, nullptr);
      else
        fz_run_page_contents(c, page, dev, fz_identity, nullptr);
      fz_close_device(c, dev);
    }
    fz_always(c) {
      fz_drop_device(c, dev);
    }
    fz_catch(c) {
      fz_drop_stext_page(c, t);
      fz_rethrow(c);
    }
    return t;
  }));
  std::vector<PageChar> chars;
  for (fz_stext_block* b = text->first_block; b; b = b->next) {
    if (b->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* l = b->u.t.first_line; l; l = l->next)
      for (fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
        fz_rect r = fz_rect_from_quad(ch->quad);
        chars.push_back({ch->c,
                         {r.x0, r.y0, r.x1, r.y1},
                         {ch->origin.x, ch->origin.y},
                         turned(l->dir),
                         l->dir.x > 0.999f});
      }
  }
  return chars;
}

}  // namespace

std::vector<PageChar> page_chars(Document& doc, int page) {
  pdf_document* d = doc.raw();
  // Before anything reads the page: the redaction filter below must never meet a form that
  // draws itself, nor a page whose forms multiply its work past the bounds.
  check_page_work(d, page);
  const MemoryCeiling ceiling(kMaxPageMemory);
  PageRef p = PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &d->super, page); }));
  call([&](fz_context* c) { check_content_size(c, pdf_page_from_fz_page(c, p.get())->obj); });
  // fz_new_stext_page_from_page reads the page's content only; annotations show text too.
  return stext_chars(p.get(), true);
}

std::vector<PageChar> page_content_chars(const Document& doc, int page) {
  PageRef p =
      PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &doc.raw()->super, page); }));
  return stext_chars(p.get(), false);
}

std::vector<std::string> redact_page(Document& doc, int page, const std::vector<Rect>& boxes,
                                     std::vector<Rect>* black) {
  std::vector<Rect> areas;
  for (const Rect& b : boxes)
    if (!b.normalized().empty()) areas.push_back(b.normalized());
  if (black) {
    black->clear();
    for (const Rect& b : boxes) black->push_back(b.normalized());
  }
  if (areas.empty()) return {};

  pdf_document* d = doc.raw();
  const PageTreeUnchanged only_this_page(d);
  const MemoryCeiling ceiling(kMaxPageMemory);
  const BoxSet exact(areas, 0);
  FilterState st;
  st.boxes = areas.data();
  st.count = areas.size();
  st.glyph_boxes = &exact;
  FilterState* stp = &st;

  // Annotations first, so that the page read before filtering differs from the page read after
  // only by what the content filter did.
  call("redaction failed", [&](fz_context* c) {
    pdf_obj* page_obj = pdf_lookup_page_obj(c, d, page);
    fz_rect mediabox;
    pdf_page_obj_transform(c, page_obj, &mediabox, &stp->page_ctm);
    remove_annotations_under(c, page_obj, stp->boxes, stp->count, stp->page_ctm, 1);
  });
  std::vector<PageChar> before = page_chars(doc, page);
  const GlyphVerdicts verdicts(before, exact);
  st.verdicts = &verdicts;

  call("redaction failed", [&](fz_context* c) {
    pdf_page* p = pdf_load_page(c, d, page);
    // The page's own entries, put back when the filter took nothing away: its rewrite of the
    // content, though equivalent, composes the same transformations in another order, and
    // readers that compute in doubles and antialias then move an edge lying on a sample by a pixel.
    pdf_obj* old_contents = nullptr;
    pdf_obj* old_resources = nullptr;
    fz_var(old_contents);
    fz_var(old_resources);
    fz_try(c) {
      old_contents = pdf_keep_obj(c, pdf_dict_get(c, p->obj, PDF_NAME(Contents)));
      old_resources = pdf_keep_obj(c, pdf_dict_get(c, p->obj, PDF_NAME(Resources)));
      pdf_sanitize_filter_options sopts;
      memset(&sopts, 0, sizeof sopts);
      sopts.opaque = stp;
      sopts.text_filter = text_filter;
      sopts.image_filter = image_filter;
      sopts.culler = culler;
      pdf_filter_factory filters[2] = {{pdf_new_sanitize_filter, &sopts}, {nullptr, nullptr}};
      pdf_filter_options opts;
      memset(&opts, 0, sizeof opts);
      // Forms are filtered where they are drawn (instance_forms), in page coordinates. Soft mask
      // groups, tiling patterns and Type 3 glyphs are not: recursing would filter the shared
      // objects in place, in their own coordinates, with the page's boxes.
      opts.recurse = 0;
      opts.instance_forms = 1;  // a form placed elsewhere, or on another page, keeps its content
      opts.filters = filters;
      pdf_filter_page_contents(c, d, p, &opts);
      if (stp->taken == 0) {
        put_back(c, p->obj, PDF_NAME(Contents), old_contents);
        put_back(c, p->obj, PDF_NAME(Resources), old_resources);
      }
      // Patterns apart, each in its own space (redact_pattern.h).
      redact_tiling_patterns(c, d, p, stp->boxes, stp->count, stp->page_ctm);
    }
    fz_always(c) {
      pdf_drop_obj(c, old_contents);
      pdf_drop_obj(c, old_resources);
      fz_drop_page(c, &p->super);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  });

  std::vector<PageChar> after = page_chars(doc, page);
  // A hair inside the boxes, so that rounding cannot make a removed glyph's neighbour count.
  try {
    check_removed(after, BoxSet(areas, -0.01));
  } catch (const Error& e) {
    throw Error(e.what() + text_holders(d, page));
  }
  // Around them, for the small difference between the glyph boxes the filter sees and the ones
  // text extraction gives.
  check_kept_in_place(before, after, BoxSet(areas, 0.5));
  if (black) grow_to_ink(*black, before);
  std::vector<std::string> words = removed_words(before, exact);
  trim_links(doc, page, areas, words);
  return words;
}

}  // namespace pdf
