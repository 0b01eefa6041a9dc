# MuPDF built from the source tarball in third_party/mupdf, with its own Makefile.
#
# Defines:
#   mupdf_all      interface target: the vendored headers and libmupdf.a + libmupdf-third.a with
#                  the system libraries they need (never a system MuPDF: explicit paths only)
#   mupdf_build    the custom target that extracts and builds it
#   MUPDF_MUTOOL   path of the matching mutool (benchmarks and tests)
#
# Inputs (set before include):
#   MUPDF_SANITIZE_FLAGS  compiler flags to build MuPDF with (sanitizer builds), may be empty
#   MUPDF_MAKE_ARGS       extra arguments for MuPDF's make (a cross-build sets OS, CC, ...)
#   MUPDF_SYSTEM_LIBS     ON: freetype, harfbuzz, libjpeg, openjpeg, jbig2dec and zlib from the
#                         system (pkg-config); OFF: all from the tarball's thirdparty/
#
# The build runs once: its outputs are files with a stamp, so a build with nothing changed only
# compares timestamps.

set(MUPDF_VERSION 1.27.2)
set(MUPDF_TARBALL ${CMAKE_CURRENT_LIST_DIR}/../third_party/mupdf/mupdf-${MUPDF_VERSION}-source.tar.xz)
set(MUPDF_SUMS ${CMAKE_CURRENT_LIST_DIR}/../third_party/mupdf/SHA256SUMS)
cmake_path(NORMAL_PATH MUPDF_TARBALL)
cmake_path(NORMAL_PATH MUPDF_SUMS)
if(NOT DEFINED MUPDF_SYSTEM_LIBS)
  set(MUPDF_SYSTEM_LIBS ON)
endif()

# The expected sum comes from the SHA256SUMS file next to the tarball.
file(STRINGS ${MUPDF_SUMS} _mupdf_sum_line REGEX "mupdf-${MUPDF_VERSION}-source.tar.xz")
string(REGEX MATCH "^[0-9a-f]+" MUPDF_SHA256 "${_mupdf_sum_line}")
if(NOT MUPDF_SHA256)
  message(FATAL_ERROR "No checksum for mupdf-${MUPDF_VERSION}-source.tar.xz in ${MUPDF_SUMS}")
endif()
file(SHA256 ${MUPDF_TARBALL} _mupdf_actual)
if(NOT _mupdf_actual STREQUAL MUPDF_SHA256)
  message(FATAL_ERROR "${MUPDF_TARBALL}: checksum ${_mupdf_actual}, expected ${MUPDF_SHA256}")
endif()

set(MUPDF_ROOT ${CMAKE_BINARY_DIR}/mupdf)
set(MUPDF_SRC ${MUPDF_ROOT}/mupdf-${MUPDF_VERSION})
set(MUPDF_OUT ${MUPDF_ROOT}/out)
set(MUPDF_INCLUDE_DIR ${MUPDF_SRC}/include)
set(MUPDF_LIBRARY ${MUPDF_OUT}/libmupdf.a)
set(MUPDF_THIRD_LIBRARY ${MUPDF_OUT}/libmupdf-third.a)
set(MUPDF_MUTOOL ${MUPDF_OUT}/mutool${CMAKE_EXECUTABLE_SUFFIX})

# Features the project does not use stay out (smaller, faster to build). TOFU_CJK_EXT: the
# tarball leaves out the two large CJK fallback fonts.
set(_mupdf_args
  build=release OUT=${MUPDF_OUT}
  mujs=no html=no xps=no svg=no extract=no brotli=no barcode=no
  HAVE_X11=no HAVE_GLUT=no HAVE_CURL=no HAVE_LIBCRYPTO=no tesseract=no)
if(MUPDF_SYSTEM_LIBS)
  list(APPEND _mupdf_args USE_SYSTEM_LIBS=yes USE_SYSTEM_GUMBO=no USE_SYSTEM_LCMS2=no USE_SYSTEM_MUJS=no)
endif()
set(_mupdf_xcflags "-DTOFU_CJK_EXT ${MUPDF_SANITIZE_FLAGS}")
string(STRIP "${_mupdf_xcflags}" _mupdf_xcflags)
list(APPEND _mupdf_args "XCFLAGS=${_mupdf_xcflags}" "XLIBS=${MUPDF_SANITIZE_FLAGS}" ${MUPDF_MAKE_ARGS})

# Under a Makefile generator the sub-make shares the outer build's job slots (-j); otherwise it
# gets a fixed number.
set(MUPDF_JOBS 4 CACHE STRING "Parallel jobs for MuPDF's own make when not under a Makefile generator")
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(_mupdf_make "$(MAKE)")
else()
  set(_mupdf_make make -j${MUPDF_JOBS})
endif()

add_custom_command(
  OUTPUT ${MUPDF_ROOT}/extracted.stamp
  COMMAND ${CMAKE_COMMAND} -DTARBALL=${MUPDF_TARBALL} -DSHA256=${MUPDF_SHA256} -DDEST=${MUPDF_ROOT}
          -P ${CMAKE_CURRENT_LIST_DIR}/mupdf_extract.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${MUPDF_ROOT}/extracted.stamp
  DEPENDS ${MUPDF_TARBALL} ${MUPDF_SUMS} ${CMAKE_CURRENT_LIST_DIR}/mupdf_extract.cmake
  COMMENT "Checking and extracting MuPDF ${MUPDF_VERSION}"
  VERBATIM)
add_custom_command(
  OUTPUT ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY} ${MUPDF_MUTOOL}
  COMMAND ${_mupdf_make} -C ${MUPDF_SRC} ${_mupdf_args} libs tools
  DEPENDS ${MUPDF_ROOT}/extracted.stamp ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Building MuPDF ${MUPDF_VERSION} (libmupdf.a, libmupdf-third.a, mutool)"
  VERBATIM)
add_custom_target(mupdf_build DEPENDS ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY} ${MUPDF_MUTOOL})

add_library(mupdf_all INTERFACE)
add_dependencies(mupdf_all mupdf_build)
# -isystem directories come before the compiler's own (/usr/include): these headers win over any
# /usr/include/mupdf. SYSTEM, for MuPDF's inline functions that -Wclobbered would flag.
target_include_directories(mupdf_all SYSTEM BEFORE INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(mupdf_all INTERFACE ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY})
if(MUPDF_SYSTEM_LIBS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET freetype2 harfbuzz libopenjp2 libjpeg zlib)
  find_library(MUPDF_JBIG2DEC_LIBRARY NAMES jbig2dec REQUIRED)
  target_link_libraries(mupdf_all INTERFACE PkgConfig::MUPDF_DEPS ${MUPDF_JBIG2DEC_LIBRARY})
endif()
find_package(Threads REQUIRED)
target_link_libraries(mupdf_all INTERFACE Threads::Threads m)
