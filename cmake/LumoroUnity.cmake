# Unity build: the sources of a library or test program are compiled a few
# at a time as one translation unit, so the heavy headers (Qt Widgets,
# GoogleTest, nlohmann/json, Boost.Asio, FFmpeg) are parsed and their inline
# code compiled once per batch instead of once per file (docs/tests.md, "Build
# time"). -DLUMORO_UNITY_BUILD=OFF compiles every file alone
# (for debugging, or to check that a file includes what it uses).
#
# The files of one batch share one translation unit, so a name one file
# defines in an anonymous namespace, as static, or as a macro is seen by the
# files after it in its batch, and so is a `using namespace` at file scope.
# Names private to a file are therefore unique in its target (they carry the
# file's subject, e.g. kShareRowHeight rather than a second kRowHeight), and a
# file #undefs the macros it defines for itself.
#
# Batches are cut by a hash of each file's path, not by position: a file
# added to a folder joins one batch (or splits one in two) and leaves every
# other batch as it was, so a name it repeats can only collide with the few
# files of its own batch, and the other batches need no recompiling. When a
# new file does collide, the error names both files; rename the private name
# in the new file (or the older one), the way it was done across the tree.
# A file that truly cannot share a translation unit is marked with
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# and a comment saying why; files with compile options or definitions of their
# own are compiled alone anyway.

option(LUMORO_UNITY_BUILD "Compile the sources of each library and test program in batches (unity build)" ON)
set(LUMORO_UNITY_BATCH_SIZE 16 CACHE STRING "Average number of source files per unity batch")

# lumoro_unity_build(<target> [MAX_BATCH <n>]): batches for the C and C++
# sources the target has now; sources added later are compiled alone.
# MAX_BATCH (default twice LUMORO_UNITY_BATCH_SIZE) caps a batch, for a
# target whose files are each heavy (process tests, fixtures of whole
# screens): a batch of sixteen of them was a unit the build waited for.
function(lumoro_unity_build target)
  if(NOT LUMORO_UNITY_BUILD)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MAX_BATCH" "" ${ARGN})
  math(EXPR min_size "${LUMORO_UNITY_BATCH_SIZE} / 2")
  if(min_size LESS 1)
    set(min_size 1)
  endif()
  math(EXPR max_size "${LUMORO_UNITY_BATCH_SIZE} * 2")
  if(ARG_MAX_BATCH AND ARG_MAX_BATCH LESS max_size AND ARG_MAX_BATCH GREATER_EQUAL min_size)
    set(max_size ${ARG_MAX_BATCH})
  endif()
  # Past min_size files, a file starts a new batch when its hash is 0 modulo
  # `divisor`: batches average about LUMORO_UNITY_BATCH_SIZE files.
  math(EXPR divisor "${LUMORO_UNITY_BATCH_SIZE} - ${min_size}")

  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(c|cc|cpp)$")
  list(SORT sources)
  set(group "")
  set(group_size 0)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${path})
    string(MD5 hash ${path})
    string(SUBSTRING ${hash} 0 6 short_hash)
    math(EXPR cut "0x${short_hash} % ${divisor}")
    if(group STREQUAL "" OR group_size GREATER_EQUAL max_size
       OR (group_size GREATER_EQUAL min_size AND cut EQUAL 0))
      # Named after the batch's first file, so that a batch keeps its name
      # (and its object) when another batch changes.
      get_filename_component(stem ${path} NAME_WE)
      set(group "${target}_${stem}_${short_hash}")
      set(group_size 0)
    endif()
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${group})
    math(EXPR group_size "${group_size} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes the files a batch includes for headers and warns about every
  # class there that uses a type of the file's anonymous namespace (a test
  # fixture, a pimpl's private types), which is right in a source file.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endfunction()
