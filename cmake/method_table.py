#!/usr/bin/python3
"""method_table.py METHODS_TSV ARGUMENTS_TSV OUTDIR

Reads the one table of the native methods, bridge/methods.tsv, with the
arguments each method succeeds with, bridge/arguments.tsv, and writes into
OUTDIR everything that lists them: method_table.h (the X-macro lists and the
entry points' prototypes), one module-definition file per Windows target, and
methods.txt (name and descriptor, for the JVM's binding check). A file whose
text is unchanged is left alone, so that nothing rebuilds for nothing.

The one reader of the tables in Python: the checks of the documentation and
of the release import it (read_methods, read_arguments, and read_windows_dlls
for scripts/windows-dlls.tsv); method_steps.py too. The 32-bit export name is made here alone (stdcall_name), and reaches
the test programs through method_table.h.
"""
import collections
import os
import re
import sys

# Per Java result: the JNI type, the descriptor, and the form a failure value
# of that type takes (a Java literal).
RESULTS = {
    "int": ("jint", "I", r"-?[0-9]+"),
    "long": ("jlong", "J", r"-?[0-9]+"),
    "float": ("jfloat", "F", r"-?[0-9]+(\.[0-9]+)?"),
    "boolean": ("jboolean", "Z", r"true|false"),
    "String": ("jstring", "Ljava/lang/String;", r'null|"[^"\\]*"'),
}

# "-" in the arguments column: no arguments; in the failure column: the
# method has no failure to report.
NONE = "-"

# What a method changes, the table's last column: only a method that
# changes nothing is called by java -jar's report.
CHANGES = ("nothing", "registry", "files", "current-directory", "machine")

# The places an argument of bridge/arguments.tsv may name, which each caller
# fills in for the machine it runs on.
PLACES = ("{windows}", "{root}", "{temp}")

Method = collections.namedtuple("Method", "name result arguments failure changes")
Argument = collections.namedtuple("Argument", "method name value")


def rows(path, columns):
    """(place, fields) for each row of a tab-separated table; ValueError names a bad line."""
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, start=1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            fields = line.split("\t")
            if len(fields) != columns:
                raise ValueError(f"{where}: expected {columns} tab-separated fields")
            yield where, fields


def read_methods(path):
    """The table's rows, in the file's order; ValueError names a bad line."""
    methods = []
    for where, (name, result, arguments, failure, changes) in rows(path, 5):
        if any(m.name == name for m in methods):
            raise ValueError(f"{where}: a second row for {name}")
        if result not in RESULTS:
            raise ValueError(f"{where}: unknown result type {result}")
        if failure != NONE and not re.fullmatch(RESULTS[result][2], failure):
            raise ValueError(f"{where}: {failure} is not a {result} literal")
        if changes not in CHANGES:
            raise ValueError(f"{where}: it changes {changes!r}, not one of {', '.join(CHANGES)}")
        names = [] if arguments == NONE else arguments.split(",")
        methods.append(Method(name, result, names, failure, changes))
    return methods


def read_arguments(path, methods):
    """Each method's arguments, {name: [Argument...]} in the order it takes
    them; ValueError names a row that belongs to no argument, or a method
    whose arguments are not all there in its order."""
    known = {m.name: m for m in methods}
    found = {m.name: [] for m in methods}
    for where, (method, name, value) in rows(path, 3):
        if method not in known:
            raise ValueError(f"{where}: no method {method} in the method table")
        taken = known[method].arguments
        position = len(found[method])
        if position >= len(taken) or taken[position] != name:
            expected = taken[position] if position < len(taken) else "no further argument"
            raise ValueError(f"{where}: {method}'s next argument is {expected}, not {name}")
        for place in re.findall(r"\{[^}]*\}", value):
            if place not in PLACES:
                raise ValueError(f"{where}: {place} is none of {', '.join(PLACES)}")
        found[method].append(Argument(method, name, value))
    for m in methods:
        missing = m.arguments[len(found[m.name]):]
        if missing:
            raise ValueError(f"{path}: no value for {m.name}'s {', '.join(missing)}: "
                             f"a row each, with which {m.name} succeeds")
    return found


WindowsDll = collections.namedtuple("WindowsDll", "name preset folder machine")


def read_windows_dlls(path):
    """The release's Windows DLLs (scripts/windows-dlls.tsv), in build order."""
    return [WindowsDll(name, preset, folder, int(machine, 16))
            for _where, (name, preset, folder, machine) in rows(path, 4)]


def stack_bytes(method):
    """What a 32-bit stdcall entry point takes off the stack: the environment,
    the class reference and one reference per String."""
    return 4 * (2 + len(method.arguments))


def stdcall_name(method):
    return f"Java_qav_Native_{method.name}@{stack_bytes(method)}"


def descriptor(method):
    return "(" + "Ljava/lang/String;" * len(method.arguments) + ")" + RESULTS[method.result][1]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# The export line of each module-definition file. 32-bit: the name the JVM
# looks up (stdcall-decorated, with the leading underscore) bound to the
# compiler's symbol; the other targets export the plain JNI name.
DEF_FILES = {
    "zozudu-win32.def": lambda m: f"_{stdcall_name(m)} = {stdcall_name(m)}",
    "zozudu-win64.def": lambda m: f"Java_qav_Native_{m.name}",
}


def method_table_h(methods, arguments):
    rows, prototypes, values = [], [], []
    for ordinal, m in enumerate(methods, start=1):
        jtype = RESULTS[m.result][0]
        failure = "nullptr" if m.failure == NONE else c_string(m.failure)
        rows.append(f"  X({m.name}, {jtype}, {len(m.arguments)}, {c_string(descriptor(m))}, "
                    f"{ordinal}, {failure}, {m.changes.replace('-', '_')}, "
                    f"{c_string(stdcall_name(m))}) \\\n")
        parameters = "".join(["JNIEnv*, jobject"] + [", jstring"] * len(m.arguments))
        prototypes.append(f"JNIEXPORT {jtype} JNICALL Java_qav_Native_{m.name}({parameters});\n")
        values += [f"  X({a.method}, {c_string(a.name)}, {c_string(a.value)}) \\\n"
                   for a in arguments[m.name]]
    return ("// Made by the build from bridge/methods.tsv and bridge/arguments.tsv; edit those\n"
            "// files instead.\n"
            "#pragma once\n#include <jni.h>\n\n"
            "// X(method, JNI result type, number of String arguments, descriptor, ordinal,\n"
            "//   failure value as a Java literal or nullptr where the method has none,\n"
            "//   what it changes, its 32-bit stdcall name)\n"
            "#define ZOZUDU_METHODS(X) \\\n" + "".join(rows) + "\n\n"
            "// X(method, argument, a value it succeeds with), in the order the method\n"
            "//   takes them; {windows}, {root} and {temp} stand for places\n"
            "#define ZOZUDU_SUCCEEDING_ARGUMENTS(X) \\\n" + "".join(values) + "\n\n"
            'extern "C" {\n' + "".join(prototypes) + "}\n")


def def_file(export_line, methods):
    lines = [f"  {export_line(m)} @{ordinal}\n" for ordinal, m in enumerate(methods, start=1)]
    return 'LIBRARY "zozudu.dll"\nEXPORTS\n' + "".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as new:
        new.write(text)


def main():
    methods_tsv, arguments_tsv, outdir = sys.argv[1], sys.argv[2], sys.argv[3]
    try:
        methods = read_methods(methods_tsv)
        arguments = read_arguments(arguments_tsv, methods)
    except ValueError as problem:
        print(problem, file=sys.stderr)
        return 1
    # Ordinals follow the byte order of the 32-bit export names, in every output.
    methods.sort(key=lambda m: ("_" + stdcall_name(m)).encode())
    outputs = {"method_table.h": method_table_h(methods, arguments),
               "methods.txt": "".join(f"{m.name} {descriptor(m)}\n" for m in methods)}
    for name, export_line in DEF_FILES.items():
        outputs[name] = def_file(export_line, methods)
    os.makedirs(outdir, exist_ok=True)
    for name, text in outputs.items():
        write_if_changed(os.path.join(outdir, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
