#!/usr/bin/env python3
"""Checks the layers of the code: every #include "module/..." in src/ and include/ must name a
module that the including module may use, no modules may include each other round in a cycle,
and no core module may include a header of the file system or the console.

    tools/check_layers.py [ROOT]      (ROOT defaults to the repository holding this script)

Prints one line per fault and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

# Who may use whom, bottom up (the README's "How the code is laid out"). A module may always
# use itself.
# "codes" is include/olvx/diagnostic_code.h, defaults.h and operand.h: the stable message
# codes, the program's name, the switches' defaults and the operand kinds, plain constants
# beneath every layer.
ALLOWED = {
    "codes": set(),
    "vocab": set(),
    "format": {"vocab"},
    "diag": {"codes"},
    "compiler": {"vocab", "format", "diag"},
    "textout": {"vocab", "format", "diag"},
    "olvx": {"compiler", "textout", "format", "diag", "vocab"},
    "fileio": set(),
    "driver": {"vocab", "format", "diag", "compiler", "textout", "olvx", "fileio"},
}
for _module, _uses in ALLOWED.items():
    if _module != "codes":
        _uses.add("codes")
CODE_HEADERS = {
    "include/olvx/diagnostic_code.h", "include/olvx/defaults.h", "include/olvx/operand.h"
}
CORE = {"codes", "vocab", "format", "diag", "compiler", "textout", "olvx"}

# Headers that reach files, directories, processes or the console.
HOST_HEADERS = re.compile(
    r"^(cstdio|stdio\.h|iostream|istream|ostream|fstream|filesystem|unistd\.h|fcntl\.h|"
    r"dirent\.h|termios\.h|io\.h|windows\.h|sys/.*)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def module_of(path, root):
    """The module a file belongs to: its folder under src/, or "olvx" for include/olvx."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    parts = rel.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    if rel in CODE_HEADERS:
        return "codes"
    if parts[0] == "include" and len(parts) > 2 and parts[1] == "olvx":
        return "olvx"
    return None


def included_module(name):
    """The module an include names ("compiler/labels.h" is compiler; "olvx/olvx.h" is olvx)."""
    if "include/" + name in CODE_HEADERS:
        return "codes"
    first = name.split("/")[0]
    return first if "/" in name and first in ALLOWED else None


def find_cycle(edges):
    """A cycle in the module graph as a list of modules, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(root):
    faults = []
    edges = {}
    for top in ("src", "include"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, file)
                module = module_of(path, root)
                if module is None:
                    continue
                rel = os.path.relpath(path, root)
                if module not in ALLOWED:
                    faults.append(f"{rel}: folder {module}/ is no module of the layers")
                    continue
                test = file.endswith("_test.cpp") or file.endswith("_test_support.h")
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, name = m.groups()
                        used = included_module(name) if kind == '"' else None
                        if used and used != module:
                            edges.setdefault(module, set()).add(used)
                            if used not in ALLOWED[module]:
                                faults.append(f"{rel}:{number}: {module} may not include {name}")
                        if kind == "<" and module in CORE and not test and HOST_HEADERS.match(name):
                            faults.append(f"{rel}:{number}: core module {module} includes "
                                          f"<{name}>, which reaches files or the console")
    cycle = find_cycle(edges)
    if cycle:
        faults.append("cycle: " + " -> ".join(cycle))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layering check: {len(faults)} fault(s)")
        return 1
    print("layering check: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
