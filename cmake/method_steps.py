#!/usr/bin/python3
"""method_steps.py SOURCE_ROOT

Run while configuring, beside the method table's generator: names each step of
README "Adding a method" that a method of bridge/methods.tsv still lacks, so
that a new row fails here, at its cause, instead of in a tier far away.

For every method of the table:
- a staging plan in the fault sweep (tests/unit/fault_sweep_test.cpp);
- a step of the probe (probe/probe.cpp), or a comment there saying
  "<method> is never called" and why;
- a Wine test that calls it (tests/wine/*.cpp), or a comment there saying
  "<method> is never called" and why;
- its declaration in java/qav/Native.java and its row in the README's
  failure table;
- a value for each String argument in bridge/arguments.tsv, for java -jar's
  report and the unit tests (the generator reads that table and names what is
  missing first).
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import method_table  # noqa: E402  (the one reader of the tables)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def named(text, method):
    """The method's name as a C++ string literal, or a comment saying why it is never called."""
    return f'"{method}"' in text or re.search(rf"//.*\b{method} is never called\b", text)


def missing_steps(root, methods):
    sweep = read(os.path.join(root, "tests", "unit", "fault_sweep_test.cpp"))
    probe = read(os.path.join(root, "probe", "probe.cpp"))
    wine = "".join(read(p) for p in sorted(glob.glob(os.path.join(root, "tests", "wine", "*.cpp"))))
    java = read(os.path.join(root, "java", "qav", "Native.java"))
    readme = read(os.path.join(root, "README.md"))
    steps = [
        ("its staging plan in tests/unit/fault_sweep_test.cpp's plans()",
         lambda m: re.search(rf'\{{"{m}",', sweep)),
        ("a step in probe/probe.cpp (or a comment there: \"{m} is never called\", and why)",
         lambda m: named(probe, m)),
        ("a Wine test in tests/wine/ that calls it (or a comment there: \"{m} is never called\", "
         "and why)", lambda m: named(wine, m)),
        ("its declaration and Javadoc in java/qav/Native.java",
         lambda m: re.search(rf"\bnative \w+ {m}\(", java)),
        ("its row in README.md's failure table", lambda m: f"| `{m}` |" in readme),
    ]
    found = []
    for m in methods:
        for step, present in steps:
            if not present(m.name):
                found.append(f"{m.name}: add " + step.format(m=m.name))
    return found


def main():
    root = sys.argv[1]
    methods = method_table.read_methods(os.path.join(root, "bridge", "methods.tsv"))
    found = missing_steps(root, methods)
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print("README \"Adding a method\" lists every step in order", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
