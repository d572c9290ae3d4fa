#!/usr/bin/env python3
"""The layering check passes on the tree as it is, and fails, naming the fault, on a copy of it
into which a forbidden include, a cycle between modules or a file-system header in the core
has been put back.

    tools/check_layers_test.py [ROOT]
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)
CHECK = os.path.join(HERE, "check_layers.py")


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def copy_tree(into):
    for top in ("src", "include"):
        shutil.copytree(os.path.join(ROOT, top), os.path.join(into, top))


def add_include(root, path, include):
    with open(os.path.join(root, path), "a", encoding="utf-8") as f:
        f.write(f"\n#include {include}\n")


# Each case puts one include back into a copy of the tree and names what the check must say.
CASES = [
    ("the reporter including the driver again (driver <-> diag)",
     [("src/diag/reporter.h", '"driver/run_context.h"')],
     ["src/diag/reporter.h", "diag may not include driver/run_context.h", "cycle: "]),
    ("the compiler and the text writer using each other",
     [("src/compiler/labels.h", '"textout/output_layout.h"'),
      ("src/textout/output_layout.h", '"compiler/labels.h"')],
     ["compiler may not include textout/output_layout.h",
      "textout may not include compiler/labels.h", "cycle: compiler -> textout -> compiler"]),
    ("the format reaching up into the compiler",
     [("src/format/macro_file.cpp", '"compiler/image_compiler.h"')],
     ["format may not include compiler/image_compiler.h"]),
    ("a core module opening files",
     [("src/textout/text_file_writer.cpp", "<fstream>")],
     ["core module textout includes <fstream>"]),
    ("the public header reaching the console",
     [("include/olvx/olvx.h", "<cstdio>")],
     ["core module olvx includes <cstdio>"]),
    ("the file access using the driver",
     [("src/fileio/file_ops.h", '"driver/console.h"')],
     ["fileio may not include driver/console.h"]),
]


def main():
    failures = []
    code, out = run_check(ROOT)
    if code != 0:
        failures.append("the tree itself fails the check:\n" + out)
    for name, includes, expected in CASES:
        with tempfile.TemporaryDirectory(prefix="olvx-layers-") as root:
            copy_tree(root)
            code, out = run_check(root)
            if code != 0:
                failures.append(f"{name}: the copy fails before the change:\n{out}")
                continue
            for path, include in includes:
                add_include(root, path, include)
            code, out = run_check(root)
            if code != 1:
                failures.append(f"{name}: the check passed (exit {code})")
            for text in expected:
                if text not in out:
                    failures.append(f"{name}: no '{text}' in:\n{out}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(CASES)} cases, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
