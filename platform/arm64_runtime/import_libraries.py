#!/usr/bin/python3
"""Makes the ARM64 module's import libraries, which Debian does not ship.

    import_libraries.py OUTDIR X64_DLL OPERATIONS_H MINGW_LIBDIR LIBRARY...

Each system DLL gets a module-definition file and, from it, an import library
(llvm-dlltool-14 -m arm64) naming exactly the functions the ARM64 module may
import from it: those the 64-bit DLL imports, and the operations of the
seam's table (platform/operations.h) that only the ARM64 build calls, each
found in mingw-w64's own x86-64 import library of one of the LIBRARY names
the module links. Nothing else can be linked, so the build fails when the
ARM64 module would import anything that neither the other DLLs import nor
the seam's table names.
"""
import os
import re
import subprocess
import sys

import pefile


def imports_of(dll_path):
    """{dll name: [function names]} as the DLL's import table has them."""
    pe = pefile.PE(dll_path, fast_load=True)
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    return {entry.dll.decode(): [i.name.decode() for i in entry.imports if i.name]
            for entry in pe.DIRECTORY_ENTRY_IMPORT}


def table_calls(operations_h):
    """The seam's operations that are the system's own functions."""
    with open(operations_h) as source:
        return re.findall(r"X\((\w+),\s*call,", source.read())


def exporting_library(name, libdir, libraries):
    """The DLL whose mingw-w64 x86-64 import library defines `name`."""
    for library in libraries:
        archive = os.path.join(libdir, "lib%s.a" % library)
        if not os.path.exists(archive):
            continue
        symbols = subprocess.run(["llvm-nm-14", "--defined-only", "--just-symbol-name", archive],
                                 capture_output=True, text=True, check=True).stdout.split()
        if "__imp_" + name in symbols:
            return library + ".dll"
    return None


def main():
    outdir, x64_dll, operations_h, libdir = sys.argv[1:5]
    libraries = sys.argv[5:]
    allowed = imports_of(x64_dll)
    imported = {n for names in allowed.values() for n in names}
    for name in table_calls(operations_h):
        if name in imported:
            continue
        dll = exporting_library(name, libdir, libraries)
        if not dll:
            sys.exit("import_libraries: no library among %s exports %s, a call of the seam's table"
                     % (", ".join(libraries), name))
        key = next((k for k in allowed if k.lower() == dll.lower()), dll)
        allowed.setdefault(key, []).append(name)

    os.makedirs(outdir, exist_ok=True)
    for dll, names in sorted(allowed.items()):
        base = os.path.splitext(dll)[0].lower()
        definition = os.path.join(outdir, base + ".def")
        with open(definition, "w") as out:
            out.write("LIBRARY %s\nEXPORTS\n" % dll)
            out.writelines("  %s\n" % n for n in sorted(set(names)))
        subprocess.run(["llvm-dlltool-14", "-m", "arm64", "-d", definition,
                        "-l", os.path.join(outdir, "lib%s.a" % base)], check=True)
    # The libraries the x86 builds link but the 64-bit DLL takes nothing from
    # (uuid: its identifiers are data) stay empty, so the same link line serves.
    for library in libraries:
        path = os.path.join(outdir, "lib%s.a" % library)
        if not os.path.exists(path):
            subprocess.run(["llvm-ar-14", "rc", path], check=True)


if __name__ == "__main__":
    main()
