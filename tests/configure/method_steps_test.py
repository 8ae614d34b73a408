#!/usr/bin/python3
"""The configure-time checks of the method tables, against a copy of the tree
with a method added to the table and nothing else: each step of README
"Adding a method" it lacks is named, and each step done is no longer named,
so that neither check can pass everything unseen."""
import glob
import os
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "cmake"))
import method_steps  # noqa: E402
import method_table  # noqa: E402

# What configuring reads, copied so that the copies can be changed.
FILES = ["bridge/methods.tsv", "bridge/arguments.tsv", "tests/unit/fault_sweep_test.cpp",
         "probe/probe.cpp", "java/qav/Native.java", "README.md"] + [
             os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, "tests", "wine", "*.cpp"))]


class MethodSteps(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        for name in FILES:
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, name), self.path(name))

    def tearDown(self):
        shutil.rmtree(self.tree)

    def path(self, name):
        return os.path.join(self.tree, name)

    def append(self, name, text):
        with open(self.path(name), "a", encoding="utf-8") as f:
            f.write(text)

    def missing(self):
        methods = method_table.read_methods(self.path("bridge/methods.tsv"))
        return method_steps.missing_steps(self.tree, methods)

    def test_the_tree_lacks_no_step(self):
        self.assertEqual(method_steps.missing_steps(ROOT, method_table.read_methods(
            os.path.join(ROOT, "bridge", "methods.tsv"))), [])

    def test_a_new_row_is_told_each_step_it_lacks_until_it_has_it(self):
        self.append("bridge/methods.tsv", "getPlantedName\tString\t-\tnull\tnothing\n")
        lacking = [line for line in self.missing() if line.startswith("getPlantedName: ")]
        for step in ("fault_sweep_test.cpp", "probe/probe.cpp", "tests/wine/", "Native.java",
                     "failure table"):
            self.assertEqual(len([line for line in lacking if step in line]), 1, (step, lacking))
        self.assertEqual(len(lacking), 5, lacking)

        self.append("tests/unit/fault_sweep_test.cpp", '      {"getPlantedName", {}},\n')
        self.append("probe/probe.cpp", '    {"getPlantedName", {}},\n')
        self.append("tests/wine/launch_test.cpp", '  call_string("getPlantedName");\n')
        self.append("java/qav/Native.java", "    public static native String getPlantedName();\n")
        self.append("README.md", "| `getPlantedName` | `String` | null |\n")
        self.assertEqual(self.missing(), [])

    def test_a_method_never_called_by_the_probe_or_wine_says_so(self):
        self.append("bridge/methods.tsv", "powerOff\tint\t-\t0\tmachine\n")
        self.append("probe/probe.cpp", "// powerOff is never called: it would stop the machine.\n")
        self.append("tests/wine/launch_test.cpp", "// powerOff is never called here either.\n")
        lacking = " ".join(self.missing())
        self.assertNotIn("probe", lacking)
        self.assertNotIn("tests/wine/", lacking)
        self.assertIn("fault_sweep_test.cpp", lacking)

    def test_an_argument_without_a_value_is_named(self):
        self.append("bridge/methods.tsv", "getPlantedNameOf\tString\tdomain,account\t\"\"\tnothing\n")
        methods = method_table.read_methods(self.path("bridge/methods.tsv"))
        with self.assertRaisesRegex(ValueError, "no value for getPlantedNameOf's domain, account"):
            method_table.read_arguments(self.path("bridge/arguments.tsv"), methods)
        self.append("bridge/arguments.tsv", "getPlantedNameOf\taccount\tx\n")
        with self.assertRaisesRegex(ValueError, "getPlantedNameOf's next argument is domain, not account"):
            method_table.read_arguments(self.path("bridge/arguments.tsv"), methods)

    def test_a_bad_change_or_place_is_named(self):
        self.append("bridge/methods.tsv", "getPlantedName\tString\t-\tnull\tthe user\n")
        with self.assertRaisesRegex(ValueError, "changes 'the user'"):
            method_table.read_methods(self.path("bridge/methods.tsv"))
        methods = method_table.read_methods(os.path.join(ROOT, "bridge", "methods.tsv"))
        self.append("bridge/arguments.tsv", "chdir\tpath\t{home}\n")
        with self.assertRaisesRegex(ValueError, "next argument is no further argument, not path"):
            method_table.read_arguments(self.path("bridge/arguments.tsv"), methods)


if __name__ == "__main__":
    unittest.main()
