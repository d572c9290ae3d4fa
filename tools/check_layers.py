#!/usr/bin/env python3
"""Checks the layers of the code:
- every #include "module/..." in src/ and include/ names a module that the including module may
  use, and no modules include each other round in a cycle;
- the surfaces around the library (the language server in lsp/, the page in web/) include the
  public API (include/olvx/) and their own headers only, never a header of src/;
- no file includes itself round a cycle of other files (a source file and its header are taken
  as one: a.cpp including b.h while b.cpp includes a.h is a cycle);
- no core module includes a header of the file system or the console.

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

# The surfaces built on the library alone: each folder may include the public API and its own
# files; its tests may use the test support of tests/ as well.
SURFACES = ("lsp", "web")

# Headers that reach files, directories, processes or the console.
HOST_HEADERS = re.compile(
    r"^(cstdio|stdio\.h|iostream|istream|ostream|fstream|filesystem|unistd\.h|fcntl\.h|"
    r"dirent\.h|termios\.h|io\.h|windows\.h|sys/.*)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

SOURCE_SUFFIXES = (".h", ".cpp")
# The trees whose files are read, and the trees an include may resolve into.
SCANNED = ("src", "include") + SURFACES
INCLUDE_ROOTS = ("include", "src", "tests")


def relative(path, root):
    return os.path.relpath(path, root).replace(os.sep, "/")


def module_of(rel):
    """The module of a file given relative to the root: its folder under src/, "olvx" for
    include/olvx, the surface's folder for lsp/ and web/, "tests" for the test support."""
    parts = rel.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    if rel in CODE_HEADERS:
        return "codes"
    if parts[0] == "include" and len(parts) > 2 and parts[1] == "olvx":
        return "olvx"
    if parts[0] in SURFACES or parts[0] == "tests":
        return parts[0]
    return None


def included_module(name):
    """The module an include names ("compiler/labels.h" is compiler; "olvx/olvx.h" is olvx)."""
    if "include/" + name in CODE_HEADERS:
        return "codes"
    first = name.split("/")[0]
    return first if "/" in name and first in ALLOWED else None


def is_test_file(rel):
    name = rel.rsplit("/", 1)[-1]
    parts = rel.split("/")
    return (name.endswith("_test.cpp") or name.endswith("_test_support.h")
            or (parts[0] in SURFACES and len(parts) > 2 and parts[1] in ("tests", "test")))


def resolve(root, rel, name):
    """The file (relative to the root) that a quoted include names, looked up beside the
    including file, then in the surface's folder, then in include/, src/ and tests/; None when
    it is none of the tree's files (a header the build writes)."""
    folders = [os.path.dirname(rel)]
    top = rel.split("/")[0]
    if top in SURFACES:
        folders.append(top)
    folders.extend(INCLUDE_ROOTS)
    for folder in folders:
        candidate = os.path.normpath(os.path.join(root, folder, name))
        if os.path.isfile(candidate):
            return relative(candidate, root)
    return None


def source_files(root):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != "node_modules" and not d.startswith("."))
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    yield relative(os.path.join(folder, file), root)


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


def strongly_connected(edges):
    """The groups of nodes that reach each other (Tarjan), each with more than one node."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    groups = []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(group)

    limit = sys.getrecursionlimit()
    sys.setrecursionlimit(max(limit, 10000))
    try:
        for node in sorted(edges):
            if node not in index:
                visit(node)
    finally:
        sys.setrecursionlimit(limit)
    return sorted(groups, key=lambda g: sorted(g))


def cycle_within(edges, group):
    """One cycle through the smallest member of a strongly connected group."""
    inside = {node: {n for n in edges.get(node, ()) if n in group} for node in group}
    return find_cycle({node: inside[node] for node in sorted(group)})


def unit_of(rel):
    """A file and its header are one unit: "src/driver/prompts" for prompts.cpp and .h."""
    return rel.rsplit(".", 1)[0]


def check(root):
    """The faults of the tree."""
    faults = []
    module_edges = {}
    file_edges = {}
    for rel in source_files(root):
        module = module_of(rel)
        if module is None:
            continue
        if module not in ALLOWED and module not in SURFACES:
            faults.append(f"{rel}: folder {module}/ is no module of the layers")
            continue
        test = is_test_file(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                if kind == "<":
                    if module in CORE and not test and HOST_HEADERS.match(name):
                        faults.append(f"{rel}:{number}: core module {module} includes "
                                      f"<{name}>, which reaches files or the console")
                    continue
                target = resolve(root, rel, name)
                if target is not None and unit_of(target) != unit_of(rel):
                    file_edges.setdefault(unit_of(rel), set()).add(unit_of(target))
                if module in SURFACES:
                    fault = surface_fault(module, test, target, name)
                    if fault:
                        faults.append(f"{rel}:{number}: {fault}")
                    continue
                used = included_module(name)
                target_module = module_of(target) if target else None
                if used is None and target_module in SURFACES + ("tests",) and not test:
                    faults.append(f"{rel}:{number}: {module} may not include {name}, "
                                  f"which is in {target_module}/")
                if used and used != module:
                    module_edges.setdefault(module, set()).add(used)
                    if used not in ALLOWED[module]:
                        faults.append(f"{rel}:{number}: {module} may not include {name}")
    cycle = find_cycle(module_edges)
    if cycle:
        faults.append("cycle: " + " -> ".join(cycle))
    groups = strongly_connected(file_edges)
    for group in groups:
        cycle = cycle_within(file_edges, group)
        text = "include cycle: " + " -> ".join(cycle)
        others = sorted(group - set(cycle))
        if others:
            text += " (and round " + ", ".join(others) + ")"
        faults.append(text)
    return faults


def surface_fault(surface, test, target, name):
    """What is wrong with a surface's include of `name` (which is the file `target`), or None."""
    if target is None:
        # A header the build writes: the public one (olvx/version.h), or none of the library's.
        if name.startswith("olvx/"):
            return None
        return f"{surface} includes {name}, which is no file of the tree"
    top = target.split("/")[0]
    if top == surface or target.startswith("include/olvx/"):
        return None
    if top == "tests" and test:
        return None
    return (f"{surface} may include only the public API (include/olvx/) and its own files, "
            f"not {name} ({target})")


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
