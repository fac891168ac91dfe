# Shared build helpers. Every subsystem folder is one static library whose
# sources are picked up from its src/ tree and whose public headers live in
# include/<folder>/.

set(LUMORO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(LUMORO_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LUMORO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LUMORO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++-14); scripts/fuzz sets it up")
  endif()
  # Every library gets coverage feedback and the sanitizers; only the fuzz
  # programs link libFuzzer's main (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LUMORO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

set(LUMORO_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

include(LumoroLinker)
include(LumoroUnity)
include(LumoroPrecompiled)
include(LumoroLazyLibraries)
include(LumoroArchives)

# lumoro_library(<target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>] [SOURCES_DIR <dir>]
#                [SOURCES <paths...>] [EXCLUDE <paths...>])
# The sources are every C and C++ file under SOURCES_DIR (default src/), or,
# with SOURCES, the files and folders named (relative to SOURCES_DIR), less
# those under EXCLUDE. A part of a folder that is built on its own (a parser
# that its fuzz target links without the rest, docs/fuzz.md) is a library
# with SOURCES beside the folder's own, which EXCLUDEs the same paths and
# links it.
function(lumoro_library target)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "DEPS;PRIVATE_DEPS;SOURCES;EXCLUDE" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  if(ARG_SOURCES)
    _lumoro_sources_under(srcs ${ARG_SOURCES_DIR} ${ARG_SOURCES})
  else()
    _lumoro_sources_under(srcs ${ARG_SOURCES_DIR} .)
  endif()
  if(ARG_EXCLUDE)
    _lumoro_sources_under(excluded ${ARG_SOURCES_DIR} ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${excluded})
  endif()
  if(NOT srcs)
    message(STATUS "${target}: no sources yet, skipped")
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${ARG_SOURCES_DIR})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${LUMORO_WARNINGS}>)
  # A section per function, so that a program can place the functions its
  # start runs side by side (lumoro_start_order).
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  lumoro_unity_build(${target})
endfunction()

# _lumoro_sources_under(<var> <dir> <paths...>): the C and C++ files among
# <paths> (relative to <dir>) and under those that are folders.
function(_lumoro_sources_under var dir)
  set(found)
  foreach(path IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE full)
    string(REGEX REPLACE "/$" "" full "${full}")
    if(IS_DIRECTORY ${full})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${full}/*.cpp ${full}/*.c)
      list(APPEND found ${files})
    elseif(EXISTS ${full})
      list(APPEND found ${full})
    else()
      message(FATAL_ERROR "lumoro_library: ${path} is not under ${dir}")
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# lumoro_tests(<label> [DEPS <targets...>] [MAIN <target>] [UNITY_MAX_BATCH <n>])
# One test program per folder, labelled with the folder's name so that
# `ctest -L <label>` runs just that folder's tests. UNITY_MAX_BATCH: at most
# n files in a unity batch, for a folder whose test files are each heavy.
function(lumoro_tests label)
  cmake_parse_arguments(ARG "" "MAIN;TIMEOUT;UNITY_MAX_BATCH" "DEPS;SERIAL" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN lumoro_test_main)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(STATUS "${label}: no tests yet, skipped")
    return()
  endif()
  set(exe ${label}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} ${ARG_MAIN} lumoro_testsupport GTest::gtest GTest::gmock)
  target_compile_options(${exe} PRIVATE ${LUMORO_WARNINGS})
  # The test programs' own files are checks, not what ships: unoptimised
  # they compile in about two thirds of the time, while the libraries under
  # test keep the build's optimisation (docs/tests.md).
  target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  lumoro_unity_build(${exe} MAX_BATCH "${ARG_UNITY_MAX_BATCH}")
  target_compile_definitions(${exe} PRIVATE
    LUMORO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LUMORO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LUMORO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(test_properties LABELS ${label} TIMEOUT ${ARG_TIMEOUT})
  if(LUMORO_TSAN)
    # Qt's libraries are not built with ThreadSanitizer; see docs/tests.md.
    list(APPEND test_properties ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan-suppressions.txt")
  endif()
  if(LUMORO_ASAN)
    # Leak detection is on by default with AddressSanitizer here; its
    # suppressions name third-party libraries only (docs/tests.md).
    list(APPEND test_properties ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan-suppressions.txt")
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${test_properties})
  # Tests whose far end must answer within a frame or two run alone: on a
  # loaded machine a descheduled peer turns a resend into a loss.
  if(ARG_SERIAL)
    set(serial_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_serial.cmake)
    file(WRITE ${serial_file} "set_tests_properties(${ARG_SERIAL} PROPERTIES RUN_SERIAL TRUE)\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial_file})
  endif()
endfunction()

# lumoro_test_needs(<test program> <programs...>): programs the tests run
# (the application, the demo, a peer of ours). They are built before the
# test program links, but its files compile without waiting for them: the
# dependency is the link step's alone (LINK_DEPENDS on their files; the
# build uses Ninja), where add_dependencies would hold every file of the
# test program until, say, the whole application had linked.
function(lumoro_test_needs exe)
  foreach(program IN LISTS ARGN)
    set_property(TARGET ${exe} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
endfunction()
