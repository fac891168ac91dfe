# lumoro_archive(<target> <pkg-config module> [DEPS <link items...>])
# An interface target that links the module's own library from its static
# archive (lib<name>.a) with the module's include folders and flags, and the
# given DEPS (shared as usual). Used for the libraries every start would
# otherwise load and bind whole (SQLite, libre, librem: Debian builds them
# with immediate binding, about 2,500 symbol look-ups at each start); linked
# in, the program keeps only the parts it calls and binds none of them.
find_package(PkgConfig REQUIRED)

function(lumoro_archive target module)
  if(TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(MAKE_C_IDENTIFIER "${module}" id)
  pkg_check_modules(LUMORO_ARCHIVE_${id} REQUIRED ${module})
  list(GET LUMORO_ARCHIVE_${id}_LIBRARIES 0 name)
  find_library(LUMORO_ARCHIVE_${id}_FILE NAMES lib${name}.a HINTS ${LUMORO_ARCHIVE_${id}_LIBRARY_DIRS} REQUIRED)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${LUMORO_ARCHIVE_${id}_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${LUMORO_ARCHIVE_${id}_CFLAGS_OTHER}"
    INTERFACE_LINK_LIBRARIES "${LUMORO_ARCHIVE_${id}_FILE};${ARG_DEPS}")
endfunction()
