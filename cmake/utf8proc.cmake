# utf8proc (NFC and case folding of the one word matcher, model/text_match), built from the release
# tarball in third_party/utf8proc on every system, so that Linux and Windows match words with
# the same Unicode tables. Defines the static library target `utf8proc`.
set(UTF8PROC_VERSION 2.8.0)
set(_u8p_dir ${CMAKE_CURRENT_LIST_DIR}/../third_party/utf8proc)
cmake_path(NORMAL_PATH _u8p_dir)
set(_u8p_tarball ${_u8p_dir}/utf8proc_${UTF8PROC_VERSION}.orig.tar.gz)

file(STRINGS ${_u8p_dir}/SHA256SUMS _u8p_line REGEX "utf8proc_${UTF8PROC_VERSION}.orig.tar.gz")
string(REGEX MATCH "^[0-9a-f]+" _u8p_sum "${_u8p_line}")
file(SHA256 ${_u8p_tarball} _u8p_actual)
if(NOT _u8p_sum OR NOT _u8p_actual STREQUAL _u8p_sum)
  message(FATAL_ERROR "${_u8p_tarball}: checksum ${_u8p_actual}, expected '${_u8p_sum}' (${_u8p_dir}/SHA256SUMS)")
endif()

# Two C files and a header: extracted once when the project is configured.
set(_u8p_src ${CMAKE_BINARY_DIR}/utf8proc/utf8proc-${UTF8PROC_VERSION})
if(NOT EXISTS ${_u8p_src}/utf8proc.c)
  file(ARCHIVE_EXTRACT INPUT ${_u8p_tarball} DESTINATION ${CMAKE_BINARY_DIR}/utf8proc
       PATTERNS utf8proc-${UTF8PROC_VERSION}/utf8proc.c utf8proc-${UTF8PROC_VERSION}/utf8proc.h
                utf8proc-${UTF8PROC_VERSION}/utf8proc_data.c)
endif()

# utf8proc.c includes utf8proc_data.c itself.
add_library(utf8proc STATIC ${_u8p_src}/utf8proc.c)
target_compile_definitions(utf8proc PUBLIC UTF8PROC_STATIC)
target_include_directories(utf8proc SYSTEM PUBLIC ${_u8p_src})
