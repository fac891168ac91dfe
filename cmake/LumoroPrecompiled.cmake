# Precompiled headers for the test programs and the benchmarks. Every test
# batch parses GoogleTest, nlohmann/json and much of the standard library
# again, and every benchmark (one file per program, so no unity batch to share
# them) the standard library; each set is precompiled once, by a small target
# of its own, and every test program or benchmark reuses it (REUSE_FROM).
#
# GCC uses a precompiled header only where the macros it was built with are
# defined alike and no macro it reads differs, so the shared headers are
# built with no definitions but GoogleTest's own: the test programs' own
# definitions (their data folders) and their libraries' (fmt, spdlog, httplib)
# are read by none of these headers. Where a header cannot be used GCC says
# so (-Winvalid-pch) and parses the header as text, so a mismatch costs time,
# never a wrong build. clang refuses such a header outright, and the plain
# build (-DLUMORO_UNITY_BUILD=OFF) is there to check that every file includes
# what it uses, so both go without; -DLUMORO_PRECOMPILED_HEADERS=OFF turns
# them off too.
#
# Only headers from outside the tree are precompiled: a change to one of ours
# would otherwise rebuild every test program.

option(LUMORO_PRECOMPILED_HEADERS "Precompile the heavy outside headers of the test programs and benchmarks" ON)

set(LUMORO_PCH_STD_HEADERS
    <algorithm> <chrono> <condition_variable> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view> <thread> <vector>)
set(LUMORO_PCH_TESTS_HEADERS <gtest/gtest.h> <nlohmann/json.hpp> ${LUMORO_PCH_STD_HEADERS})
set(LUMORO_PCH_BENCH_HEADERS ${LUMORO_PCH_STD_HEADERS})

# lumoro_precompiled_headers(<target> TESTS|BENCH): <target> reuses the
# precompiled headers of its kind.
function(lumoro_precompiled_headers target kind)
  if(NOT LUMORO_PRECOMPILED_HEADERS OR NOT LUMORO_UNITY_BUILD OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  string(TOLOWER "lumoro_pch_${kind}" donor)
  if(NOT TARGET ${donor})
    _lumoro_pch_donor(${donor} ${kind})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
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

# The target that builds one kind's precompiled header: an object library
# of one empty file, with the flags every user of the header has.
function(_lumoro_pch_donor donor kind)
  set(stub ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Builds the precompiled headers ${kind} share.\n")
  add_library(${donor} OBJECT ${stub})
  target_compile_options(${donor} PRIVATE ${LUMORO_WARNINGS})
  if(kind STREQUAL "TESTS")
    # GoogleTest's own definitions, which its header reads.
    target_link_libraries(${donor} PRIVATE GTest::gtest)
    target_compile_options(${donor} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endif()
  target_precompile_headers(${donor} PRIVATE ${LUMORO_PCH_${kind}_HEADERS})
  _lumoro_pch_ccache(${donor})
endfunction()
