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
#   MUPDF_CC              the C compiler MuPDF is built with (default: cc)
#   MUPDF_MAKE_ARGS       extra arguments for MuPDF's make (a cross-build sets OS, AR, ...)
#   MUPDF_EXTRA_XCFLAGS   more compiler flags for MuPDF (a cross-build's -msse4.1), may be empty
#   MUPDF_SYSTEM_LIBS     ON: freetype, harfbuzz, libjpeg, openjpeg, jbig2dec and zlib from the
#                         system (pkg-config); OFF: all from the tarball's thirdparty/
#
# The build runs once per cache folder (see below): a build tree with nothing changed only
# checks that the folder is there and compares the libraries.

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

# Features the project does not use stay out (smaller, faster to build). TOFU_CJK_EXT: the
# tarball leaves out the two large CJK fallback fonts.
if(NOT DEFINED MUPDF_CC)
  set(MUPDF_CC cc)
endif()
set(_mupdf_args
  build=release
  mujs=no html=no xps=no svg=no extract=no brotli=no barcode=no
  HAVE_X11=no HAVE_GLUT=no HAVE_CURL=no HAVE_LIBCRYPTO=no tesseract=no)
if(MUPDF_SYSTEM_LIBS)
  list(APPEND _mupdf_args USE_SYSTEM_LIBS=yes USE_SYSTEM_GUMBO=no USE_SYSTEM_LCMS2=no USE_SYSTEM_MUJS=no)
endif()
set(_mupdf_xcflags "-DTOFU_CJK_EXT ${MUPDF_EXTRA_XCFLAGS} ${MUPDF_SANITIZE_FLAGS}")
string(STRIP "${_mupdf_xcflags}" _mupdf_xcflags)
list(APPEND _mupdf_args "XCFLAGS=${_mupdf_xcflags}" "XLIBS=${MUPDF_SANITIZE_FLAGS}" ${MUPDF_MAKE_ARGS})
# A cross-build needs no mutool (and MuPDF's own link line for it fails under mingw-w64).
if(CMAKE_CROSSCOMPILING)
  set(_mupdf_goals libs)
else()
  set(_mupdf_goals libs tools)
endif()
if(MUPDF_SYSTEM_LIBS)
  find_package(PkgConfig REQUIRED)
  set(_mupdf_modules freetype2 harfbuzz libopenjp2 libjpeg zlib)
  pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET ${_mupdf_modules})
  find_library(MUPDF_JBIG2DEC_LIBRARY NAMES jbig2dec REQUIRED)
endif()

# The built MuPDF is kept outside the build tree, in the vendored-library cache, in a folder
# named after everything its build depends on: the tarball, the patch series applied to it
# (third_party/mupdf/patches), the build script, the arguments (a sanitizer build gets a folder
# of its own), the compiler and the system libraries it is built against. Other build trees and
# fresh clones reuse it; any change builds a new folder beside it.
if(DEFINED ENV{QUOREL_CACHE_DIR})
  set(_cache_default $ENV{QUOREL_CACHE_DIR})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_cache_default $ENV{XDG_CACHE_HOME}/quorel)
elseif(DEFINED ENV{HOME})
  set(_cache_default $ENV{HOME}/.cache/quorel)
else()
  set(_cache_default ${CMAKE_BINARY_DIR}/vendor-cache)
endif()
set(QUOREL_VENDOR_CACHE ${_cache_default} CACHE PATH "Where the vendored libraries are kept once built")
set(_mupdf_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-mupdf.sh)
set(_mupdf_apply ${CMAKE_CURRENT_LIST_DIR}/../scripts/apply-patches.sh)
set(_mupdf_patches ${CMAKE_CURRENT_LIST_DIR}/../third_party/mupdf/patches)
cmake_path(NORMAL_PATH _mupdf_script)
cmake_path(NORMAL_PATH _mupdf_apply)
cmake_path(NORMAL_PATH _mupdf_patches)
# The fixes are the patch series: the series, every patch file by name and contents (one the
# series does not name stops the build) and the script that applies them.
file(GLOB _mupdf_patch_files CONFIGURE_DEPENDS ${_mupdf_patches}/*.patch)
set(_mupdf_fixes ${_mupdf_patches}/series ${_mupdf_patch_files} ${_mupdf_apply})
set(_mupdf_fixes_text)
foreach(f ${_mupdf_fixes})
  file(SHA256 ${f} _sum)
  cmake_path(GET f FILENAME _name)
  string(APPEND _mupdf_fixes_text "${_name} ${_sum}\n")
endforeach()
string(SHA256 _mupdf_fixes_sum "${_mupdf_fixes_text}")
# A change of the fixes or of the script configures again, and so names another folder.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_mupdf_fixes} ${_mupdf_script})
file(SHA256 ${_mupdf_script} _mupdf_script_sum)
execute_process(COMMAND ${MUPDF_CC} --version OUTPUT_VARIABLE _mupdf_cc_version ERROR_QUIET)
if(NOT _mupdf_cc_version)
  message(FATAL_ERROR "${MUPDF_CC} --version says nothing: no C compiler to build MuPDF with")
endif()
set(_mupdf_system_versions)
foreach(m ${_mupdf_modules})
  list(APPEND _mupdf_system_versions "${m} ${MUPDF_DEPS_${m}_VERSION}")
endforeach()
string(JOIN "\n" _mupdf_key_text "mupdf cache 1" ${MUPDF_SHA256} ${_mupdf_fixes_sum}
       ${_mupdf_script_sum} "${_mupdf_args}" "${_mupdf_goals}" "${_mupdf_cc_version}"
       "${_mupdf_system_versions}")
string(SHA256 _mupdf_key "${_mupdf_key_text}")
string(SUBSTRING ${_mupdf_key} 0 20 _mupdf_key)

set(MUPDF_ROOT ${QUOREL_VENDOR_CACHE}/mupdf-${MUPDF_VERSION}-${_mupdf_key})
set(MUPDF_SRC ${MUPDF_ROOT}/mupdf-${MUPDF_VERSION})
set(MUPDF_INCLUDE_DIR ${MUPDF_SRC}/include)
set(MUPDF_MUTOOL ${MUPDF_ROOT}/out/mutool${CMAKE_EXECUTABLE_SUFFIX})
# The libraries are copied into the build tree, so that the programs are linked anew whenever
# the folder changes, also to an older one taken again from the cache.
set(MUPDF_LIBRARY ${CMAKE_BINARY_DIR}/mupdf/libmupdf.a)
set(MUPDF_THIRD_LIBRARY ${CMAKE_BINARY_DIR}/mupdf/libmupdf-third.a)

# With ccache, a new folder compiles again only the sources that its fixes changed.
find_program(QUOREL_CCACHE ccache)
if(QUOREL_CCACHE)
  list(APPEND _mupdf_args "CC=${QUOREL_CCACHE} ${MUPDF_CC}")
else()
  list(APPEND _mupdf_args "CC=${MUPDF_CC}")
endif()

# Under a Makefile generator the sub-make shares the outer build's job slots (-j); otherwise it
# gets a fixed number.
set(MUPDF_JOBS 4 CACHE STRING "Parallel jobs for MuPDF's own make when not under a Makefile generator")
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(_mupdf_make "$(MAKE)")
else()
  set(_mupdf_make make -j${MUPDF_JOBS})
endif()

# Runs at every build: a no-op but for a look at the cache while the folder is there, it builds
# the folder again when it went (deleted to free space) and copies the libraries only when they
# differ from the build tree's.
add_custom_target(mupdf_build
  COMMAND bash ${_mupdf_script} ${MUPDF_ROOT} ${MUPDF_TARBALL} ${MUPDF_SHA256} ${CMAKE_BINARY_DIR}/mupdf
          ${_mupdf_goals} -- ${_mupdf_make} ${_mupdf_args}
  BYPRODUCTS ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY}
  COMMENT "MuPDF ${MUPDF_VERSION} from ${MUPDF_ROOT} (built there when missing)"
  VERBATIM)

add_library(mupdf_all INTERFACE)
add_dependencies(mupdf_all mupdf_build)
# -isystem directories come before the compiler's own (/usr/include): these headers win over any
# /usr/include/mupdf. SYSTEM, for MuPDF's inline functions that -Wclobbered would flag.
target_include_directories(mupdf_all SYSTEM BEFORE INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(mupdf_all INTERFACE ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY})
if(MUPDF_SYSTEM_LIBS)
  target_link_libraries(mupdf_all INTERFACE PkgConfig::MUPDF_DEPS ${MUPDF_JBIG2DEC_LIBRARY})
endif()
find_package(Threads REQUIRED)
target_link_libraries(mupdf_all INTERFACE Threads::Threads m)
