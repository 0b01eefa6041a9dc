#include "pdf/glyph_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/content_filter.h"

namespace pdf {

namespace {

void part_words(GlyphPass* g) {
  g->text.push_back(U' ');
  g->owner.push_back(-1);
}

int glyph_filter(fz_context*, void* opaque, int* ucs, int ucslen, fz_matrix trm, fz_matrix ctm,
                 fz_rect bbox, int, float, float) {
  auto* g = static_cast<GlyphPass*>(opaque);
  const int index = g->glyphs++;
  if (g->removing) return index < static_cast<int>(g->drop.size()) && g->drop[index];
  if (g->hidden_only && g->hidden == 0) {
    // A glyph the page shows is not read: it parts the hidden text around it.
    part_words(g);
    g->joined.push_back(U' ');
    g->joined_owner.push_back(-1);
    return 0;
  }
  const fz_matrix m = fz_concat(trm, ctm);
  const fz_point origin = fz_transform_point_xy(0, 0, m);
  // A gap of more than a sixth of the size, or a new line, parts two words written without a
  // space glyph between them (a kerned TJ array's pieces stay one word). The advance known here
  // is the font program's, not the widths the PDF gives, so the text is also read without such
  // parts, and a word found either way goes.
  const float size = fz_matrix_expansion(m);
  if (index > 0 &&
      (std::fabs(origin.x - g->end.x) > size / 6 || std::fabs(origin.y - g->end.y) > size / 6))
    part_words(g);
  g->end = fz_transform_point_xy(bbox.x1, 0, m);
  if (ucslen <= 0 || ucs[0] == 0xFFFD) ++g->unreadable;
  for (int i = 0; i < std::max(ucslen, 1); ++i) {
    const char32_t ch = ucslen > 0 ? static_cast<char32_t>(ucs[i]) : U'\uFFFD';
    g->text.push_back(ch);
    g->owner.push_back(index);
    g->joined.push_back(ch);
    g->joined_owner.push_back(index);
  }
  return 0;
}

// A processor in front of the sanitize filter that follows which optional content is hidden
// (as the viewer shows it) and passes every operator on. The interpreter's own tracking is not
// used: with a usage set it would leave hidden forms out of the filtered content.
struct LayerTracker {
  pdf_processor super;
  pdf_document* doc;
  GlyphPass* g;
};

void open_hiding(GlyphPass* g, bool hides) {
  g->hiding.push_back(hides ? 1 : 0);
  if (hides) ++g->hidden;
}

void close_hiding(GlyphPass* g) {
  if (g->hiding.empty()) return;
  if (g->hiding.back()) --g->hidden;
  g->hiding.pop_back();
}

void track_BDC(fz_context* c, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj* cooked) {
  auto* t = reinterpret_cast<LayerTracker*>(proc);
  open_hiding(t->g, !strcmp(tag, "OC") && pdf_is_ocg_hidden(c, t->doc, nullptr, "View", cooked));
  if (proc->chain->op_BDC) proc->chain->op_BDC(c, proc->chain, tag, raw, cooked);
}

void track_BMC(fz_context* c, pdf_processor* proc, const char* tag) {
  open_hiding(reinterpret_cast<LayerTracker*>(proc)->g, false);
  if (proc->chain->op_BMC) proc->chain->op_BMC(c, proc->chain, tag);
}

void track_EMC(fz_context* c, pdf_processor* proc) {
  close_hiding(reinterpret_cast<LayerTracker*>(proc)->g);
  if (proc->chain->op_EMC) proc->chain->op_EMC(c, proc->chain);
}

void track_Do_form(fz_context* c, pdf_processor* proc, const char* name, pdf_obj* xobj) {
  auto* t = reinterpret_cast<LayerTracker*>(proc);
  open_hiding(t->g,
              pdf_is_ocg_hidden(c, t->doc, nullptr, "View", pdf_dict_get(c, xobj, PDF_NAME(OC))));
  fz_try(c) {
    if (proc->chain->op_Do_form) proc->chain->op_Do_form(c, proc->chain, name, xobj);
  }
  fz_always(c) {
    close_hiding(t->g);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

pdf_processor* new_layer_tracker(fz_context* c, pdf_document* doc, pdf_processor* chain, int,
                                 fz_matrix, pdf_filter_options*, void* pass) {
  auto* t = static_cast<LayerTracker*>(pdf_new_processor(c, sizeof(LayerTracker)));
  t->super.chain = chain;
  // Whoever made the chain drops each of its processors (the default would drop the next one
  // too).
  t->super.drop_processor = nullptr;
  t->super.requirements = chain->requirements;
  t->super.op_BDC = track_BDC;
  t->super.op_BMC = track_BMC;
  t->super.op_EMC = track_EMC;
  t->super.op_Do_form = track_Do_form;
  t->doc = doc;
  t->g = static_cast<GlyphPass*>(pass);
  return &t->super;
}

// The filter chain for `g`: the layer tracker for a page's content, then the sanitize filter
// deciding on each glyph. Forms are instanced, so that a form drawn elsewhere too (on another
// page, in another appearance) keeps its content.
struct GlyphFilters {
  explicit GlyphFilters(GlyphPass* g) {
    memset(&sopts, 0, sizeof sopts);
    sopts.opaque = g;
    sopts.text_filter = glyph_filter;
    int n = 0;
    if (g->hidden_only) chain[n++] = {new_layer_tracker, g};
    chain[n++] = {pdf_new_sanitize_filter, &sopts};
    chain[n] = {nullptr, nullptr};
    memset(&opts, 0, sizeof opts);
    opts.instance_forms = 1;
    opts.filters = chain;
  }
  GlyphFilters(const GlyphFilters&) = delete;
  GlyphFilters& operator=(const GlyphFilters&) = delete;
  pdf_sanitize_filter_options sopts;
  pdf_filter_factory chain[3];
  pdf_filter_options opts;
};

}  // namespace

// Runs `xobj`'s content through the filters with `g` deciding on each glyph; the filtered
// content, with the resources it uses, replaces the stream's when `update`.
void filter_glyphs(fz_context* c, pdf_document* doc, pdf_obj* xobj, GlyphPass* g, int update) {
  GlyphFilters f(g);
  f.opts.no_update = !update;
  pdf_obj* new_res = nullptr;
  fz_buffer* buf = filter_stream_content(c, doc, xobj, &f.opts, &f.sopts, &new_res);
  fz_try(c) {
    if (update) {
      pdf_update_stream(c, doc, xobj, buf, 0);
      // The forms it draws are its own copies now, under new names.
      pdf_dict_put(c, xobj, PDF_NAME(Resources), new_res);
    }
  }
  fz_always(c) {
    pdf_drop_obj(c, new_res);
    fz_drop_buffer(c, buf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

// Whether content drawn with resources `res` can hide anything: optional content is marked by
// names of /Properties or set on a form. Looked for down the forms, so that pages without it are
// not read at all.
int may_hide(fz_context* c, pdf_obj* res, int depth) {
  if (depth > 20 || !pdf_is_dict(c, res)) return 0;
  if (pdf_dict_len(c, pdf_dict_get(c, res, PDF_NAME(Properties))) > 0) return 1;
  pdf_obj* xobjects = pdf_dict_get(c, res, PDF_NAME(XObject));
  for (int i = 0, n = pdf_dict_len(c, xobjects); i < n; ++i) {
    pdf_obj* x = pdf_dict_get_val(c, xobjects, i);
    if (!pdf_name_eq(c, pdf_dict_get(c, x, PDF_NAME(Subtype)), PDF_NAME(Form))) continue;
    if (pdf_dict_get(c, x, PDF_NAME(OC))) return 1;
    pdf_obj* inner = pdf_dict_get(c, x, PDF_NAME(Resources));
    if (inner != res && may_hide(c, inner, depth + 1)) return 1;
  }
  return 0;
}

// Runs the content of page `page` through the filters with `g` deciding on each glyph of its
// hidden layers; the filtered content replaces the page's when `update`.
void filter_page_glyphs(fz_context* c, pdf_document* doc, int page, GlyphPass* g, int update) {
  GlyphFilters f(g);
  f.opts.no_update = !update;
  pdf_page* p = pdf_load_page(c, doc, page);
  fz_try(c) {
    pdf_filter_page_contents(c, doc, p, &f.opts);
  }
  fz_always(c) {
    fz_drop_page(c, &p->super);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

}  // namespace pdf
