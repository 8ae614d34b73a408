#!/usr/bin/python3
"""method_table.py METHODS_TSV OUTDIR

Reads the one table of the native methods, bridge/methods.tsv, and writes into
OUTDIR everything that lists them: method_table.h (the X-macro list and the
entry points' prototypes), one module-definition file per Windows target, and
methods.txt (name and descriptor, for the JVM's binding check). A file whose
text is unchanged is left alone, so that nothing rebuilds for nothing.

Also imported for its reading of the table (read_methods) by the check that
the documentation states the same failure values.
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

Method = collections.namedtuple("Method", "name result arguments failure")


def read_methods(path):
    """The table's rows, in the file's order; ValueError names a bad line."""
    methods = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, start=1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            fields = line.split("\t")
            if len(fields) != 4:
                raise ValueError(f"{where}: expected four tab-separated fields")
            name, result, arguments, failure = fields
            if result not in RESULTS:
                raise ValueError(f"{where}: unknown result type {result}")
            if failure != NONE and not re.fullmatch(RESULTS[result][2], failure):
                raise ValueError(f"{where}: {failure} is not a {result} literal")
            names = [] if arguments == NONE else arguments.split(",")
            methods.append(Method(name, result, names, failure))
    return methods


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


def method_table_h(methods):
    rows, prototypes = [], []
    for ordinal, m in enumerate(methods, start=1):
        jtype = RESULTS[m.result][0]
        failure = "nullptr" if m.failure == NONE else c_string(m.failure)
        rows.append(f"  X({m.name}, {jtype}, {len(m.arguments)}, {c_string(descriptor(m))}, "
                    f"{ordinal}, {failure}) \\\n")
        parameters = "".join(["JNIEnv*, jobject"] + [", jstring"] * len(m.arguments))
        prototypes.append(f"JNIEXPORT {jtype} JNICALL Java_qav_Native_{m.name}({parameters});\n")
    return ("// Made by the build from bridge/methods.tsv; edit that file instead.\n"
            "#pragma once\n#include <jni.h>\n\n"
            "// X(method, JNI result type, number of String arguments, descriptor, ordinal,\n"
            "//   failure value as a Java literal or nullptr where the method has none)\n"
            "#define ZOZUDU_METHODS(X) \\\n" + "".join(rows) + "\n\n"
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
    tsv, outdir = sys.argv[1], sys.argv[2]
    try:
        methods = read_methods(tsv)
    except ValueError as problem:
        print(problem, file=sys.stderr)
        return 1
    # Ordinals follow the byte order of the 32-bit export names, in every output.
    methods.sort(key=lambda m: ("_" + stdcall_name(m)).encode())
    outputs = {"method_table.h": method_table_h(methods),
               "methods.txt": "".join(f"{m.name} {descriptor(m)}\n" for m in methods)}
    for name, export_line in DEF_FILES.items():
        outputs[name] = def_file(export_line, methods)
    os.makedirs(outdir, exist_ok=True)
    for name, text in outputs.items():
        write_if_changed(os.path.join(outdir, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
