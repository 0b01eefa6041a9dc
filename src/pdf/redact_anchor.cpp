#include "pdf/redact_anchor.h"

#include <cstring>

namespace pdf {

namespace {

struct Level {          // the text state, saved by q and restored by Q
  pdf_text_state text;  // `font` holds a reference of its own
};

// Where the text of one content stream stands, as the interpreter computes it: the line matrix
// and the way from the line's start to the current point, in text space.
struct Stream {
  Level* levels;  // fz_malloc'd; levels[depth] is the current state
  int depth;
  int capacity;
  fz_matrix tlm;
  float dx, dy;
  int rescaled;        // size or scaling changed since text was last shown
  int uncertain;       // dx/dy cannot be followed (a font without an encoding)
  pdf_obj* resources;  // the resources the content is drawn with (borrowed)
};

// MuPDF's own operators of the buffer processor, which the callbacks extend.
struct Ops {
  void (*q)(fz_context*, pdf_processor*);
  void (*Q)(fz_context*, pdf_processor*);
  void (*BT)(fz_context*, pdf_processor*);
  void (*Tc)(fz_context*, pdf_processor*, float);
  void (*Tw)(fz_context*, pdf_processor*, float);
  void (*Tz)(fz_context*, pdf_processor*, float);
  void (*TL)(fz_context*, pdf_processor*, float);
  void (*Tf)(fz_context*, pdf_processor*, const char*, pdf_font_desc*, float);
  void (*Td)(fz_context*, pdf_processor*, float, float);
  void (*TD)(fz_context*, pdf_processor*, float, float);
  void (*Tm)(fz_context*, pdf_processor*, float, float, float, float, float, float);
  void (*Tstar)(fz_context*, pdf_processor*);
  void (*TJ)(fz_context*, pdf_processor*, pdf_obj*);
  void (*Tj)(fz_context*, pdf_processor*, char*, size_t);
  void (*squote)(fz_context*, pdf_processor*, char*, size_t);
  void (*dquote)(fz_context*, pdf_processor*, float, float, char*, size_t);
  void (*Do_form)(fz_context*, pdf_processor*, const char*, pdf_obj*);
};

// The pass running now, for the callbacks (MuPDF gives them only the processor). Plain data:
// the callbacks are called from C and may be left by a MuPDF error.
struct Pass {
  pdf_document* doc;
  Anchoring* anchoring;
  Stream* stream;
  Ops op;
};
Pass* current = nullptr;

Level* top() {
  return &current->stream->levels[current->stream->depth];
}

void new_line(fz_matrix tlm) {
  Stream* s = current->stream;
  s->tlm = tlm;
  s->dx = s->dy = 0;
  s->uncertain = 0;
}

// A move along the line by a TJ number or by word spacing (`tadj` in text space units before
// horizontal scaling), as the interpreter makes it.
void move_along(float tadj) {
  const pdf_text_state& t = top()->text;
  if (t.font && t.font->wmode)
    current->stream->dy += tadj;
  else
    current->stream->dx += tadj * t.scale;
}

// The way the interpreter advances over `str`: a glyph's width plus character spacing, and word
// spacing after a single-byte code 32.
void advance(fz_context* c, unsigned char* str, size_t len) {
  const pdf_text_state& t = top()->text;
  pdf_font_desc* f = t.font;
  if (!f) return;  // no font: the interpreter shows nothing and does not move
  if (!f->encoding) {
    current->stream->uncertain = 1;
    return;
  }
  unsigned char* end = str + len;
  while (str < end) {
    unsigned int cpt = 0;
    int n = pdf_decode_cmap(f->encoding, str, end, &cpt);
    str += n;
    int cid = pdf_lookup_cmap(f->encoding, cpt);
    if (cid >= 0) {
      if (f->wmode)
        current->stream->dy += pdf_lookup_vmtx(c, f, cid).w * 0.001f * t.size + t.char_space;
      else
        current->stream->dx +=
            (pdf_lookup_hmtx(c, f, cid).w * 0.001f * t.size + t.char_space) * t.scale;
    }
    if (cpt == 32 && n == 1) {
      move_along(t.word_space);
    }
  }
}

// Before text is shown: after a change of size or scaling, the filter would scale a deferred
// move by the new values, so the position is given again in the new ones.
void restate_position(fz_context* c, pdf_processor* proc) {
  Stream* s = current->stream;
  const pdf_text_state& t = top()->text;
  if (!s->rescaled || (s->dx == 0 && s->dy == 0) || s->uncertain || !t.font) return;
  float number;
  fz_var(number);
  if (t.font->wmode) {
    if (s->dx != 0 || t.size == 0) return;
    number = -s->dy * 1000 / t.size;
  } else {
    if (s->dy != 0 || t.size * t.scale == 0) return;
    number = -s->dx * 1000 / (t.size * t.scale);
  }
  current->op.Tm(c, proc, s->tlm.a, s->tlm.b, s->tlm.c, s->tlm.d, s->tlm.e, s->tlm.f);
  pdf_obj* array = pdf_new_array(c, current->doc, 1);
  fz_try(c) {
    pdf_array_push_real(c, array, number);
    current->op.TJ(c, proc, array);
  }
  fz_always(c) {
    pdf_drop_obj(c, array);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void set_size_and_scale(float size, float scale) {
  pdf_text_state& t = top()->text;
  if (size != t.size || scale != t.scale) current->stream->rescaled = 1;
  t.size = size;
  t.scale = scale;
}

// ---- the callbacks: MuPDF's operator first, then what it does to the position ----

void cb_q(fz_context* c, pdf_processor* proc) {
  current->op.q(c, proc);
  Stream* s = current->stream;
  if (s->depth + 1 == s->capacity) {
    s->levels = fz_realloc_array(c, s->levels, s->capacity * 2, Level);
    s->capacity *= 2;
  }
  s->levels[s->depth + 1] = s->levels[s->depth];
  pdf_keep_font(c, s->levels[s->depth + 1].text.font);
  s->depth++;
}

void cb_Q(fz_context* c, pdf_processor* proc) {
  current->op.Q(c, proc);
  Stream* s = current->stream;
  if (s->depth == 0) return;
  pdf_drop_font(c, s->levels[s->depth].text.font);
  s->depth--;
  const pdf_text_state& now = s->levels[s->depth].text;
  const pdf_text_state& was = s->levels[s->depth + 1].text;
  if (now.size != was.size || now.scale != was.scale) s->rescaled = 1;
}

void cb_BT(fz_context* c, pdf_processor* proc) {
  current->op.BT(c, proc);
  // Discards whatever the filter still holds from the previous text object.
  current->op.Tm(c, proc, 1, 0, 0, 1, 0, 0);
  new_line(fz_identity);
}

void cb_Tc(fz_context* c, pdf_processor* proc, float v) {
  current->op.Tc(c, proc, v);
  top()->text.char_space = v;
}

void cb_Tw(fz_context* c, pdf_processor* proc, float v) {
  current->op.Tw(c, proc, v);
  top()->text.word_space = v;
}

void cb_Tz(fz_context* c, pdf_processor* proc, float v) {
  current->op.Tz(c, proc, v);
  set_size_and_scale(top()->text.size, v / 100);
}

void cb_TL(fz_context* c, pdf_processor* proc, float v) {
  current->op.TL(c, proc, v);
  top()->text.leading = v;
}

void cb_Tf(fz_context* c, pdf_processor* proc, const char* name, pdf_font_desc* font, float size) {
  current->op.Tf(c, proc, name, font, size);
  pdf_text_state& t = top()->text;
  pdf_drop_font(c, t.font);
  t.font = pdf_keep_font(c, font);
  set_size_and_scale(size, t.scale);
}

void cb_Td(fz_context* c, pdf_processor* proc, float tx, float ty) {
  current->op.Td(c, proc, tx, ty);
  new_line(fz_pre_translate(current->stream->tlm, tx, ty));
}

void cb_TD(fz_context* c, pdf_processor* proc, float tx, float ty) {
  current->op.TD(c, proc, tx, ty);
  top()->text.leading = -ty;
  new_line(fz_pre_translate(current->stream->tlm, tx, ty));
}

void cb_Tm(fz_context* c, pdf_processor* proc, float a, float b, float cc, float d, float e,
           float f) {
  current->op.Tm(c, proc, a, b, cc, d, e, f);
  new_line(fz_make_matrix(a, b, cc, d, e, f));
}

void cb_Tstar(fz_context* c, pdf_processor* proc) {
  current->op.Tstar(c, proc);
  new_line(fz_pre_translate(current->stream->tlm, 0, -top()->text.leading));
}

void cb_Tj(fz_context* c, pdf_processor* proc, char* str, size_t len) {
  restate_position(c, proc);
  current->op.Tj(c, proc, str, len);
  advance(c, reinterpret_cast<unsigned char*>(str), len);
  current->stream->rescaled = 0;
}

void cb_TJ(fz_context* c, pdf_processor* proc, pdf_obj* array) {
  restate_position(c, proc);
  current->op.TJ(c, proc, array);
  int n = pdf_array_len(c, array);
  for (int i = 0; i < n; ++i) {
    pdf_obj* item = pdf_array_get(c, array, i);
    if (pdf_is_string(c, item)) {
      advance(c, reinterpret_cast<unsigned char*>(const_cast<char*>(pdf_to_str_buf(c, item))),
              pdf_to_str_len(c, item));
    } else if (pdf_is_number(c, item) && top()->text.font) {
      move_along(-pdf_to_real(c, item) * top()->text.size * 0.001f);
    }
  }
  current->stream->rescaled = 0;
}

void cb_squote(fz_context* c, pdf_processor* proc, char* str, size_t len) {
  current->op.squote(c, proc, str, len);  // starts a new line: nothing to restate
  new_line(fz_pre_translate(current->stream->tlm, 0, -top()->text.leading));
  advance(c, reinterpret_cast<unsigned char*>(str), len);
  current->stream->rescaled = 0;
}

void cb_dquote(fz_context* c, pdf_processor* proc, float aw, float ac, char* str, size_t len) {
  current->op.dquote(c, proc, aw, ac, str, len);
  top()->text.word_space = aw;
  top()->text.char_space = ac;
  new_line(fz_pre_translate(current->stream->tlm, 0, -top()->text.leading));
  advance(c, reinterpret_cast<unsigned char*>(str), len);
  current->stream->rescaled = 0;
}

fz_buffer* rewrite(fz_context* c, pdf_obj* contents, pdf_obj* resources, const Level& start);

bool recorded(const Anchoring* a, int num) {
  for (int i = 0; i < a->count; ++i)
    if (a->forms[i].num == num) return true;
  return false;
}

// Keeps what restoring the form needs. Recorded before the form changes, so that a failure
// part-way still restores it.
void record(fz_context* c, Anchoring* a, pdf_obj* form, int num) {
  if (a->count == a->capacity) {
    int capacity = a->capacity ? a->capacity * 2 : 8;
    a->forms = fz_realloc_array(c, a->forms, capacity, AnchoredForm);
    a->capacity = capacity;
  }
  AnchoredForm* f = &a->forms[a->count];
  f->num = num;
  f->raw = pdf_load_raw_stream(c, form);
  f->filter = pdf_keep_obj(c, pdf_dict_get(c, form, PDF_NAME(Filter)));
  f->parms = pdf_keep_obj(c, pdf_dict_get(c, form, PDF_NAME(DecodeParms)));
  a->count++;
}

// A form is rewritten the first time it is drawn (a form drawn again, or drawing itself, is
// already done or in progress), starting from the text state it inherits there. Drawn again on
// the page with other spacing or scaling, its restated positions would be off: the check after
// filtering then fails the page.
void cb_Do_form(fz_context* c, pdf_processor* proc, const char* name, pdf_obj* form) {
  current->op.Do_form(c, proc, name, form);
  int num = pdf_to_num(c, form);
  if (num <= 0 || !pdf_is_stream(c, form) || recorded(current->anchoring, num)) return;
  record(c, current->anchoring, form, num);
  pdf_obj* resources = pdf_dict_get(c, form, PDF_NAME(Resources));
  if (!resources) resources = current->stream->resources;
  Level start = *top();
  fz_buffer* buf = rewrite(c, form, resources, start);
  fz_try(c) {
    pdf_update_stream(c, current->doc, form, buf, 0);
  }
  fz_always(c) {
    fz_drop_buffer(c, buf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

template <typename F>
void extend(F& slot, F& original, F callback) {
  original = slot;
  if (slot) slot = callback;
}

// The content of `contents` (a stream or an array of streams) as MuPDF writes it back, with the
// text positions made safe for the filter.
fz_buffer* rewrite(fz_context* c, pdf_obj* contents, pdf_obj* resources, const Level& start) {
  Stream stream;
  memset(&stream, 0, sizeof stream);
  fz_var(stream);
  stream.tlm = fz_identity;
  stream.resources = resources;
  Stream* outer = current->stream;
  fz_buffer* buf = nullptr;
  pdf_processor* proc = nullptr;
  fz_var(buf);
  fz_var(proc);
  fz_try(c) {
    current->stream = &stream;
    stream.levels = fz_malloc_array(c, 8, Level);
    stream.capacity = 8;
    stream.levels[0] = start;
    pdf_keep_font(c, start.text.font);
    buf = fz_new_buffer(c, 1024);
    proc = pdf_new_buffer_processor(c, buf, 0, 0);
    Ops& op = current->op;
    if (!proc->op_BT || !proc->op_Tm || !proc->op_TJ) fz_throw(c, FZ_ERROR_GENERIC, "no text ops");
    extend(proc->op_q, op.q, cb_q);
    extend(proc->op_Q, op.Q, cb_Q);
    extend(proc->op_BT, op.BT, cb_BT);
    extend(proc->op_Tc, op.Tc, cb_Tc);
    extend(proc->op_Tw, op.Tw, cb_Tw);
    extend(proc->op_Tz, op.Tz, cb_Tz);
    extend(proc->op_TL, op.TL, cb_TL);
    extend(proc->op_Tf, op.Tf, cb_Tf);
    extend(proc->op_Td, op.Td, cb_Td);
    extend(proc->op_TD, op.TD, cb_TD);
    extend(proc->op_Tm, op.Tm, cb_Tm);
    extend(proc->op_Tstar, op.Tstar, cb_Tstar);
    extend(proc->op_TJ, op.TJ, cb_TJ);
    extend(proc->op_Tj, op.Tj, cb_Tj);
    extend(proc->op_squote, op.squote, cb_squote);
    extend(proc->op_dquote, op.dquote, cb_dquote);
    extend(proc->op_Do_form, op.Do_form, cb_Do_form);
    pdf_process_contents(c, proc, current->doc, resources, contents, nullptr, nullptr);
    pdf_close_processor(c, proc);
  }
  fz_always(c) {
    pdf_drop_processor(c, proc);
    if (stream.levels)
      for (int i = 0; i <= stream.depth; ++i) pdf_drop_font(c, stream.levels[i].text.font);
    fz_free(c, stream.levels);
    current->stream = outer;
  }
  fz_catch(c) {
    fz_drop_buffer(c, buf);
    fz_rethrow(c);
  }
  return buf;
}

}  // namespace

void anchor_text_objects(fz_context* c, pdf_document* doc, pdf_obj* page_obj, Anchoring* a) {
  pdf_obj* contents = pdf_dict_get(c, page_obj, PDF_NAME(Contents));
  if (!contents) return;
  pdf_obj* resources = pdf_dict_get_inheritable(c, page_obj, PDF_NAME(Resources));
  Pass pass;
  memset(&pass, 0, sizeof pass);
  pass.doc = doc;
  pass.anchoring = a;
  Level start;  // a page starts from the default text state
  memset(&start, 0, sizeof start);
  start.text.scale = 1;
  start.text.size = -1;
  Pass* outer = current;
  current = &pass;
  fz_buffer* buf = nullptr;
  fz_var(buf);
  fz_try(c) {
    buf = rewrite(c, contents, resources, start);
    // A new stream: the old one may be shared with other pages.
    pdf_dict_put_drop(c, page_obj, PDF_NAME(Contents), pdf_add_stream(c, doc, buf, nullptr, 0));
  }
  fz_always(c) {
    fz_drop_buffer(c, buf);
    current = outer;
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void restore_anchored_forms(fz_context* c, pdf_document* doc, Anchoring* a) {
  for (int i = 0; i < a->count; ++i) {
    AnchoredForm* f = &a->forms[i];
    pdf_obj* ref = nullptr;
    fz_var(ref);
    fz_try(c) {
      ref = pdf_new_indirect(c, doc, f->num, 0);
      pdf_update_stream(c, doc, ref, f->raw, 1);
      if (f->filter)
        pdf_dict_put(c, ref, PDF_NAME(Filter), f->filter);
      else
        pdf_dict_del(c, ref, PDF_NAME(Filter));
      if (f->parms)
        pdf_dict_put(c, ref, PDF_NAME(DecodeParms), f->parms);
      else
        pdf_dict_del(c, ref, PDF_NAME(DecodeParms));
    }
    fz_always(c) {
      pdf_drop_obj(c, ref);
    }
    fz_catch(c) {
      // Only an allocation can fail here; the form then keeps its rewritten content, which
      // draws the same.
    }
    fz_drop_buffer(c, f->raw);
    pdf_drop_obj(c, f->filter);
    pdf_drop_obj(c, f->parms);
  }
  fz_free(c, a->forms);
  *a = Anchoring{};
}

}  // namespace pdf
