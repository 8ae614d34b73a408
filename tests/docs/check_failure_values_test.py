#!/usr/bin/python3
"""The failure-value check against copies of the README and Native.java with
one disagreement planted in each, so that a check that passes everything
cannot go unseen."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import check_failure_values as check  # noqa: E402
from method_table import read_methods  # noqa: E402  (put on the path by the check)


def read(*path):
    with open(os.path.join(ROOT, *path), encoding="utf-8") as f:
        return f.read()


METHODS = read_methods(os.path.join(ROOT, "bridge", "methods.tsv"))
README = read("README.md")
JAVA = read("java", "qav", "Native.java")


def replaced(text, old, new):
    assert text.count(old) == 1, old
    return text.replace(old, new)


# One disagreement planted in a copy of a document: (document, the text
# replaced, its replacement, the method the check must name).
PLANTED = [
    ("README", "| `chdir` | `int` | -1 |", "| `chdir` | `int` | 0 |", "chdir"),
    # a value before a reader's note
    ("README", '| `getCurrentDir` | `String` | "" (also', '| `getCurrentDir` | `String` | null (also',
     "getCurrentDir"),
    ("README", "| `isHD` | `boolean` |", "| `isHD` | `int` |", "isHD"),
    ("README", "| `reboot` | `int` | 0 |\n", "", "reboot"),
    ("Native.java", "or null when the system\n     *         refuses it",
     "or the empty string when the\n     *         system refuses it", "getComputerName"),
    # a method that has no failure value says that it always answers alike
    ("Native.java", "@return the exit code, always 0", "@return the exit code", "desWin"),
]

# One failure value changed in the table, which the documents must then
# contradict: (method, value, the documents that must be named).
CHANGED = [
    ("getCurrentDir", "null", ["README", "Native.java"]),
    # getDriveType's @return says null only for a String the JVM could not
    # lend, and "a null root": neither states null as its failure value.
    ("getDriveType", "null", ["README", "Native.java"]),
]


class FailureValueCheck(unittest.TestCase):
    def assertNamed(self, found, document, method):
        self.assertTrue(any(line.startswith(document) and method in line for line in found),
                        f"nothing from {document} naming {method} in {found}")

    def test_the_committed_files_agree(self):
        self.assertEqual(check.problems(METHODS, README, JAVA), [])

    def test_each_planted_disagreement_is_found(self):
        for document, old, new, method in PLANTED:
            with self.subTest(document=document, method=method):
                readme, java = README, JAVA
                if document == "README":
                    readme = replaced(README, old, new)
                else:
                    java = replaced(JAVA, old, new)
                self.assertNamed(check.problems(METHODS, readme, java), document, method)

    def test_a_changed_table_value_is_found_in_each_document(self):
        for method, value, documents in CHANGED:
            methods = [m._replace(failure=value) if m.name == method else m for m in METHODS]
            found = check.problems(methods, README, JAVA)
            for document in documents:
                with self.subTest(method=method, document=document):
                    self.assertNamed(found, document, method)


if __name__ == "__main__":
    unittest.main()
