# Checks the MuPDF tarball's checksum and extracts it into DEST (cmake -P, at build time).
file(SHA256 ${TARBALL} actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${TARBALL}: checksum ${actual}, expected ${SHA256}")
endif()
file(GLOB old LIST_DIRECTORIES true ${DEST}/mupdf-*)
if(old)
  file(REMOVE_RECURSE ${old})
endif()
file(MAKE_DIRECTORY ${DEST})
file(ARCHIVE_EXTRACT INPUT ${TARBALL} DESTINATION ${DEST})

# Fixes to the extracted sources, each a literal replacement that must match once (a new
# tarball whose text differs stops the build here instead of silently losing the fix).
function(mupdf_fix file old new why)
  file(GLOB root LIST_DIRECTORIES true ${DEST}/mupdf-*)
  set(path ${root}/${file})
  file(READ ${path} text)
  string(FIND "${text}" "${old}" at)
  string(FIND "${text}" "${old}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "MuPDF fix (${why}) no longer applies to ${file}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

# The cached colour converter, which shadings use for every mesh vertex (257 × 257 of them for
# a function shading), put every colour into a hash table even when the conversion is a copy
# or a formula: the look-ups, insertions and frees then took most of the shading's time.
# Only a conversion through an ICC link or a base colour space (tint transforms) is cached.
mupdf_fix(source/fitz/colorspace.c
  "void fz_init_cached_color_converter("
  "static int cached_conversion_is_costly(const fz_color_converter *cc)
{
#if FZ_ENABLE_ICC
\tif (cc->link)
\t\treturn 1;
#endif
\treturn cc->ss_via != NULL;
}

void fz_init_cached_color_converter("
  "cache only costly colour conversions (test)")
mupdf_fix(source/fitz/colorspace.c
  "\t\tfz_find_color_converter(ctx, &cached->base, ss, ds, dseps, is, params);\n\t\tif (n * sizeof(float) <= FZ_HASH_TABLE_KEY_LENGTH)"
  "\t\tfz_find_color_converter(ctx, &cached->base, ss, ds, dseps, is, params);\n\t\tif (!cached_conversion_is_costly(&cached->base))\n\t\t\t; /* converted directly: cheaper than a look-up */\n\t\telse if (n * sizeof(float) <= FZ_HASH_TABLE_KEY_LENGTH)"
  "cache only costly colour conversions (use)")

# The sanitize filter opens a saved state (q) before d0/d1, which must be the first operator
# of a Type 3 glyph procedure: every filtered glyph became invalid. d0/d1 set no state of
# the filter, so they pass straight on; the first drawing operator after them opens the q.
foreach(op d0 d1)
  if(op STREQUAL d0)
    set(args "wx, wy")
  else()
    set(args "wx, wy, llx, lly, urx, ury")
  endif()
  mupdf_fix(source/pdf/pdf-op-filter.c
    "\tfilter_flush(ctx, p, FLUSH_OP);\n\tif (p->super.chain->op_${op})\n\t\tp->super.chain->op_${op}(ctx, p->super.chain, ${args});"
    "\tif (p->super.chain->op_${op})\n\t\tp->super.chain->op_${op}(ctx, p->super.chain, ${args});"
    "no q before ${op}")
endforeach()

# The sanitize filter keeps the move that replaces removed glyphs (and every TJ number) as a
# pending adjustment, written as a TJ number before the next glyph it keeps. Three faults moved
# the text that stays: the adjustment was computed in the size and horizontal scaling of its
# time but written after a later Tf or Tz, so scaled by theirs; it survived BT, which starts
# again from the identity matrix, so the next text object moved by the removed glyphs' width;
# and each TJ number went through the font size and back in floats, so a kerning of -375 came
# out as -375.00004, which moves glyphs set on a pixel's edge to the next one in readers.
# The adjustment is now kept in TJ units (a TJ number passes unchanged), rescaled when the size
# or scaling changes, and dropped by BT.
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tskip_dist = skip_dist / p->gstate->pending.text.size;\n\tp->Tm_adjust += skip_dist;\n}\n"
  "\tskip_dist = skip_dist * 1000 / p->gstate->pending.text.size;\n\tp->Tm_adjust += skip_dist;\n}\n
/* The pending adjustment, in TJ units of the current size and horizontal scaling, expressed in
 * those of `size` and `scale`, which are about to replace them. */
static void
rescale_adjustment(pdf_sanitize_processor *p, float size, float scale)
{
\tpdf_font_desc *font = p->gstate->pending.text.font;
\tint vertical = font && font->wmode;
\tfloat was = p->gstate->pending.text.size * (vertical ? 1 : p->gstate->pending.text.scale);
\tfloat now = size * (vertical ? 1 : scale);
\tif (p->Tm_adjust != 0 && was != now && now != 0)
\t\tp->Tm_adjust = p->Tm_adjust * was / now;
}
"
  "adjustment in TJ units")
mupdf_fix(source/pdf/pdf-op-filter.c
  "{\n\t\tpdf_array_push_real(ctx, arr, p->Tm_adjust * 1000);"
  "{\n\t\tpdf_array_push_real(ctx, arr, p->Tm_adjust);"
  "adjustment written as it is kept")
mupdf_fix(source/pdf/pdf-op-filter.c
  "return;\n\tpdf_array_push_real(ctx, arr, p->Tm_adjust * 1000);"
  "return;\n\tpdf_array_push_real(ctx, arr, p->Tm_adjust);"
  "adjustment pushed as it is kept")
foreach(move "tadj, 0" "0, tadj")
  mupdf_fix(source/pdf/pdf-op-filter.c
    "\t\t\t\t\tadjust_text(ctx, p, ${move});"
    "\t\t\t\t\tp->Tm_adjust += pdf_to_real(ctx, item);"
    "TJ number kept exactly")
endforeach()
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tfilter_flush(ctx, p, FLUSH_OP);\n\tp->gstate->pending.text.scale = scale / 100;"
  "\tfilter_flush(ctx, p, FLUSH_OP);\n\trescale_adjustment(p, p->gstate->pending.text.size, scale / 100);\n\tp->gstate->pending.text.scale = scale / 100;"
  "adjustment rescaled by Tz")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tp->gstate->pending.text.size = size;\n\tcopy_resource(ctx, p, PDF_NAME(Font), name);"
  "\trescale_adjustment(p, size, p->gstate->pending.text.scale);\n\tp->gstate->pending.text.size = size;\n\tcopy_resource(ctx, p, PDF_NAME(Font), name);"
  "adjustment rescaled by Tf")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tp->Td_pending = 0;\n\tp->Td_value.x = p->Td_value.y = 0;\n}"
  "\tp->Td_pending = 0;\n\tp->Td_value.x = p->Td_value.y = 0;\n\tp->Tm_adjust = 0;\n}"
  "BT drops the adjustment")

# The filter composed consecutive cm operators into one in floats, where readers compose them in
# doubles: 522 -403.2 -118.8 came out as -0.000015, which moves glyphs set on a pixel's edge to
# the next pixel. The cm pending is written before the next one is taken, so each keeps its own
# numbers.
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tctm.f = f;\n\n\tgstate->pending.ctm = fz_concat(ctm, gstate->pending.ctm);\n}"
  "\tctm.f = f;\n
\tif (gstate->pending.ctm.a != 1 || gstate->pending.ctm.b != 0 ||
\t\tgstate->pending.ctm.c != 0 || gstate->pending.ctm.d != 1 ||
\t\tgstate->pending.ctm.e != 0 || gstate->pending.ctm.f != 0)
\t{
\t\tfilter_flush(ctx, p, FLUSH_CTM);
\t\tgstate = p->gstate;
\t}
\tgstate->pending.ctm = fz_concat(ctm, gstate->pending.ctm);
}"
  "cm written one by one")

# The filter drops whatever is drawn where the bounding boxes of the clipping paths leave
# nothing: invisible, but still text of the page (a magnifying lens drawn as a clipped copy of
# a family tree lost 1212 characters outside any censure box), which the check after the
# redaction rightly refuses. Redaction takes out only what lies under its boxes, so clipping
# paths no longer narrow what the filter keeps; a text clip whose glyphs all went still
# empties it, as it must.
mupdf_fix(source/pdf/pdf-op-filter.c
  "\n\t\t\tr = fz_bound_path(ctx, p->path, NULL, p->gstate->sent.ctm);\n\t\t\tp->gstate->clip_rect = fz_intersect_rect(p->gstate->clip_rect, r);\n"
  "\n\t\t\t(void)r;\n"
  "clipping paths keep what they clip (no culler)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\n\t\tr = fz_bound_path(ctx, p->path, NULL, p->gstate->sent.ctm);\n\t\tp->gstate->clip_rect = fz_intersect_rect(p->gstate->clip_rect, r);\n"
  "\n\t\t(void)r;\n"
  "clipping paths keep what they clip")

# The filter put a resource that is a direct object (an ExtGState entry of a dictionary shared
# by all pages) into the page's new resources as the same object, now held by two containers.
# A write that renumbers objects (garbage 2 and up) then renumbered its references twice: soft
# masks pointed at fonts and patterns. The new resources get a copy of it.
mupdf_fix(source/pdf/pdf-op-filter.c
  "\t\tpdf_dict_putp(ctx, res, name, obj);\n\t}\n}"
  "\t\tif (pdf_is_indirect(ctx, obj))\n\t\t\tpdf_dict_putp(ctx, res, name, obj);\n\t\telse\n\t\t\tpdf_dict_putp_drop(ctx, res, name, pdf_deep_copy_obj(ctx, obj));\n\t}\n}"
  "direct resources copied")

# A form filtered where it is drawn (instance_forms) started from the default line and text
# state, not from its caller's: a `1 w` or `0 Tc` in the form equalled that assumed state and
# was dropped, so the form drew with its caller's width and spacing, and text shown with the
# caller's font was taken for text without one. The caller's state at the Do is passed to the
# form's filter through the options, as the state the form starts from.
mupdf_fix(include/mupdf/pdf/interpret.h
  "\tint (*culler)(fz_context *ctx, void *opaque, fz_rect bbox, fz_cull_type type);\n}\npdf_sanitize_filter_options;"
  "\tint (*culler)(fz_context *ctx, void *opaque, fz_rect bbox, fz_cull_type type);\n\t/* Set by the filter while it creates the filter of a form it draws: its graphics state. */\n\tvoid *inherited;\n}\npdf_sanitize_filter_options;"
  "forms inherit their caller's state (options)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\t\ttransform = fz_concat(p->gstate->sent.ctm, p->transform);\n\t\tnew_xobj = pdf_filter_xobject_instance(ctx, xobj, p->new_rstack->resources, transform, p->global_options, NULL);\n"
  "\t\ttransform = fz_concat(p->gstate->sent.ctm, p->transform);\n\t\tfz_var(new_xobj);\n\t\tp->options->inherited = p->gstate;\n\t\tfz_try(ctx)\n\t\t\tnew_xobj = pdf_filter_xobject_instance(ctx, xobj, p->new_rstack->resources, transform, p->global_options, NULL);\n\t\tfz_always(ctx)\n\t\t\tp->options->inherited = NULL;\n\t\tfz_catch(ctx)\n\t\t\tfz_rethrow(ctx);\n"
  "forms inherit their caller's state (Do)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\t\tproc->gstate->ca = 1;\n\t\tproc->gstate->CA = 1;\n\t}\n\tfz_catch(ctx)"
  "\t\tproc->gstate->ca = 1;\n\t\tproc->gstate->CA = 1;
\t\tif (sopts->inherited)
\t\t{
\t\t\t/* Colours and their spaces are named by resource names, which mean other things
\t\t\t * in the form: those start unknown, and are written when the form sets them. */
\t\t\tconst filter_gstate *from = sopts->inherited;
\t\t\tproc->gstate->pending.stroke = from->pending.stroke;
\t\t\tproc->gstate->sent.stroke = from->pending.stroke;
\t\t\tproc->gstate->pending.text = from->pending.text;
\t\t\tproc->gstate->sent.text = from->pending.text;
\t\t\tpdf_keep_font(ctx, from->pending.text.font);
\t\t\tfz_keep_string(ctx, from->pending.text.fontname);
\t\t\tpdf_keep_font(ctx, from->pending.text.font);
\t\t\tfz_keep_string(ctx, from->pending.text.fontname);
\t\t\tproc->gstate->ca = from->ca;
\t\t\tproc->gstate->CA = from->CA;
\t\t}
\t}\n\tfz_catch(ctx)"
  "forms inherit their caller's state (filter)")

# The filter keeps a Tz as its hundredth and wrote back that times 100: 120 came out as
# 120.00001, which widens a line by a hair. Written back rounded to the four decimals the
# hundredth can hold.
mupdf_fix(source/pdf/pdf-op-filter.c
  "\t\t\t\t\tp->super.chain->op_Tz(ctx, p->super.chain, gstate->pending.text.scale*100);"
  "\t\t\t\t\tp->super.chain->op_Tz(ctx, p->super.chain, (float)(floor(gstate->pending.text.scale * 1000000.0 + 0.5) / 10000));"
  "Tz written as it was read")

# MuPDF's paths drop a lineto to the point they are at (after anything but a moveto), and the
# filter builds its paths with them: a zero-area fill drawn through a repeated point, which
# readers render with some ink, lost that point and drew otherwise (VisualPSTricks). The filter
# keeps such a lineto, as a degenerate one.
mupdf_fix(source/fitz/path.c
  "\telse\n\t{\n\t\tpush_cmd(ctx, path, FZ_LINETO);\n\t\tpush_coord(ctx, path, x, y);\n\t}\n}\n"
  "\telse\n\t{\n\t\tpush_cmd(ctx, path, FZ_LINETO);\n\t\tpush_coord(ctx, path, x, y);\n\t}\n}\n
void
fz_lineto_kept(fz_context *ctx, fz_path *path, float x, float y)
{
\tif (!path->packed && path->cmd_len > 0 && LAST_CMD(path) != FZ_MOVETO &&
\t\tpath->current.x == x && path->current.y == y)
\t\tpush_cmd(ctx, path, FZ_DEGENLINETO);
\telse
\t\tfz_lineto(ctx, path, x, y);
}
"
  "repeated lineto kept (path)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "#include \"pdf-imp.h\"\n"
  "#include \"pdf-imp.h\"\n\nvoid fz_lineto_kept(fz_context *ctx, fz_path *path, float x, float y);\n"
  "repeated lineto kept (declaration)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tfz_lineto(ctx, sd->segment, x, y);"
  "\tfz_lineto_kept(ctx, sd->segment, x, y);"
  "repeated lineto kept (culled paths)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tfz_lineto(ctx, p->path, x, y);"
  "\tfz_lineto_kept(ctx, p->path, x, y);"
  "repeated lineto kept (paths)")

# MuPDF writes a float with Grisu's shortest digits that read back as it, but not always the
# closest of them: 401.10754 came out as 401.10755, and readers, which read numbers as doubles,
# moved a dot drawn there to the next pixel (genealogytree). Of the strings of that length that
# read back as the float, the closest to it is written.
mupdf_fix(source/fitz/printf.c
  "static void fmtfloat(struct fmtbuf *out, float f)\n{"
  "static int closest_digits(float f, char *digits, int ndigits, int *exp)
{
\tdouble target = fabs((double)f), scale = 1, err;
\tlong long d = 0, best, c;
\tint i;
\tif (ndigits > 17 || *exp > 22 || *exp < -22)
\t\treturn ndigits;
\tfor (i = 0; i < ndigits; i++)
\t\td = d * 10 + (digits[i] - '0');
\tfor (i = *exp < 0 ? -*exp : *exp; i > 0; i--)
\t\tscale *= 10;
#define DIGITS_VALUE(x) (*exp < 0 ? (double)(x) / scale : (double)(x) * scale)
\tbest = d;
\terr = fabs(DIGITS_VALUE(d) - target);
\tfor (c = d - 1; c <= d + 1; c += 2)
\t{
\t\tdouble v = DIGITS_VALUE(c);
\t\tif (c > 0 && (float)v == fabsf(f) && fabs(v - target) < err)
\t\t{
\t\t\tbest = c;
\t\t\terr = fabs(v - target);
\t\t}
\t}
#undef DIGITS_VALUE
\tif (best == d)
\t\treturn ndigits;
\twhile (best % 10 == 0)
\t{
\t\tbest /= 10;
\t\t(*exp)++;
\t}
\tfor (ndigits = 0, c = best; c > 0; c /= 10)
\t\tndigits++;
\tfor (i = ndigits - 1; i >= 0; i--, best /= 10)
\t\tdigits[i] = '0' + best % 10;
\treturn ndigits;
}

static void fmtfloat(struct fmtbuf *out, float f)
{"
  "closest shortest digits (function)")
mupdf_fix(source/fitz/printf.c
  "\tndigits = fz_grisu(f, digits, &exp);\n\tpoint = exp + ndigits;"
  "\tndigits = fz_grisu(f, digits, &exp);\n\tndigits = closest_digits(f, digits, ndigits, &exp);\n\tpoint = exp + ndigits;"
  "closest shortest digits")

# Numbers are read into floats, and written back as the float's shortest digits: pdfTeX's
# 287.99999 came back as 288 and 600.84288 as 600.8429. Readers read numbers as doubles, so
# text set on a pixel's edge moved to the next pixel. While content is interpreted for a writer
# (an output processor exists), the texts the reals were read from are kept by their float, in
# the order read, and a float written while texts are kept for it is written as the oldest one
# not yet written (the last one stays for further writes): the same float for MuPDF, the
# original number for everyone else. Two texts of one float stay apart, so a path through
# 551.91266 and then 551.91264 keeps its tiny first segment. Kept per thread, for the
# outermost content stream only.
mupdf_fix(include/mupdf/fitz/string-util.h
  "int fz_grisu(float f, char *s, int *exp);"
  "int fz_grisu(float f, char *s, int *exp);

/* The texts real numbers were read from while content is interpreted (see printf.c). */
void fz_number_texts_begin(void);
void fz_number_texts_end(void);
void fz_number_texts_record(float f, const char *text);
void fz_number_texts_writers(int change);"
  "number texts (declarations)")
mupdf_fix(source/fitz/printf.c
  "static int closest_digits(float f, char *digits, int ndigits, int *exp)\n{"
  "#define NUMBER_TEXTS 1024 /* slots, by float: 90 KB, allocated with the heap's small blocks */
#define NUMBER_TEXTS_QUEUED 4
struct number_text
{
\tuint32_t bits;
\tunsigned char head, count, written; /* the queue of texts; whether its only one was written */
\tchar text[NUMBER_TEXTS_QUEUED][20];
};
static _Thread_local struct number_text *number_texts;
static _Thread_local int number_texts_depth;
static _Thread_local int number_texts_writers;

void fz_number_texts_begin(void)
{
\tnumber_texts_depth++;
}

void fz_number_texts_end(void)
{
\tif (number_texts_depth > 0 && --number_texts_depth == 0)
\t{
\t\tfree(number_texts);
\t\tnumber_texts = NULL;
\t}
}

void fz_number_texts_writers(int change)
{
\tnumber_texts_writers += change;
}

static struct number_text *number_text_slot(float f, uint32_t *bits)
{
\tmemcpy(bits, &f, sizeof *bits);
\treturn &number_texts[(uint32_t)(*bits * 2654435761u) >> 22];
}

void fz_number_texts_record(float f, const char *text)
{
\tsize_t n = strlen(text);
\tstruct number_text *slot;
\tuint32_t bits;
\tint at;
\tif (number_texts_depth == 0 || number_texts_writers <= 0 || f == 0 || n >= sizeof slot->text[0] || !strpbrk(text, \"0123456789\"))
\t\treturn;
\tif (!number_texts)
\t\tnumber_texts = calloc(NUMBER_TEXTS, sizeof *number_texts);
\tif (!number_texts)
\t\treturn;
\tslot = number_text_slot(f, &bits);
\tif (slot->bits != bits || slot->count == 0 || (slot->count == 1 && slot->written))
\t{
\t\tslot->bits = bits;
\t\tslot->head = 0;
\t\tslot->count = 1;
\t\tat = 0;
\t}
\telse if (slot->count < NUMBER_TEXTS_QUEUED)
\t\tat = (slot->head + slot->count++) % NUMBER_TEXTS_QUEUED;
\telse
\t{
\t\t/* full: the oldest goes */
\t\tat = slot->head;
\t\tslot->head = (slot->head + 1) % NUMBER_TEXTS_QUEUED;
\t}
\tslot->written = 0;
\tmemcpy(slot->text[at], text, n + 1);
}

static int number_text_put(struct fmtbuf *out, float f)
{
\tstruct number_text *slot;
\tuint32_t bits;
\tconst char *s;
\tif (!number_texts || f == 0)
\t\treturn 0;
\tslot = number_text_slot(f, &bits);
\tif (slot->bits != bits || slot->count == 0)
\t\treturn 0;
\tfor (s = slot->text[slot->head]; *s; s++)
\t\tfmtputc(out, *s);
\tif (slot->count > 1)
\t{
\t\tslot->head = (slot->head + 1) % NUMBER_TEXTS_QUEUED;
\t\tslot->count--;
\t}
\telse
\t\tslot->written = 1;
\treturn 1;
}

static int closest_digits(float f, char *digits, int ndigits, int *exp)\n{"
  "number texts (table)")
mupdf_fix(source/pdf/pdf-op-buffer.c
  "\tproc->super.drop_processor = pdf_drop_output_processor;\n\tproc->super.reset_processor = pdf_reset_output_processor;"
  "\tproc->super.drop_processor = pdf_drop_output_processor;\n\tproc->super.reset_processor = pdf_reset_output_processor;\n\tfz_number_texts_writers(1);"
  "number texts (a writer begins)")
mupdf_fix(source/pdf/pdf-op-buffer.c
  "\tpdf_output_processor *p = (pdf_output_processor *)proc;\n\n\tfz_drop_output(ctx, p->out);\n}"
  "\tpdf_output_processor *p = (pdf_output_processor *)proc;\n\n\tfz_drop_output(ctx, p->out);\n\tfz_number_texts_writers(-1);\n}"
  "number texts (a writer ends)")
mupdf_fix(source/fitz/printf.c
  "#include <stdio.h>\n"
  "#include <stdio.h>\n#include <stdint.h>\n#include <stdlib.h>\n#include <string.h>\n"
  "number texts (includes)")
mupdf_fix(source/fitz/printf.c
  "\tif (isinf(f)) f = f < 0 ? -FLT_MAX : FLT_MAX;\n\n\tif (signbit(f))"
  "\tif (isinf(f)) f = f < 0 ? -FLT_MAX : FLT_MAX;\n\n\tif (number_text_put(out, f))\n\t\treturn;\n\n\tif (signbit(f))"
  "number texts (written)")
mupdf_fix(source/pdf/pdf-lex.c
  "\t\t\tbuf->f = fz_atof(buf->scratch);\n\t\treturn PDF_TOK_REAL;"
  "\t\t\tbuf->f = fz_atof(buf->scratch);\n\t\tfz_number_texts_record(buf->f, buf->scratch);\n\t\treturn PDF_TOK_REAL;"
  "number texts (read)")
mupdf_fix(source/pdf/pdf-interpret.c
  "\tpdf_init_csi(ctx, &csi, doc, &buf, cookie);\n\n\tfz_try(ctx)\n\t{\n\t\tfz_defer_reap_start(ctx);"
  "\tpdf_init_csi(ctx, &csi, doc, &buf, cookie);\n\tfz_number_texts_begin();\n\n\tfz_try(ctx)\n\t{\n\t\tfz_defer_reap_start(ctx);"
  "number texts (content begin)")
mupdf_fix(source/pdf/pdf-interpret.c
  "\t\tfz_defer_reap_end(ctx);\n\t\tfz_drop_stream(ctx, stm);\n\t\tpdf_clear_stack(ctx, &csi);\n\t\tpdf_lexbuf_fin(ctx, &buf);"
  "\t\tfz_defer_reap_end(ctx);\n\t\tfz_drop_stream(ctx, stm);\n\t\tpdf_clear_stack(ctx, &csi);\n\t\tpdf_lexbuf_fin(ctx, &buf);\n\t\tfz_number_texts_end();"
  "number texts (content end)")
mupdf_fix(source/pdf/pdf-interpret.c
  "\tpdf_init_csi(ctx, &csi, doc, &buf, NULL);\n\n\tfz_try(ctx)\n\t{\n\t\tif (res)"
  "\tpdf_init_csi(ctx, &csi, doc, &buf, NULL);\n\tfz_number_texts_begin();\n\n\tfz_try(ctx)\n\t{\n\t\tif (res)"
  "number texts (glyph begin)")
mupdf_fix(source/pdf/pdf-interpret.c
  "\t\tpdf_clear_stack(ctx, &csi);\n\t\tpdf_lexbuf_fin(ctx, &buf);\n\t}\n\tfz_catch(ctx)\n\t{\n\t\t/* Note"
  "\t\tpdf_clear_stack(ctx, &csi);\n\t\tpdf_lexbuf_fin(ctx, &buf);\n\t\tfz_number_texts_end();\n\t}\n\tfz_catch(ctx)\n\t{\n\t\t/* Note"
  "number texts (glyph end)")

# Reals in dictionaries and arrays were kept as floats too, so every save wrote a form's
# /Matrix or a shading's /Domain back with fewer digits (pdfTeX's 153.59322 as 153.5932), and
# readers drew with the rounded values. A real read from a file now keeps its exact value in the
# object (a double, in the 8 bytes the number already took) when it has at most 15 significant
# digits and rounds to the float MuPDF reads from it, which MuPDF still uses as before; it is
# written back with the fewest digits that give that double. Values MuPDF computes are floats
# and are written as before.
mupdf_fix(include/mupdf/pdf/document.h
  "\tint64_t i;\n\tfloat f;\n\tchar *scratch;"
  "\tint64_t i;\n\tdouble f; /* the float read, or the number itself when it rounds to that float */\n\tchar *scratch;"
  "exact reals (lexer value)")
mupdf_fix(source/pdf/pdf-object.c
  "\t\tint64_t i;\n\t\tfloat f;\n\t} u;\n} pdf_obj_num;"
  "\t\tint64_t i;\n\t\tdouble f;\n\t} u;\n} pdf_obj_num;"
  "exact reals (object value)")
mupdf_fix(source/pdf/pdf-object.c
  "pdf_new_real(fz_context *ctx, float f)\n{"
  "pdf_new_real(fz_context *ctx, double f)\n{"
  "exact reals (constructor)")
mupdf_fix(include/mupdf/pdf/object.h
  "pdf_obj *pdf_new_real(fz_context *ctx, float f);"
  "pdf_obj *pdf_new_real(fz_context *ctx, double f);"
  "exact reals (constructor declaration)")
mupdf_fix(source/pdf/pdf-lex.c
  "static int\nlex_number(fz_context *ctx, fz_stream *f, pdf_lexbuf *buf, int c)\n{"
  "/* The value of the decimal number `s` when it has at most 15 significant digits (a double
 * holds them, and a power of ten up to 1e22, exactly: the quotient is the number correctly
 * rounded) and rounds to `f`, the float read from it; `f` otherwise. */
static double
exact_number(const char *s, float f)
{
\tuint64_t m = 0;
\tint digits = 0, decimals = 0, point = 0, neg = 0;
\tdouble scale = 1, v;
\tif (*s == '+' || *s == '-')
\t\tneg = *s++ == '-';
\tfor (; *s; s++)
\t{
\t\tif (*s == '.' && !point)
\t\t\tpoint = 1;
\t\telse if (*s >= '0' && *s <= '9')
\t\t{
\t\t\tif (m == 0 && *s == '0')
\t\t\t{
\t\t\t\tdecimals += point;
\t\t\t\tcontinue;
\t\t\t}
\t\t\tif (++digits > 15)
\t\t\t\treturn f;
\t\t\tm = m * 10 + (uint64_t)(*s - '0');
\t\t\tdecimals += point;
\t\t}
\t\telse
\t\t\treturn f;
\t}
\tif (decimals > 22)
\t\treturn f;
\twhile (decimals-- > 0)
\t\tscale *= 10;
\tv = (double)m / scale;
\tif (neg)
\t\tv = -v;
\treturn (float)v == f ? v : f;
}

static int\nlex_number(fz_context *ctx, fz_stream *f, pdf_lexbuf *buf, int c)\n{"
  "exact reals (parser)")
mupdf_fix(source/pdf/pdf-lex.c
  "\t\t\tbuf->f = fz_atof(buf->scratch);\n\t\tfz_number_texts_record(buf->f, buf->scratch);"
  "\t\t\tbuf->f = fz_atof(buf->scratch);\n\t\tbuf->f = exact_number(buf->scratch, (float)buf->f);\n\t\tfz_number_texts_record((float)buf->f, buf->scratch);"
  "exact reals (read)")
mupdf_fix(source/pdf/pdf-object.c
  "static void fmt_obj(fz_context *ctx, struct fmt *fmt, pdf_obj *obj)\n{"
  "/* `v`, a number read with at most 15 significant digits, as the fewest decimals that give it
 * back (m / 10^d, as the lexer computes it); as the float it rounds to when there are none. */
static void
format_exact_number(char *buf, size_t size, double v)
{
\tdouble a = fabs(v), scale = 1, r = 0;
\tchar digits[24], *out = buf, *end = buf + size - 1;
\tuint64_t m;
\tint d, n, i;
\tfor (d = 0; d <= 22; d++, scale *= 10)
\t{
\t\tr = floor(a * scale + 0.5);
\t\tif (r < 1e15 && r / scale == a)
\t\t\tbreak;
\t}
\tif (d > 22)
\t{
\t\tfz_snprintf(buf, size, \"%g\", (float)v);
\t\treturn;
\t}
\tm = (uint64_t)r;
\tfor (n = 0; (m > 0 || n <= d) && n < (int)sizeof digits; m /= 10)
\t\tdigits[n++] = (char)('0' + m % 10);
\tif (v < 0 && out < end)
\t\t*out++ = '-';
\t/* digits[n - 1] … digits[d] are the whole part, written without a lone 0 before the point */
\tif (!(d > 0 && n - d == 1 && digits[d] == '0'))
\t\tfor (i = n - 1; i >= d && out < end; i--)
\t\t\t*out++ = digits[i];
\tif (d > 0 && out < end)
\t\t*out++ = '.';
\tfor (i = d - 1; i >= 0 && out < end; i--)
\t\t*out++ = digits[i];
\t*out = 0;
}

static void fmt_obj(fz_context *ctx, struct fmt *fmt, pdf_obj *obj)\n{"
  "exact reals (printer)")
mupdf_fix(source/pdf/pdf-object.c
  "\t\tfloat f = pdf_to_real(ctx, obj);\n\t\tif (f == (int)f)\n\t\t\tfz_snprintf(buf, sizeof buf, \"%d\", (int)f);"
  "\t\tfloat f = pdf_to_real(ctx, obj);\n\t\tif ((double)f != NUM(obj)->u.f)\n\t\t\tformat_exact_number(buf, sizeof buf, NUM(obj)->u.f);\n\t\telse if (f == (int)f)\n\t\t\tfz_snprintf(buf, sizeof buf, \"%d\", (int)f);"
  "exact reals (written)")

# The filter writes the text state (Tf, Tc, Tz…) only inside a text object, so a Tf outside
# one, before a form that shows text in that font, came only at the next BT, after the form:
# the form's text had no font and was lost. Before a form, the text state is written where it
# stands.
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tFLUSH_OP = 16,\n"
  "\tFLUSH_OP = 16,\n\tFLUSH_TEXT_STATE = 32, /* the text state also outside a text object */\n"
  "text state before forms (flag)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\t\tif (p->in_BT)\n\t\t{\n\t\t\tif (gstate->pending.text.char_space != gstate->sent.text.char_space)"
  "\t\tif (p->in_BT || (flush & FLUSH_TEXT_STATE))\n\t\t{\n\t\t\tif (gstate->pending.text.char_space != gstate->sent.text.char_space)"
  "text state before forms (state)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\t\t\tif (p->Td_pending != 0)\n\t\t\t{\n\t\t\t\tgstate = ensure_pushed(ctx, p);\n\t\t\t\tif (p->super.chain->op_Td)"
  "\t\t\tif (!p->in_BT)\n\t\t\t{\n\t\t\t\t/* outside a text object there is no text position */\n\t\t\t}\n\t\t\telse if (p->Td_pending != 0)\n\t\t\t{\n\t\t\t\tgstate = ensure_pushed(ctx, p);\n\t\t\t\tif (p->super.chain->op_Td)"
  "text state before forms (no position)")
mupdf_fix(source/pdf/pdf-op-filter.c
  "\tfilter_flush(ctx, p, FLUSH_ALL);\n\n\tif (p->global_options->instance_forms)\n\t{\n\t\t/* Copy an instance of the form"
  "\tfilter_flush(ctx, p, FLUSH_ALL | FLUSH_TEXT_STATE);\n\n\tif (p->global_options->instance_forms)\n\t{\n\t\t/* Copy an instance of the form"
  "text state before forms (Do)")

# An instanced form whose filtering fails (a form that draws itself, or forms drawing each
# other) dropped its new buffer, resources and object uninitialised: a crash, or memory freed
# at random. They start empty.
mupdf_fix(source/pdf/pdf-clean.c
  "\tpdf_obj *new_xobj;\n\tpdf_obj *new_res, *old_res;\n\tfz_buffer *new_buf;\n\tint struct_parents;\n\tfz_matrix matrix;\n"
  "\tpdf_obj *new_xobj = NULL;\n\tpdf_obj *new_res = NULL, *old_res;\n\tfz_buffer *new_buf = NULL;\n\tint struct_parents;\n\tfz_matrix matrix;\n"
  "instanced form starts empty")

# The keep and drop functions accept a null pointer, but took the address of its reference
# count (or of its store header, or of its base) before looking at it: undefined behaviour that
# UBSan reports on every run, which kept it from halting on real faults. Each site now passes
# a null address for a null pointer, which those functions never read.
foreach(site
    "source/fitz/archive.c fz_keep_imp arch refs"
    "source/fitz/archive.c fz_drop_imp arch refs"
    "source/fitz/bitmap.c fz_keep_imp bit refs"
    "source/fitz/bitmap.c fz_drop_imp bit refs"
    "source/fitz/buffer.c fz_keep_imp buf refs"
    "source/fitz/buffer.c fz_drop_imp buf refs"
    "source/fitz/colorspace.c fz_keep_imp default_cs refs"
    "source/fitz/colorspace.c fz_drop_imp default_cs refs"
    "source/fitz/colorspace.c fz_keep_imp key refs"
    "source/fitz/colorspace.c fz_drop_imp key refs"
    "source/fitz/compressed-buffer.c fz_keep_imp cbuf refs"
    "source/fitz/compressed-buffer.c fz_drop_imp buf refs"
    "source/fitz/device.c fz_keep_imp dev refs"
    "source/fitz/device.c fz_drop_imp dev refs"
    "source/fitz/document.c fz_keep_imp doc refs"
    "source/fitz/document.c fz_drop_imp doc refs"
    "source/fitz/document.c fz_keep_imp page refs"
    "source/fitz/document.c fz_drop_imp page refs"
    "source/fitz/draw-device.c fz_keep_imp key refs"
    "source/fitz/draw-device.c fz_drop_imp key refs"
    "source/fitz/font.c fz_keep_imp font refs"
    "source/fitz/font.c fz_drop_imp font refs"
    "source/fitz/halftone.c fz_keep_imp ht refs"
    "source/fitz/halftone.c fz_drop_imp ht refs"
    "source/fitz/image.c fz_keep_imp key refs"
    "source/fitz/image.c fz_drop_imp key refs"
    "source/fitz/link.c fz_keep_imp link refs"
    "source/fitz/link.c fz_drop_imp link refs"
    "source/fitz/memory.c fz_keep_imp str refs"
    "source/fitz/memory.c fz_drop_imp str refs"
    "source/fitz/outline.c fz_keep_imp outline refs"
    "source/fitz/outline.c fz_drop_imp outline refs"
    "source/fitz/path.c fz_drop_imp8 path refs"
    "source/fitz/path.c fz_keep_imp stroke refs"
    "source/fitz/path.c fz_drop_imp stroke refs"
    "source/fitz/path.c fz_drop_imp shared refs"
    "source/fitz/separation.c fz_keep_imp sep refs"
    "source/fitz/separation.c fz_drop_imp sep refs"
    "source/fitz/stext-device.c fz_keep_imp page refs"
    "source/fitz/stext-device.c fz_drop_imp page refs"
    "source/fitz/store.c fz_keep_imp s refs"
    "source/fitz/stream-open.c fz_keep_imp stm refs"
    "source/fitz/stream-open.c fz_drop_imp stm refs"
    "source/fitz/text.c fz_keep_imp text refs"
    "source/fitz/text.c fz_drop_imp text refs"
    "source/fitz/xml.c fz_drop_imp xml u.doc.refs"
    "source/fitz/xml.c fz_keep_imp dom u.doc.refs"
    "source/pdf/pdf-annot.c fz_keep_imp annot refs"
    "source/pdf/pdf-annot.c fz_drop_imp annot refs"
    "source/pdf/pdf-graft.c fz_keep_imp map refs"
    "source/pdf/pdf-graft.c fz_drop_imp map refs"
    "source/pdf/pdf-interpret.c fz_keep_imp proc refs"
    "source/pdf/pdf-interpret.c fz_drop_imp proc refs"
    "source/pdf/pdf-object.c fz_keep_imp16 obj refs"
    "source/pdf/pdf-object.c fz_drop_imp16 obj refs")
  separate_arguments(parts UNIX_COMMAND "${site}")
  list(GET parts 0 file)
  list(GET parts 1 fn)
  list(GET parts 2 p)
  list(GET parts 3 m)
  mupdf_fix(${file} "${fn}(ctx, ${p}, &${p}->${m})" "${fn}(ctx, ${p}, ${p} ? &${p}->${m} : NULL)"
    "null ${p} in ${fn}")
endforeach()
foreach(site
    "source/fitz/color-lcms.c fz_drop_storable link storable"
    "source/fitz/colorspace.c fz_keep_key_storable cs key_storable"
    "source/fitz/colorspace.c fz_drop_key_storable cs key_storable"
    "source/fitz/device.c fz_keep_storable func storable"
    "source/fitz/device.c fz_drop_storable func storable"
    "source/fitz/draw-device.c fz_drop_storable tile storable"
    "source/fitz/filter-jbig2.c fz_keep_storable globals storable"
    "source/fitz/filter-jbig2.c fz_drop_storable globals storable"
    "source/fitz/glyph.c fz_keep_storable glyph storable"
    "source/fitz/glyph.c fz_drop_storable glyph storable"
    "source/fitz/image.c fz_keep_key_storable image key_storable"
    "source/fitz/image.c fz_drop_key_storable image key_storable"
    "source/fitz/list-device.c fz_keep_storable list storable"
    "source/fitz/list-device.c fz_drop_storable list storable"
    "source/fitz/pixmap.c fz_keep_storable pix storable"
    "source/fitz/pixmap.c fz_drop_storable pix storable"
    "source/fitz/shade.c fz_keep_storable shade storable"
    "source/fitz/shade.c fz_drop_storable shade storable"
    "source/fitz/store.c fz_keep_storable sc storable"
    "source/pdf/pdf-cmap.c fz_keep_storable cmap storable"
    "source/pdf/pdf-cmap.c fz_drop_storable cmap storable"
    "source/pdf/pdf-font.c fz_keep_storable fontdesc storable"
    "source/pdf/pdf-font.c fz_drop_storable fontdesc storable"
    "source/pdf/pdf-pattern.c fz_keep_storable pat storable"
    "source/pdf/pdf-pattern.c fz_drop_storable pat storable")
  separate_arguments(parts UNIX_COMMAND "${site}")
  list(GET parts 0 file)
  list(GET parts 1 fn)
  list(GET parts 2 p)
  list(GET parts 3 m)
  mupdf_fix(${file} "${fn}(ctx, &${p}->${m})" "${fn}(ctx, ${p} ? &${p}->${m} : NULL)"
    "null ${p} in ${fn}")
endforeach()
foreach(site "source/pdf/pdf-xref.c document doc" "source/pdf/pdf-page.c page page")
  separate_arguments(parts UNIX_COMMAND "${site}")
  list(GET parts 0 file)
  list(GET parts 1 kind)
  list(GET parts 2 p)
  foreach(fn drop keep)
    mupdf_fix(${file} "fz_${fn}_${kind}(ctx, &${p}->super);\n}"
      "fz_${fn}_${kind}(ctx, ${p} ? &${p}->super : NULL);\n}" "null pdf ${kind} (${fn})")
  endforeach()
endforeach()
# Nothing to copy or sort, from a null pointer: the C library may assume it is not null.
mupdf_fix(source/fitz/buffer.c
  "\t\tfz_ensure_buffer(ctx, buf, buf->len + len);\n\tmemcpy(buf->data + buf->len, data, len);\n\tbuf->len += len;\n\tbuf->unused_bits = 0;\n}\n\nvoid\nfz_append_string("
  "\t\tfz_ensure_buffer(ctx, buf, buf->len + len);\n\tif (len)\n\t\tmemcpy(buf->data + buf->len, data, len);\n\tbuf->len += len;\n\tbuf->unused_bits = 0;\n}\n\nvoid\nfz_append_string("
  "no copy of nothing")
mupdf_fix(source/pdf/pdf-layer.c
  "\t\tqsort(doc->ocg->ocgs, len, sizeof(doc->ocg->ocgs[0]), ocgcmp);"
  "\t\tif (len)\n\t\t\tqsort(doc->ocg->ocgs, len, sizeof(doc->ocg->ocgs[0]), ocgcmp);"
  "no sort of nothing")

# The part of a large image to decode was compared with products of its width and height in
# int: an image a billion pixels wide overflowed them. They are computed in 64 bits.
mupdf_fix(source/fitz/image.c
  "\tif ((subarea->x1-subarea->x0)*(subarea->y1-subarea->y0) >= (w*h/10)*9)"
  "\tif ((int64_t)(subarea->x1-subarea->x0)*(subarea->y1-subarea->y0) >= ((int64_t)w*h/10)*9)"
  "image subarea in 64 bits (area)")
foreach(axis "x1 w" "y1 h")
  separate_arguments(parts UNIX_COMMAND "${axis}")
  list(GET parts 0 edge)
  list(GET parts 1 size)
  mupdf_fix(source/fitz/image.c
    "\t\tif (subarea->${edge} >= ${size}*99/100)"
    "\t\tif (subarea->${edge} >= (int64_t)${size}*99/100)"
    "image subarea in 64 bits (${edge})")
endforeach()

# The context's own parts (store, fonts, colour spaces, archive handlers…) are dropped the same
# way at its end, some of them never made.
foreach(part "archive refs" "colorspace ctx_refs" "font ctx_refs" "handler refs" "hyph refs"
    "store refs" "style refs" "tuning refs")
  separate_arguments(parts UNIX_COMMAND "${part}")
  list(GET parts 0 p)
  list(GET parts 1 m)
  set(files archive "source/fitz/archive.c" colorspace "source/fitz/colorspace.c"
    font "source/fitz/font.c" handler "source/fitz/document.c" hyph "source/fitz/hyphen.c"
    store "source/fitz/store.c" style "source/fitz/context.c" tuning "source/fitz/context.c")
  list(FIND files ${p} at)
  math(EXPR at "${at} + 1")
  list(GET files ${at} file)
  foreach(fn keep drop)
    mupdf_fix(${file} "fz_${fn}_imp(ctx, ctx->${p}, &ctx->${p}->${m})"
      "fz_${fn}_imp(ctx, ctx->${p}, ctx->${p} ? &ctx->${p}->${m} : NULL)" "null context ${p} (${fn})")
  endforeach()
endforeach()
# Nothing to clear in a pixmap without samples.
mupdf_fix(source/fitz/pixmap.c
  "\t\twhile (h--)\n\t\t{\n\t\t\tmemset(s, value, len);"
  "\t\twhile (s && h--)\n\t\t{\n\t\t\tmemset(s, value, len);"
  "no clearing of no samples")
# A clip of a huge path scaled for antialiasing overflowed int: it is scaled in 64 bits and held
# within the rasterizer's bounds.
mupdf_fix(source/fitz/draw-rasterize.c
  "int fz_reset_rasterizer(fz_context *ctx, fz_rasterizer *rast, fz_irect clip)\n{"
  "static int scaled_clip(int v, int scale)\n{\n\tint64_t s = (int64_t)v * scale;\n\treturn s < BBOX_MIN ? BBOX_MIN : s > BBOX_MAX ? BBOX_MAX : (int)s;\n}\n\nint fz_reset_rasterizer(fz_context *ctx, fz_rasterizer *rast, fz_irect clip)\n{"
  "scaled clip (helper)")
mupdf_fix(source/fitz/draw-rasterize.c
  "\t\trast->clip.x0 = clip.x0 * hscale;\n\t\trast->clip.x1 = clip.x1 * hscale;\n\t\trast->clip.y0 = clip.y0 * vscale;\n\t\trast->clip.y1 = clip.y1 * vscale;"
  "\t\trast->clip.x0 = scaled_clip(clip.x0, hscale);\n\t\trast->clip.x1 = scaled_clip(clip.x1, hscale);\n\t\trast->clip.y0 = scaled_clip(clip.y0, vscale);\n\t\trast->clip.y1 = scaled_clip(clip.y1, vscale);"
  "scaled clip")
mupdf_fix(source/fitz/pixmap.c
  "\tunsigned char *s = pix->samples;\n\tif (stride == pix->stride)\n\t{\n\t\tstride *= h;\n\t\th = 1;\n\t}\n\tif (pix->alpha || fz_colorspace_is_subtractive(ctx, pix->colorspace))"
  "\tunsigned char *s = pix->samples;\n\tif (!s)\n\t\treturn;\n\tif (stride == pix->stride)\n\t{\n\t\tstride *= h;\n\t\th = 1;\n\t}\n\tif (pix->alpha || fz_colorspace_is_subtractive(ctx, pix->colorspace))"
  "no clearing of no samples (white or clear)")
