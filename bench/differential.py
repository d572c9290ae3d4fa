#!/usr/bin/env python3
"""Runs two builds of olvx on the same random texts and checks that they agree byte for byte.

    bench/differential.py --old OLD_OLVX [--new NEW_OLVX] [--count N] [--seed S] [--jobs J]

For each of N random texts (macro-like text: keys and two keys, known and unknown commands in
all spellings, strings with doubled quotes, character codes, counts, numbers with underscores,
labels and jumps, isCurrChar, comments, `&` line ends, TABs, punctuation, empty lines, stray
bytes, CR LF / LF / CR line ends, long lines and lines cut short) both programs compile it with
/B under switches drawn at random, and then write the binary macro file that the old one made
back as text with /T under switches drawn at random. Every console byte, exit code and output
file must be the same. The first disagreement is kept in a directory that is printed, with
the commands to rerun it. The files go to /dev/shm when it is there, where the fsync of each
run costs nothing.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gen_texts import KEYS, PLAIN_COMMANDS, spelled, unknown_name  # noqa: E402

SPECIAL = ["isCurrChar", "JTrue", "JFalse", "Jump", "MacroBegin", "RepeatCmd", "Return",
           "Pause", "isEndLine"]
PUNCTUATION = "!$%^()[]{};,.<>?/|~+=-"


def item(rng, labels):
    r = rng.random()
    if r < 0.30:
        return spelled(rng, rng.choice(PLAIN_COMMANDS))
    if r < 0.38:
        return unknown_name(rng)
    if r < 0.48:
        q = rng.choice("\"'")
        body = "".join(rng.choice("abc xyz,.!&*#:" + q + q) for _ in range(rng.randint(0, 20)))
        return q + body.replace(q, q + q) + (q if rng.random() < 0.95 else "")
    if r < 0.53:
        return "#" + str(rng.choice([rng.randint(0, 300), rng.randint(0, 99999)]))
    if r < 0.58:
        return str(rng.choice([rng.randint(0, 200), rng.randint(0, 70000)]))
    if r < 0.61:
        return "_".join(str(rng.randint(0, 99)) for _ in range(rng.randint(2, 3)))
    if r < 0.68:
        name = rng.choice(labels)
        return name + ":" if rng.random() < 0.5 else rng.choice(["JTrue", "JFalse", "Jump"]) + " " + name
    if r < 0.72:
        return "isCurrChar " + rng.choice(["' '", "'x'", "#13", '"q"', "#0", "abc"])
    if r < 0.78:
        return rng.choice(SPECIAL)
    if r < 0.84:
        return "".join(rng.choice(PUNCTUATION) for _ in range(rng.randint(1, 8)))
    if r < 0.86:
        return "\\" + str(rng.randint(0, 40))
    if r < 0.88:
        return bytes([rng.randint(0x80, 0xFF)]).decode("latin-1") * rng.randint(1, 3)
    if r < 0.90:
        return "x" * rng.randint(30, 300)
    return rng.choice(PLAIN_COMMANDS).upper()


def text(rng):
    labels = ["a", "b", "loop", "Done", "x" * rng.randint(20, 40), "top1"]
    end = rng.choice(["\r\n", "\r\n", "\n", "\r"])
    lines = []
    for _ in range(rng.randint(0, 40)):
        r = rng.random()
        if r < 0.10:
            lines.append("")
        elif r < 0.20:
            lines.append(rng.choice(["", "  ", "\t"]) + "* " + "comment & words")
        elif r < 0.45:
            key = rng.choice(KEYS + ["zz", "^", "@", "f13", "#"])
            if rng.random() < 0.4:
                key += "_" + rng.choice("xyz" + "1") if rng.random() < 0.9 else "_"
            sep = rng.choice([" ", "\t", "    ", "  "])
            lines.append(key + sep + " ".join(item(rng, labels) for _ in range(rng.randint(0, 6))))
        else:
            indent = rng.choice(["        ", "\t", " ", "\t  "])
            body = " ".join(item(rng, labels) for _ in range(rng.randint(0, 8)))
            if rng.random() < 0.1:
                body += " & " if rng.random() < 0.5 else "&"
            if rng.random() < 0.1:
                body += " * line-end comment"
            if rng.random() < 0.05:
                body += rng.choice([" ", "\t", "   "])
            lines.append(indent + body)
    data = end.join(lines) + (end if rng.random() < 0.9 else "")
    if rng.random() < 0.03:
        data += "\x1a"
    if rng.random() < 0.02:
        data = "\xef\xbb\xbf" + data
    return data.encode("latin-1")


def switches_b(rng):
    s = ["/B", rng.choice(["/A-", "/A-", "/A"])]
    if rng.random() < 0.6:
        s.append(rng.choice(["/E-1", "/E0", "/E3", "/E20", "/E32767"]))
    if rng.random() < 0.1:
        s.append("--utf8")
    return s


def switches_t(rng):
    s = ["/T", "/A-"]
    for sw in ["/C", "/Q", "/U", "/M"]:
        r = rng.random()
        if r < 0.2:
            s.append(sw)
        elif r < 0.4:
            s.append(sw + "-")
    if rng.random() < 0.3:
        s.append(f"/W{rng.choice([0, 20, 40, 79, 80, 200])}")
    if rng.random() < 0.3:
        s.append(f"/I{rng.choice([0, 1, 9, 40])}")
    if rng.random() < 0.1:
        s.append("--utf8")
    return s


def run(program, argv, cwd):
    p = subprocess.run([program] + argv, cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return p.returncode, p.stdout


def files_of(directory):
    out = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = f.read()
    return out


def one(args):
    old, new, seed, root = args
    rng = random.Random(seed)
    data = text(rng)
    sb, st = switches_b(rng), switches_t(rng)
    existing = None
    if "/A" in sb:
        existing = bytes.fromhex("ffff54414b1200") + b"\x01\x00\x3c\x00\x00\x00\x03"
    # Both programs run in the same directory, which is laid out afresh for each: the
    # messages and the header of a text name the files.
    d = os.path.join(root, str(seed))
    results = []
    for program in (old, new):
        os.makedirs(d)
        with open(os.path.join(d, "in.txt"), "wb") as f:
            f.write(data)
        if existing:
            with open(os.path.join(d, "out.mac"), "wb") as f:
                f.write(existing)
        rb = run(program, ["out.mac", "in.txt"] + sb, d)
        results.append([rb, files_of(d)])
        shutil.rmtree(d)
    # /T on what the old program made (or on a small image when it made none).
    image = results[0][1].get("out.mac")
    if image is None or len(image) < 7:
        image = bytes.fromhex("ffff54414b1200") + bytes([1, 0, 59, 0, 0, 0, 3])
    for i, program in enumerate((old, new)):
        os.makedirs(d)
        with open(os.path.join(d, "in.mac"), "wb") as f:
            f.write(image)
        rt = run(program, ["in.mac", "out.txt"] + st, d)
        results[i] += [rt, files_of(d)]
        shutil.rmtree(d)
    if results[0] == results[1]:
        return None
    os.makedirs(d)
    with open(os.path.join(d, "in.txt"), "wb") as f:
        f.write(data)
    with open(os.path.join(d, "in.mac"), "wb") as f:
        f.write(image)
    return seed, sb, st


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--old", required=True)
    parser.add_argument("--new", default=os.path.join(HERE, "..", "build", "olvx"))
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()
    old, new = os.path.abspath(args.old), os.path.abspath(args.new)
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    root = tempfile.mkdtemp(prefix="olvx-differential.", dir=base)
    seeds = range(args.seed, args.seed + args.count)
    bad = []
    with ProcessPoolExecutor(args.jobs) as pool:
        for result in pool.map(one, [(old, new, s, root) for s in seeds], chunksize=20):
            if result is not None:
                bad.append(result)
    print(f"{args.count} texts, /B and /T each: {args.count - len(bad)} agree, {len(bad)} differ")
    for seed, sb, st in bad[:10]:
        print(f"  seed {seed}: {' '.join(sb)}; {' '.join(st)}; in.txt and in.mac in {root}/{seed}")
    if not bad:
        shutil.rmtree(root)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
