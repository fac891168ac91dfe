#!/usr/bin/env python3
"""Writes the lazy-loading stubs of a program's heavy shared libraries.

    lazy-stubs.py OUT_PREFIX LIBRARY.so [LIBRARY.so ...] [--open-early LIBRARY.so ...]

For every function a library exports (global, default version) it writes a
stub of the same name into OUT_PREFIX.S: a jump through a slot that, while
empty, leads to a binder, which opens the library (by its soname) on the
first call of any of its functions, looks the real function up and stores it
in the slot, so every later call is a load and one indirect jump. OUT_PREFIX.cpp holds the
names, the libraries and the binder. Linked into a program with --as-needed,
the libraries are no longer loaded at start; a library the program reaches in
any other way (a data symbol, a weak one) stays loaded as before.

Libraries named after --open-early get stubs too, and
lumoro_lazy_open_early() (in OUT_PREFIX.cpp) opens them in turn: the
program calls it on a thread of its own while its main thread has work to
do that needs none of them, so that the first call later finds them loaded.

After each opening the binder calls lumoro_lazy_library_opened(soname) if
the program defines it (a weak reference), still holding the binding lock,
so the program can set up what the opening brought in before any of it runs.

x86-64 SysV only: the stubs use only %r11 (free at a call) and the binder
keeps every argument register, so variadic functions and floating-point
arguments pass through unchanged.
"""

import re
import subprocess
import sys

# Symbols a C++ library exports that belong to the language's or another
# library's headers: our own code defines its own copies, so they must keep
# resolving to those.
FOREIGN_PREFIXES = ("_ZNSt", "_ZNKSt", "_ZSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZN4absl", "_ZNK4absl",
                    "_ZThn", "_ZTv", "_ZGV", "_ZTW", "_ZTH")
RESERVED = {"_init", "_fini", "main"}


def soname(path):
    out = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    found = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", out)
    if not found:
        sys.exit(f"lazy-stubs: {path} has no soname")
    return found.group(1)


def exported_functions(path):
    out = subprocess.run(["readelf", "--dyn-syms", "-W", path], check=True, capture_output=True,
                         text=True).stdout
    names = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 8 or fields[3] != "FUNC" or fields[4] != "GLOBAL" or fields[6] == "UND":
            continue
        if fields[5] != "DEFAULT":
            continue
        name = fields[7]
        if "@" in name:
            if "@@" not in name:
                continue  # an older, hidden version of the symbol
            name = name.split("@@")[0]
        if name in RESERVED or name.startswith("__") or name.startswith(FOREIGN_PREFIXES):
            continue
        names.append(name)
    return sorted(set(names))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    prefix, arguments = sys.argv[1], sys.argv[2:]
    split = arguments.index("--open-early") if "--open-early" in arguments else len(arguments)
    libraries = arguments[:split] + arguments[split + 1:]
    early_indices = list(range(split, len(libraries)))
    symbols = []  # (name, library index)
    sonames = []
    seen = set()
    for index, path in enumerate(libraries):
        sonames.append(soname(path))
        for name in exported_functions(path):
            if name not in seen:
                seen.add(name)
                symbols.append((name, index))

    with open(prefix + ".S", "w") as asm:
        asm.write("// Written by scripts/lazy-stubs.py; do not edit.\n")
        asm.write("    .section .note.GNU-stack,\"\",@progbits\n")
        # The slots start empty (.bss: no relocation, no page until used).
        asm.write("    .bss\n    .balign 8\n    .globl lumoro_lazy_slots\n    .hidden lumoro_lazy_slots\n"
                  f"lumoro_lazy_slots:\n    .zero {8 * max(1, len(symbols))}\n")
        asm.write("    .text\n")
        # Hidden: the program's own calls reach the stubs, while libraries
        # opened later bind straight to each other, and the program's
        # dynamic symbol table stays as small as without them.
        for i, (name, _) in enumerate(symbols):
            asm.write(f"    .globl {name}\n    .hidden {name}\n    .type {name}, @function\n    .balign 16\n"
                      f"{name}:\n"
                      f"    movq lumoro_lazy_slots+{8 * i}(%rip), %r11\n"
                      f"    testq %r11, %r11\n    jz .Lbind_{i}\n    jmp *%r11\n"
                      f".Lbind_{i}:\n    pushq ${i}\n    jmp lumoro_lazy_enter\n"
                      f"    .size {name}, .-{name}\n")
        # Entered with the symbol's index pushed over the caller's return
        # address: keeps the argument registers, asks the binder for the real
        # function, restores them and jumps there as if called directly.
        asm.write("""
    .balign 16
    .type lumoro_lazy_enter, @function
lumoro_lazy_enter:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq 8(%rbp), %rdi
    call lumoro_lazy_bind
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    addq $8, %rsp
    jmp *%r11
    .size lumoro_lazy_enter, .-lumoro_lazy_enter
""")

    with open(prefix + ".cpp", "w") as cpp:
        cpp.write("// Written by scripts/lazy-stubs.py; do not edit.\n")
        cpp.write("#include <dlfcn.h>\n#include <cstdio>\n#include <cstdlib>\n#include <mutex>\n\n")
        cpp.write("namespace {\n\nconst char* const kLibraries[] = {\n")
        for name in sonames:
            cpp.write(f"    \"{name}\",\n")
        cpp.write("};\n\nstruct LazySymbol {\n    const char* name;\n    unsigned library;\n};\n\n")
        cpp.write("const LazySymbol kSymbols[] = {\n")
        for name, index in symbols:
            cpp.write(f"    {{\"{name}\", {index}}},\n")
        cpp.write("};\n\nconst unsigned kOpenedEarly[] = {")
        cpp.write(", ".join(str(i) for i in early_indices) if early_indices else "0")
        cpp.write(f"}};\nconst unsigned kOpenedEarlyCount = {len(early_indices)};\n")
        cpp.write("\nvoid* gHandles[sizeof kLibraries / sizeof *kLibraries];\n")
        cpp.write("// Recursive: the program's hook below may call stubs of its own.\nstd::recursive_mutex gBinding;\n\n")
        cpp.write("}  // namespace\n\n")
        cpp.write("""// The program's own set-up of what an opening brought in, if it has one:
// called after each library is opened, before any of its functions runs
// (other threads' first calls wait meanwhile).
extern "C" [[gnu::weak]] void lumoro_lazy_library_opened(const char* soname);

namespace {

// The library's handle, opened on first need. A library missing at run time
// (it was there at build time) is an installation fault the program cannot
// go on from: said, then abort.
void* handleOf(unsigned library) {
    std::lock_guard<std::recursive_mutex> lock(gBinding);
    void*& handle = gHandles[library];
    if (handle) return handle;
    void* opened = dlopen(kLibraries[library], RTLD_NOW | RTLD_GLOBAL);
    if (!opened) {
        std::fprintf(stderr, "lumoro: cannot load %s: %s\\n", kLibraries[library], dlerror());
        std::abort();
    }
    handle = opened;
    if (lumoro_lazy_library_opened) lumoro_lazy_library_opened(kLibraries[library]);
    return handle;
}

}  // namespace

""")
        cpp.write("""extern "C" void* lumoro_lazy_slots[];

// The real address of stub `index`, its library opened on first need. A
// function missing at run time (it was there at build time) is an
// installation fault the program cannot go on from: said, then abort.
extern "C" __attribute__((visibility("hidden"))) void* lumoro_lazy_bind(unsigned long index) {
    const LazySymbol& symbol = kSymbols[index];
    void* address = dlsym(handleOf(symbol.library), symbol.name);
    if (!address) {
        std::fprintf(stderr, "lumoro: %s has no %s\\n", kLibraries[symbol.library], symbol.name);
        std::abort();
    }
    __atomic_store_n(&lumoro_lazy_slots[index], address, __ATOMIC_RELEASE);
    return address;
}

// Opens the libraries marked to open early, in turn; a first call of one of
// their functions meanwhile waits for its library's opening to end.
extern "C" void lumoro_lazy_open_early() {
    for (unsigned i = 0; i < kOpenedEarlyCount; ++i) handleOf(kOpenedEarly[i]);
}
""")


if __name__ == "__main__":
    main()
