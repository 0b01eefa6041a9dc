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
  if(at EQUAL -1)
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
