# Precompiled headers for the benchmarks. Each benchmark is a program of one
# file, so no unity batch shares the standard library's headers among them;
# those are precompiled once, by a small target of their own, and every
# benchmark reuses the result (REUSE_FROM).
#
# GCC uses a precompiled header only where the macros it was built with are
# defined alike and no macro it reads differs, so the header is built with no
# definitions at all: the benchmarks' own and their libraries' (fmt, spdlog)
# are read by none of these headers. Where a header cannot be used GCC says
# so (-Winvalid-pch) and parses the header as text, so a mismatch costs time,
# never a wrong build. clang refuses such a header outright, and the plain
# build (-DLUMORO_UNITY_BUILD=OFF) is there to check that every file includes
# what it uses, so both go without; -DLUMORO_PRECOMPILED_HEADERS=OFF turns
# them off too.
#
# Restoring a precompiled header costs GCC about 2 s of system time per
# 100 MB, which is about what it saves a test batch that parses GoogleTest
# and nlohmann/json itself: measured side by side, the test batches took
# longer with them precompiled (docs/tests.md, "Build time"), so the test
# programs parse their headers as before. Only headers from outside the tree
# are precompiled: a change to one of ours would rebuild every benchmark.

option(LUMORO_PRECOMPILED_HEADERS "Precompile the standard headers the benchmarks share" ON)

set(LUMORO_PCH_BENCH_HEADERS
    <algorithm> <chrono> <condition_variable> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view> <thread> <vector>)

# lumoro_precompiled_headers(<target>): the benchmark <target> reuses the
# shared precompiled headers.
function(lumoro_precompiled_headers target)
  if(NOT LUMORO_PRECOMPILED_HEADERS OR NOT LUMORO_UNITY_BUILD OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(NOT TARGET lumoro_pch_bench)
    _lumoro_pch_donor(lumoro_pch_bench)
  endif()
  target_precompile_headers(${target} REUSE_FROM lumoro_pch_bench)
  _lumoro_pch_ccache(${target})
endfunction()

# A precompiled header is input to every compile that uses it; ccache caches
# those compiles only when told that the compiler itself checks the macros
# and time stamps the header was built with.
function(_lumoro_pch_ccache target)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    return()
  endif()
  set(sloppiness "pch_defines,time_macros")
  if(DEFINED ENV{CCACHE_SLOPPINESS})
    set(sloppiness "$ENV{CCACHE_SLOPPINESS},${sloppiness}")
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
               env CCACHE_SLOPPINESS=${sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
endfunction()

# The target that builds the precompiled header: an object library of one
# empty file, with the flags every benchmark has.
function(_lumoro_pch_donor donor)
  set(stub ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Builds the precompiled headers the benchmarks share.\n")
  add_library(${donor} OBJECT ${stub})
  target_compile_options(${donor} PRIVATE ${LUMORO_WARNINGS})
  target_precompile_headers(${donor} PRIVATE ${LUMORO_PCH_BENCH_HEADERS})
  _lumoro_pch_ccache(${donor})
endfunction()
