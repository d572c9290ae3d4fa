#!/usr/bin/env python3
"""Writes a WebAssembly file as a script that hands its bytes to the page (base64)."""
import base64
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: embed_wasm.py IN.wasm OUT.js", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write("// Generated from olvx-web.wasm; do not edit.\n")
        f.write('var olvxWasmBase64 = "' + data + '";\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
