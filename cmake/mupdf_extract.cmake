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
