# The linker. GNU ld spends most of a test program's link reading the line
# tables and symbols of the static libraries; lld links the same program in
# about a quarter of the CPU time (docs/tests.md, "Build time"), and with
# about eighty programs in the tree that is a good part of a cold build.
# lld is used when the compiler can drive it (Debian's lld package);
# -DLUMORO_LLD=OFF keeps the compiler's default linker.

option(LUMORO_LLD "Link with lld where the compiler can use it" ON)

if(LUMORO_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld LUMORO_LINKER_LLD_WORKS)
  if(LUMORO_LINKER_LLD_WORKS)
    add_link_options(-fuse-ld=lld)
    # Each program carries the line tables of every static library it links,
    # mostly long template names: about ninety programs made a test build
    # near 15 GB, more than a fresh machine's disk may hold. Compressed, a
    # program is about a quarter of that, and debuggers and backtraces read
    # the compressed sections as they are.
    check_linker_flag(CXX -Wl,--compress-debug-sections=zlib LUMORO_LINKER_COMPRESSES_DEBUG)
    if(LUMORO_LINKER_COMPRESSES_DEBUG)
      add_link_options(-Wl,--compress-debug-sections=zlib)
    endif()
  else()
    message(STATUS "lld not usable by ${CMAKE_CXX_COMPILER}; linking with the default linker")
  endif()
endif()
