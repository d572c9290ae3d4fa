#!/usr/bin/env python3
"""Writes a large text macro file whose shapes are sampled from macro files people wrote.

    bench/gen_sampled.py [--size MB] [--out DIR] [--from FILE ...] [--stats]

It reads the macro files (by default the hand-written ones of this repository: the example of
examples/ and those of the end-to-end fixtures) and takes their statistics: how many lines a
definition has, the run of comment and empty lines between two definitions, and for every body
line its indent, the kinds of its items in order (command, string, character code, count,
label, jump and its label, isCurrChar and its operand) and its line-end comment. It then writes
DIR/sampled.txt, about MB megabytes: definitions drawn from those statistics, each line a real
line's shape whose commands, strings, codes, counts and comments are drawn from all that the
files hold, so that no shape comes from what the compiler is quick at. Each definition keeps the
labels of the definition it was drawn from, so that its jumps land, and is given two keys, so
that `olvx out.mac sampled.txt /B /A- /E-1` compiles every body and reads the text to its end.
The same files, size and seed always give the same bytes. `--stats` prints what was taken.
"""

import argparse
import collections
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_FILES = [
    os.path.join(HERE, "..", "examples", "macros.txt"),
    os.path.join(HERE, "..", "tests", "e2e", "fixtures", "binary", "worked_example.txt"),
    os.path.join(HERE, "..", "tests", "e2e", "fixtures", "text", "example_body.txt"),
]
JUMPS = {"jtrue", "jfalse", "jump"}
KEYS = ([f"f{i}" for i in range(1, 13)] + [f"#f{i}" for i in range(1, 13)]
        + [f"^f{i}" for i in range(1, 13)] + [f"@f{i}" for i in range(1, 13)]
        + [f"^{c}" for c in "abcdefghijklmnopqrstuvwxyz"])


def items_of(body):
    """The items of a body line as (kind, text) pairs, and its line-end comment or None."""
    items = []
    i, n = 0, len(body)
    after_jump = after_test = False
    while i < n:
        if body[i] in " \t":
            i += 1
            continue
        if body[i] == "*":
            return items, body[i:]
        if body[i] in "'\"":
            q, j = body[i], i + 1
            while j < n:
                if body[j] == q and j + 1 < n and body[j + 1] == q:
                    j += 2
                elif body[j] == q:
                    break
                else:
                    j += 1
            text = body[i:j + 1]
            items.append(("operand" if after_test else "string", text))
            after_test = after_jump = False
            i = j + 1
            continue
        j = i
        while j < n and body[j] not in " \t":
            j += 1
        word = body[i:j]
        i = j
        if after_jump:
            items.append(("target", word))
        elif word.endswith(":"):
            items.append(("label", word))
        elif word.startswith("#") and word[1:].isdigit():
            items.append(("operand" if after_test else "code", word))
        elif word.isdigit():
            items.append(("count", word))
        elif word.lower() in JUMPS:
            items.append(("jump", word))
        elif word.lower() == "iscurrchar":
            items.append(("test", word))
        else:
            items.append(("command", word))
        after_jump = word.lower() in JUMPS
        after_test = word.lower() == "iscurrchar"
        if items[-1][0] in ("operand", "target"):
            after_test = False
    return items, None


class Statistics:
    def __init__(self):
        self.definitions = []  # each a list of (indent, items, comment) lines
        self.gaps = []  # each the lines between two definitions, as ("comment", text) / ("empty",)
        self.pool = collections.defaultdict(list)  # kind -> texts seen
        self.comments = []  # line-end comments
        self.comment_lines = []

    def read(self, path):
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").replace("\r\n", "\n").split("\n")
        gap, current = [], None
        for line in lines:
            stripped = line.lstrip(" \t")
            if not stripped:
                gap.append(("empty",))
                current = None
                continue
            if stripped.startswith("*"):
                gap.append(("comment", line))
                self.comment_lines.append(line)
                continue
            if line[0] not in " \t":  # a key in column 1 begins a definition
                parts = line.split(None, 1)
                body = line[len(line) - len(parts[1]):] if len(parts) > 1 else ""
                indent = " " * (len(line) - len(body))
                current = []
                self.definitions.append(current)
                self.gaps.append(gap)
                gap = []
            elif current is None:
                continue
            else:
                body = stripped
                indent = line[:len(line) - len(stripped)]
            items, comment = items_of(body)
            for kind, text in items:
                self.pool[kind].append(text)
            if comment:
                self.comments.append(comment)
            current.append((indent, items, comment))
        if gap:
            self.gaps.append(gap)

    def show(self):
        print(f"definitions: {len(self.definitions)}, lines of each: "
              f"{sorted(len(d) for d in self.definitions)}")
        print(f"gaps between definitions: {[len(g) for g in self.gaps]}")
        for kind in sorted(self.pool):
            print(f"{kind}: {len(self.pool[kind])} ({', '.join(sorted(set(self.pool[kind]))[:12])})")
        print(f"line-end comments: {len(self.comments)}, comment lines: {len(self.comment_lines)}")


def generate(stats, path, size, rng):
    written = 0
    n = 0
    out = []
    with open(path, "wb") as f:
        while written < size:
            for line in rng.choice(stats.gaps):
                out.append(line[1] if line[0] == "comment" else "")
            definition = rng.choice(stats.definitions)
            for number, (indent, items, comment) in enumerate(definition):
                words = []
                for kind, text in items:
                    # Labels, jumps and their targets stay as drawn; the rest from the pool.
                    if kind in ("label", "target", "jump", "test"):
                        words.append(text)
                    else:
                        words.append(rng.choice(stats.pool[kind]))
                if comment is not None and stats.comments:
                    words.append(rng.choice(stats.comments))
                text = " ".join(words)
                if number == 0:
                    key = KEYS[n % len(KEYS)] + "_x"
                    text = key + " " * max(1, len(indent) - len(key)) + text
                else:
                    text = indent + text
                out.append(text)
            n += 1
            if len(out) > 20000:
                data = ("\r\n".join(out) + "\r\n").encode("latin-1")
                f.write(data)
                written += len(data)
                out = []
        if out:
            f.write(("\r\n".join(out) + "\r\n").encode("latin-1"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=float, default=50, help="megabytes to write")
    parser.add_argument("--out", default=".", help="directory for sampled.txt")
    parser.add_argument("--from", dest="files", nargs="+", default=DEFAULT_FILES,
                        help="macro files to take the statistics from")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--stats", action="store_true", help="print the statistics and stop")
    args = parser.parse_args()
    stats = Statistics()
    for path in args.files:
        stats.read(path)
    if not stats.definitions:
        print("gen_sampled.py: no definitions in the files", file=sys.stderr)
        return 2
    if args.stats:
        stats.show()
        return 0
    os.makedirs(args.out, exist_ok=True)
    generate(stats, os.path.join(args.out, "sampled.txt"), int(args.size * 1_000_000),
             random.Random(args.seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
