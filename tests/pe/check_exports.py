#!/usr/bin/python3
"""check_exports.py DLL METHODS_TSV 32|64|arm64 [OTHER_DLL OPERATIONS_H]

Reads the DLL's export directory independently of Windows and checks that it
is built for the machine named (x86, x86-64 or ARM64; PE32+ for the latter
two), names the module zozudu.dll and exports exactly the methods of the
table, under the names the JVM looks up, with ordinals 1.. in the names' byte
order; that it imports nothing but Windows system DLLs (a compiler runtime
DLL would be missing on a user's machine); and that it stays small (a
statically linked C++ runtime or thread library would show at once).

Given OTHER_DLL and the seam's table, it also checks that each function the
DLL imports is one OTHER_DLL imports too or an operation of the table (the
ARM64 DLL against the 64-bit one: its own runtime pieces must not bring in
anything else).
"""
import os
import re
import sys

import pefile

# The most a release DLL may weigh, in bytes: the x86 ones carry parts of
# the compiler's runtime, the ARM64 one only the few pieces it needs.
SIZE_LIMIT = {"32": 48 * 1024, "64": 48 * 1024, "arm64": 32 * 1024}

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def table_rows(path):
    """The fields of each row of one of the project's tables, comments left out."""
    with open(path, encoding="utf-8") as table:
        return [line.rstrip("\n").split("\t") for line in table
                if line.strip() and not line.startswith("#")]


# The Windows system DLLs the module may import, in lower case.
SYSTEM_DLLS = {row[0] + ".dll" for row in table_rows(os.path.join(ROOT, "platform", "system_dlls.txt"))}

# Each DLL's PE machine, by the name the test command gives it (32, 64, arm64).
MACHINES = {int(machine, 16): name
            for name, _preset, _folder, machine in table_rows(os.path.join(ROOT, "scripts", "windows-dlls.tsv"))}


def imported_functions(pe):
    return {(e.dll.decode().lower(), i.name.decode())
            for e in pe.DIRECTORY_ENTRY_IMPORT for i in e.imports if i.name}


def expected(tsv, bits):
    """The export names the JVM looks up, from the method table read here on
    purpose rather than through cmake/method_table.py: the names and their
    32-bit rule are worked out again, so that a fault of the generator that
    made the DLL's exports cannot also make what they are checked against."""
    names = []
    for row in table_rows(tsv):
        method, args = row[0], row[2]
        count = 0 if args == "-" else len(args.split(","))
        if bits == "32":
            names.append(f"_Java_qav_Native_{method}@{4 * (2 + count)}")
        else:
            names.append(f"Java_qav_Native_{method}")
    return sorted(names, key=lambda n: n.encode())


def main():
    dll, tsv, bits = sys.argv[1], sys.argv[2], sys.argv[3]
    pe = pefile.PE(dll)
    machine = MACHINES.get(pe.FILE_HEADER.Machine, "0x%X" % pe.FILE_HEADER.Machine)
    failures = []
    if machine != bits:
        failures.append(f"machine is {machine}, not {bits}")
    magic = 0x10B if bits == "32" else 0x20B
    if pe.OPTIONAL_HEADER.Magic != magic:
        failures.append("optional header magic 0x%X, not 0x%X" % (pe.OPTIONAL_HEADER.Magic, magic))
    exports = pe.DIRECTORY_ENTRY_EXPORT
    module = pe.get_string_at_rva(exports.struct.Name).decode()
    if module.lower() != "zozudu.dll":
        failures.append(f"export directory names the module {module}")
    got = [(s.ordinal, s.name.decode() if s.name else None) for s in exports.symbols]
    want = list(enumerate(expected(tsv, bits), start=1))
    if sorted(got) != want:
        failures.append(f"exports {sorted(got)}\n  expected {want}")
    imports = sorted(e.dll.decode().lower() for e in pe.DIRECTORY_ENTRY_IMPORT)
    foreign = [i for i in imports if i not in SYSTEM_DLLS]
    if foreign:
        failures.append(f"imports DLLs other than the system's: {foreign}")
    if len(sys.argv) > 5:
        allowed = imported_functions(pefile.PE(sys.argv[4]))
        with open(sys.argv[5]) as table:
            operations = set(re.findall(r"X\((\w+),\s*call,", table.read()))
        beyond = sorted(f"{d}!{n}" for d, n in imported_functions(pe)
                        if (d, n) not in allowed and n not in operations)
        if beyond:
            failures.append(f"imports what {sys.argv[4]} does not and the seam does not name: {beyond}")
    size = os.path.getsize(dll)
    if size > SIZE_LIMIT[bits]:
        failures.append(f"is {size} bytes, more than {SIZE_LIMIT[bits]}")
    for f in failures:
        print(f"{dll}: {f}")
    print(f"{dll}: {size} bytes, {len(got)} exports, imports {', '.join(imports)}: "
          + ("ok" if not failures else "FAILED"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
