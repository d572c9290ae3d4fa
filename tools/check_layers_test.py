#!/usr/bin/env python3
"""The layering check passes on the tree as it is, and fails, naming the fault, on a copy of it
into which a forbidden include, a cycle between modules or between files, a header of src/ in
the language server or the page, or a file-system header in the core has been put back.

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
    """The sources the check reads: src/, include/, and those of lsp/, web/ and tests/."""
    def not_sources(folder, names):
        return [n for n in names if not os.path.isdir(os.path.join(folder, n))
                and not n.endswith((".h", ".cpp"))] + ["node_modules"]

    for top in ("src", "include", "lsp", "web", "tests"):
        if os.path.isdir(os.path.join(ROOT, top)):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(into, top), ignore=not_sources)


def add_include(root, path, include):
    with open(os.path.join(root, path), "a", encoding="utf-8") as f:
        f.write(f"\n#include {include}\n")


def remove_includes(root, path, name):
    """Takes every include of `name` out of the file; False when it had none."""
    with open(os.path.join(root, path), encoding="utf-8") as f:
        lines = f.readlines()
    kept = [line for line in lines if not (line.lstrip().startswith("#include") and name in line)]
    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
        f.writelines(kept)
    return len(kept) != len(lines)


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
    ("two files of one module including each other through their sources",
     [("src/compiler/labels.cpp", '"compiler/definition_compiler.h"'),
      ("src/compiler/definition_compiler.cpp", '"compiler/labels.h"'),
      ("src/compiler/definition_compiler.h", '"compiler/labels.h"')],
     ["include cycle: src/compiler/definition_compiler -> src/compiler/labels -> "
      "src/compiler/definition_compiler"]),
    ("two headers including each other",
     [("src/vocab/key_table.h", '"vocab/letter_case.h"'),
      ("src/vocab/letter_case.h", '"vocab/key_table.h"')],
     ["include cycle: src/vocab/key_table -> src/vocab/letter_case -> src/vocab/key_table"]),
    ("a cycle of three headers",
     [("src/compiler/line_scan.h", '"compiler/labels.h"'),
      ("src/compiler/labels.h", '"compiler/source_reader.h"')],
     ["include cycle: ", "src/compiler/labels"]),
    ("the language server including a header of the compiler",
     [("lsp/server.cpp", '"compiler/labels.h"')],
     ["lsp/server.cpp", "lsp may include only the public API",
      "not compiler/labels.h (src/compiler/labels.h)"]),
    ("the language server including a table of the core",
     [("lsp/macro_text.cpp", '"vocab/letter_case.h"')],
     ["lsp/macro_text.cpp", "not vocab/letter_case.h"]),
    ("the page including the driver",
     [("web/olvx_web.cpp", '"driver/run_flow.h"')],
     ["web/olvx_web.cpp", "web may include only the public API", "not driver/run_flow.h"]),
    ("the page including the test support outside its tests",
     [("web/olvx_web.cpp", '"support/bytes.h"')],
     ["web may include only the public API", "not support/bytes.h"]),
    ("the core including the language server",
     [("src/compiler/labels.cpp", '"server.h"'),
      ("src/compiler/labels.h", '"../../lsp/document.h"')],
     ["compiler may not include ../../lsp/document.h, which is in lsp/"]),
    ("a header of the language server including the server round a cycle",
     [("lsp/document.h", '"server.h"')],
     ["include cycle: ", "lsp/document -> lsp/server -> "]),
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
