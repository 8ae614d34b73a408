#!/usr/bin/python3
"""check_failure_values.py [ROOT]

The method table (bridge/methods.tsv) is where each method's failure value is
kept; the README's failure table and each method's Javadoc @return state it
again for readers. Fails, naming each, where they disagree with the table:

- the README's table must have one row per method, with its result type, and
  its "on failure" cell must start with the value ("none" where the table has
  "-"); what follows the value is the reader's note and is not compared;
- java/qav/Native.java must declare each method with its result type, and its
  @return must name the value as an answer (not "a null root"): the literal
  itself, "the empty string" for "", "always" for a method that has none. The clause about a String argument the
  JVM could not lend is left out, since every method answers that alike.
"""
import os
import re
import sys

SOURCES = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCES, "cmake"))
import method_table  # noqa: E402  (the build's own reading of the table)


def readme_rows(readme):
    """{method: (result, on-failure cell)} from the table after "Failure values"."""
    rows = {}
    text = readme[readme.index("**Failure values.**"):]
    for line in text.splitlines()[1:]:
        match = re.fullmatch(r"\| `(\w+)` \| `(\w+)` \| (.*) \|", line.strip())
        if match:
            rows[match.group(1)] = (match.group(2), match.group(3))
        elif rows and not line.startswith("|"):
            break  # the table's end
    return rows


def value_part(cell):
    """The leading value of an "on failure" cell: a quoted text or one word."""
    if cell.startswith('"'):
        return cell[:cell.index('"', 1) + 1]
    word = re.match(r"[^\s:;(]+", cell)
    return word.group(0) if word else ""


def javadoc_returns(java):
    """{method: (result, @return text)} for each native method."""
    found = {}
    for match in re.finditer(r"/\*\*((?:(?!\*/).)*)\*/\s*public static native (\w+) (\w+)\(",
                             java, re.S):
        comment, result, name = match.groups()
        lines = [re.sub(r"^\s*\*\s?", "", line) for line in comment.splitlines()]
        text = " ".join(lines)
        returns = re.search(r"@return\s+(.*?)(?=\s@\w|\Z)", text, re.S)
        found[name] = (result, " ".join(returns.group(1).split()) if returns else "")
    return found


# After a value the @return answers, the next word (if any) says when; a
# value followed by a noun is an adjective ("a null root"), not an answer.
AS_ANSWER = r"(?![\w.])(?!\s+(?!(?:when|for|also|otherwise)\b)[a-z])"


def names_value(returns, failure):
    clauses = [c for c in returns.split(";") if "could not be borrowed" not in c]
    text = ";".join(clauses)
    if failure == method_table.NONE:
        pattern = r"\balways\b"
    elif failure == '""':
        pattern = r"\bthe empty string" + AS_ANSWER
    elif failure.startswith('"'):
        pattern = re.escape(failure)
    else:
        pattern = r"(?<![\w.-])" + re.escape(failure) + AS_ANSWER
    return re.search(pattern, text) is not None


def problems(methods, readme, java):
    def shown(m):
        return "none" if m.failure == method_table.NONE else m.failure

    # Per document: its entries {method: (result, text)} and whether a text
    # states the method's failure value.
    documents = [
        ("README", readme_rows(readme), lambda m, cell: value_part(cell) == shown(m)),
        ("Native.java", javadoc_returns(java), lambda m, text: names_value(text, m.failure)),
    ]
    found = []
    known = {m.name for m in methods}
    for document, entries, states in documents:
        for m in methods:
            if m.name not in entries:
                found.append(f"{document}: no {m.name}")
                continue
            result, text = entries[m.name]
            if result != m.result:
                found.append(f"{document}: {m.name} gives {result}, the table says {m.result}")
            if not states(m, text):
                found.append(f"{document}: {m.name}'s failure value is {shown(m)} in the table, "
                             f"not as stated in {text!r}")
        found += [f"{document}: {n}, which the table lacks" for n in entries if n not in known]
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else SOURCES
    methods = method_table.read_methods(os.path.join(root, "bridge", "methods.tsv"))
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(root, "java", "qav", "Native.java"), encoding="utf-8") as f:
        java = f.read()
    found = problems(methods, readme, java)
    for line in found:
        print(line)
    print(f"failure values of {len(methods)} methods against the README and the Javadoc: "
          + ("FAILED" if found else "ok"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
