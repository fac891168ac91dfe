# lumoro_lazy_libraries(<target> <library names...>)
# Keeps the named shared libraries (as for find_library: avcodec, SDL2, ...)
# off <target>'s start: scripts/lazy-stubs.py writes a stub for each function
# they export, linked into <target>, which opens the library on the first
# call of any of its functions. <target> links with --as-needed, so a
# library reached only through its stubs gets no DT_NEEDED entry and is not
# loaded by the dynamic loader before main(). A library still reached in
# another way (a data symbol) stays a normal dependency. Libraries named after
# OPEN_EARLY are stubbed alike, and lumoro_lazy_open_early() opens them (the
# program calls it on a thread of its own). After each opening the stubs
# call the program's lumoro_lazy_library_opened(soname), if it defines one,
# before any function of what was opened runs.
#
# The heavy media stacks pull in about two hundred libraries of their own
# (codecs, capture devices, filters), which cost the loader more than the
# rest of the program's start; docs/app.md, "Start-up".

find_package(Python3 REQUIRED COMPONENTS Interpreter)
enable_language(ASM)

function(lumoro_lazy_libraries target)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "OPEN_EARLY" ${ARGN})
  set(paths)
  set(earlyPaths)
  foreach(name IN LISTS ARG_UNPARSED_ARGUMENTS ARG_OPEN_EARLY)
    string(MAKE_C_IDENTIFIER "${name}" id)
    find_library(LUMORO_LAZY_${id} NAMES ${name} REQUIRED)
    if(name IN_LIST ARG_OPEN_EARLY)
      list(APPEND earlyPaths ${LUMORO_LAZY_${id}})
    else()
      list(APPEND paths ${LUMORO_LAZY_${id}})
    endif()
  endforeach()
  set(early)
  if(earlyPaths)
    set(early --open-early ${earlyPaths})
  endif()
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/${target}_lazy_stubs)
  add_custom_command(OUTPUT ${prefix}.S ${prefix}.cpp
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/lazy-stubs.py ${prefix} ${paths} ${early}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/lazy-stubs.py ${paths} ${earlyPaths}
    COMMENT "Lazy-loading stubs of ${target}'s heavy libraries"
    VERBATIM)
  target_sources(${target} PRIVATE ${prefix}.S ${prefix}.cpp)
  set_source_files_properties(${prefix}.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
