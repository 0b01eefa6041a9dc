# The Windows build (cross-built with mingw-w64, see mingw-w64.cmake): the libraries that
# Debian packages for Linux come from scripts/build-windows-deps.sh (Tcl, Tk, pixman, in
# QUOREL_WIN_DEPS), Debian's header-only nlohmann-json and GoogleTest's sources. The targets
# carry the names of the Linux build's packages, so that the rest of the build is shared.

set(QUOREL_WIN_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Cross-built Tcl, Tk and pixman (scripts/build-windows-deps.sh)")
foreach(f lib/libtcl86.dll.a lib/libtk86.dll.a lib/libpixman-1.a)
  if(NOT EXISTS ${QUOREL_WIN_DEPS}/${f})
    message(FATAL_ERROR "${QUOREL_WIN_DEPS}/${f} is missing: run scripts/build-windows-deps.sh first (make windows does)")
  endif()
endforeach()
# The folder is a link into the vendored-library cache, and the file beside it changes when the
# script links another build of them: the DLLs and scripts copied below are copied again.
if(EXISTS ${QUOREL_WIN_DEPS}.key)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUOREL_WIN_DEPS}.key)
endif()

add_library(PkgConfig::TK INTERFACE IMPORTED)
target_include_directories(PkgConfig::TK INTERFACE ${QUOREL_WIN_DEPS}/include)
target_link_libraries(PkgConfig::TK INTERFACE ${QUOREL_WIN_DEPS}/lib/libtk86.dll.a ${QUOREL_WIN_DEPS}/lib/libtcl86.dll.a)

add_library(PkgConfig::PIXMAN INTERFACE IMPORTED)
target_include_directories(PkgConfig::PIXMAN INTERFACE ${QUOREL_WIN_DEPS}/include/pixman-1)
target_link_libraries(PkgConfig::PIXMAN INTERFACE ${QUOREL_WIN_DEPS}/lib/libpixman-1.a)

# Random UUIDs come from the system (BCryptGenRandom), not from libuuid.
add_library(PkgConfig::UUID INTERFACE IMPORTED)
target_link_libraries(PkgConfig::UUID INTERFACE bcrypt)

# Only nlohmann's own headers are seen, not the rest of the Linux /usr/include.
set(_json_dir ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${_json_dir})
if(NOT EXISTS ${_json_dir}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${_json_dir}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${_json_dir})

if(QUOREL_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# MuPDF with every third-party library from its own tarball.
set(MUPDF_SYSTEM_LIBS OFF)
set(MUPDF_CC x86_64-w64-mingw32-gcc-posix)
set(MUPDF_MAKE_ARGS OS=mingw-cross CXX=x86_64-w64-mingw32-g++-posix AR=x86_64-w64-mingw32-ar
    HAVE_OBJCOPY=no HAVE_PTHREAD=no)
# deskew.c uses SSE 4.1 intrinsics.
set(MUPDF_EXTRA_XCFLAGS -msse4.1)
include(${CMAKE_CURRENT_LIST_DIR}/mupdf.cmake)

# The tarball's OpenJPEG predates the allocation hooks that MuPDF 1.27's load-jpx.c provides
# (fz_opj_malloc, …): its own allocator is linked in, as the Linux build gets with the
# system's OpenJPEG.
set(_opj_dir ${MUPDF_SRC}/thirdparty/openjpeg/src/lib/openjp2)
set_source_files_properties(${_opj_dir}/opj_malloc.c PROPERTIES GENERATED TRUE)
add_library(openjpeg_malloc STATIC ${_opj_dir}/opj_malloc.c)
add_dependencies(openjpeg_malloc mupdf_build)
target_include_directories(openjpeg_malloc PRIVATE ${_opj_dir})
target_compile_definitions(openjpeg_malloc PRIVATE OPJ_STATIC OPJ_HAVE_INTTYPES_H OPJ_HAVE_STDINT_H MUTEX_pthread=0)
target_link_libraries(mupdf_all INTERFACE openjpeg_malloc)

# The programs carry their C and C++ runtimes: nothing to install beside the Tcl/Tk DLLs.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 UNICODE _UNICODE)
add_link_options(-static)

# Tcl/Tk's DLLs and scripts beside the programs, as in the distributed folder, so that the
# tests run the programs as they are shipped.
set(QUOREL_WIN_RUNTIME_DLLS ${QUOREL_WIN_DEPS}/bin/tcl86.dll ${QUOREL_WIN_DEPS}/bin/tk86.dll ${QUOREL_WIN_DEPS}/bin/zlib1.dll)
file(COPY ${QUOREL_WIN_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR})
file(COPY ${QUOREL_WIN_DEPS}/lib/tcl8 ${QUOREL_WIN_DEPS}/lib/tcl8.6 ${QUOREL_WIN_DEPS}/lib/tk8.6
     DESTINATION ${CMAKE_BINARY_DIR}/lib PATTERN demos EXCLUDE)

# The fonts the program ships for the characters a Windows installation may lack a face for
# (Wine has none of the Windows faces): DejaVu Sans and Droid Sans Fallback, from Debian.
set(QUOREL_WIN_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
set(QUOREL_WIN_FONT_LICENCES /usr/share/doc/fonts-dejavu-core/copyright
    /usr/share/doc/fonts-droid-fallback/copyright)
foreach(f ${QUOREL_WIN_FONTS} ${QUOREL_WIN_FONT_LICENCES})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: run scripts/install-deps.sh --windows")
  endif()
endforeach()
file(COPY ${QUOREL_WIN_FONTS} DESTINATION ${CMAKE_BINARY_DIR}/fonts)

# `dist`: the folder that runs on Windows without installing anything, and its zip.
set(QUOREL_DIST ${CMAKE_BINARY_DIR}/dist/Quorel)
set(QUOREL_ZIP ${CMAKE_BINARY_DIR}/dist/Quorel-${PROJECT_VERSION}-windows-x64.zip)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUOREL_DIST} ${QUOREL_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUOREL_DIST}/lib ${QUOREL_DIST}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quorel> $<TARGET_FILE:quorel-cli>
          ${QUOREL_WIN_RUNTIME_DLLS} ${QUOREL_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/lib ${QUOREL_DIST}/lib
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/lang ${QUOREL_DIST}/lang
  COMMAND ${CMAKE_COMMAND} -E copy ${QUOREL_WIN_FONTS} ${QUOREL_DIST}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-core/copyright ${QUOREL_DIST}/fonts/DejaVu-copyright.txt
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-droid-fallback/copyright ${QUOREL_DIST}/fonts/Droid-copyright.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${QUOREL_WIN_DEPS}/src/tcl/license.terms ${QUOREL_DIST}/lib/tcl-license.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${MUPDF_SRC}/COPYING ${QUOREL_DIST}/MuPDF-COPYING.txt
  COMMAND ${CMAKE_STRIP} ${QUOREL_DIST}/quorel.exe ${QUOREL_DIST}/quorel-cli.exe
  COMMAND zip -qr9 ${QUOREL_ZIP} Quorel
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/dist
  DEPENDS quorel quorel-cli
  COMMENT "Windows folder ${QUOREL_DIST} and ${QUOREL_ZIP}"
  VERBATIM)
