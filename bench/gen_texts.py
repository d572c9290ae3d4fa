#!/usr/bin/env python3
"""Writes the benchmark inputs: text macro files of each kind, and a full binary macro file.

    bench/gen_texts.py [--size MB] [--out DIR] [KIND ...]

Each large kind is written to DIR/KIND.txt, about MB megabytes (10^6 bytes) of whole definitions
with CR LF line ends. The same size and kind always give the same bytes. `full` writes
DIR/full.txt, a text that compiles into exactly the 4096 bytes of DIR/full.mac, whatever the
size. Without KIND every kind is written. `--list` prints the kinds with what they hold.

Every large text is read to its end by `olvx out.mac KIND.txt /B /A- /E-1`: no definition with
one key has a body (the bodies of one-key definitions hold nothing but unknown names or
comments), so the image never fills, and the definitions that do compile have two keys, which a
binary output run compiles and then leaves out. The warnings of the unknown names are counted
but not shown under /E-1.
"""

import argparse
import os
import random
import sys

# Commands that compile to their opcode alone wherever they stand.
PLAIN_COMMANDS = """
AddLine Align AltWordSet AppendScrbuff AsciiChart Backspace BegFile BegLine BegScreen
CenterLine ChangeFilename CloseWindow Copy CopyBlock CopyOverBlock CurrentFilename CursorDown
CursorLeft CursorRight CursorUp Cut DefaultWordSet DelCh DeleteBlock DelLine DelLtWord
DelRtWord DelScrbuff DelToEol Dos DropAnchor DupLine EditFile EndFile EndLine EndPara
EndScreen Escape ExecuteScrap Exit File FillBlock Find FindReplace FirstNonWhite Flip GetPrev
GetScrbuff GExit GFile GoBack GotoBlockBeg GotoBlockEnd GotoColumn GotoLine GPQuit GrabScreen
GrowWindow GSave HalfPgDn HalfPgUp HorizontalWindow InsertDate InsertLine InsertTime isBegLine
isCursorInBlock isEmptyLine isEndLine isFirstLine isLastLine JoinLine KillFile LineDown LineUp
ListFiles Lower MacroQuit MacroQuitFalse MacroQuitTrue MacroRead MacroWrite MainMenu
MakeBotOfScreen MakeCtrOfScreen MakeTopOfScreen MarkBlockBegin MarkBlockEnd MarkCharacter
MarkColumn MarkLine MarkWord Match MoveBlock NewFile NextFile NextPara NextWindow OneWindow
PageDown PageUp Paste PasteOver Pause PQuit PrevFile PrevPara PrevPosition PrevWindow PrintAll
PrintBlock PrintEject Purge QuickHelp Quit ReadBlock RepeatCmd RepeatFind ResizeWindow
RestoreSettings Return SaveFile SaveSettings ScreenLeft ScreenRight ScrollDown ScrollUp
SetAutoIndentMode SetCtabwidth SetEGA25 SetEGA43 SetInsMode SetPrintBotMargin SetPrintDevice
SetPrintLeftMargin SetPrintLineSpacing SetPrintPageSize SetPrintTopMargin SetPtabWidth
SetRmargin SetScreenOff SetScreenOn SetSoundOff SetSoundOn SetTabType SetVarTabStops
SetWordWrapMode Shell ShiftLeft ShiftRight ShowEntryScreen ShrinkWindow Sort SpacesToTabs
SplitLine StoreScrbuff TabLt TabRt TabsToSpaces ToggleBakups ToggleBoxDraw ToggleBoxType
ToggleCenterFinds ToggleEGA43 ToggleEnterMatching ToggleIndent ToggleInsert
TogglePrintLineNumbers TogglePrintPause ToggleShowCurrChar ToggleSmartTabs
ToggleSortCaseInsensitive ToggleSortDescending ToggleSwap ToggleTabsExpand ToggleTabsOut
ToggleVarTabs ToggleWordWrap UndoCursorline UnKill UnmarkBlock Upper WordLeft WordRight
WrapPara WriteBlock ZoomWindow
""".split()

# The keys of the generated macros, used in turn (the same as bench/bench_inputs.cpp).
KEYS = ([f"f{i}" for i in range(1, 13)] + [f"#f{i}" for i in range(1, 13)]
        + [f"^f{i}" for i in range(1, 13)] + [f"@f{i}" for i in range(1, 13)]
        + [f"^{c}" for c in "abcdefghijklmnopqrstuvwxyz"])

KEY_CODES = {}
for i in range(1, 13):
    KEY_CODES[f"f{i}"] = 58 + i if i <= 10 else 133 + (i - 11)
    KEY_CODES[f"#f{i}"] = 83 + i if i <= 10 else 135 + (i - 11)
    KEY_CODES[f"^f{i}"] = 93 + i if i <= 10 else 137 + (i - 11)
    KEY_CODES[f"@f{i}"] = 103 + i if i <= 10 else 139 + (i - 11)
for n, c in enumerate("abcdefghijklmnopqrstuvwxyz"):
    KEY_CODES[f"^{c}"] = 256 + n

WORDS = """the quick brown fox jumps over lazy dog macro cursor line block word screen file
window marks moves next previous copy paste delete insert column page search replace text
types each and then back to start end of a an in on at for with from keeps goes""".split()

PROSE = ("Moves the cursor down one line and types the name again; the quick brown fox jumps "
         "over the lazy dog, 0123456789 times, & then some: (a, b) = [c; d] {e} <f> !? ~ % $ + =")

CRLF = "\r\n"


def column(key):
    """The key followed by blanks up to column 9."""
    return key + " " * (8 - len(key) if len(key) < 8 else 1)


def spelled(rng, name):
    """A command name as people write it: mostly as listed, now and then in lower or upper case
    or with underscores between its words."""
    r = rng.random()
    if r < 0.70:
        return name
    if r < 0.80:
        return name.lower()
    if r < 0.85:
        return name.upper()
    out = name[0]
    for c in name[1:]:
        out += ("_" + c) if c.isupper() else c
    return out


def unknown_name(rng):
    """A word that looks like a command name but is none."""
    name = rng.choice(PLAIN_COMMANDS)
    r = rng.random()
    if r < 0.4:
        return name + rng.choice(["Now", "Twice", "X", "s", "2", "Fast"])
    if r < 0.8:
        return rng.choice(["My", "Old", "Do", "Re", "Un"]) + name
    return name[:-1] + "q"


def sentence(rng, lo, hi):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(lo, hi)))


def comment_line(rng, indent):
    """A comment line, in column 1 or indented."""
    lead = "        " if indent else ""
    return f"{lead}* {sentence(rng, 6, 12).capitalize()}."


def command_line(rng, count):
    return "        " + " ".join(spelled(rng, rng.choice(PLAIN_COMMANDS)) for _ in range(count))


def string_text(rng, quote):
    """The inside of a quoted string, the quote doubled where it stands for itself."""
    start = rng.randint(0, 40)
    text = PROSE[start:start + rng.randint(12, 48)].strip() or "text"
    if rng.random() < 0.3:
        text += f" {quote}{quote}quoted{quote}{quote}"
    return text


class Writer:
    """Collects lines and writes them out in blocks, until the file holds `size` bytes and the
    definition being written is finished."""

    def __init__(self, path, size):
        self.file = open(path, "wb")
        self.size = size
        self.written = 0
        self.pending = []
        self.pending_bytes = 0

    def line(self, text):
        data = text + CRLF
        self.pending.append(data)
        self.pending_bytes += len(data)
        if self.pending_bytes >= 1 << 20:
            self.flush()

    def flush(self):
        data = "".join(self.pending).encode("latin-1")
        self.file.write(data)
        self.written += len(data)
        self.pending = []
        self.pending_bytes = 0

    def full(self):
        return self.written + self.pending_bytes >= self.size

    def close(self):
        self.flush()
        self.file.close()


def gen_linecomments(w, rng):
    """One definition of comment lines and lines of unknown names that end in a comment."""
    w.line("* One definition of comments and unknown names, each line with a comment.")
    w.line("f1      " + unknown_name(rng) + " * " + sentence(rng, 4, 8))
    while not w.full():
        r = rng.random()
        if r < 0.25:
            w.line(comment_line(rng, False))
        elif r < 0.5:
            w.line(comment_line(rng, True))
        else:
            names = " ".join(unknown_name(rng) for _ in range(rng.randint(1, 3)))
            w.line(f"        {names} * {sentence(rng, 4, 9)}")


def gen_unknown(w, rng):
    """Definitions under known keys whose bodies are unknown command names."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)]) + " ".join(unknown_name(rng) for _ in range(5)))
        for _ in range(7):
            w.line("        " + " ".join(unknown_name(rng) for _ in range(rng.randint(4, 7))))
        w.line("")
        n += 1


def gen_commands(w, rng):
    """Two-key definitions of known commands."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)] + "_x") + command_line(rng, 6).lstrip())
        for _ in range(9):
            w.line(command_line(rng, rng.randint(5, 8)))
        w.line("")
        n += 1


def gen_mixed(w, rng):
    """Two-key definitions of mixed items: commands, labels, jumps, strings, codes, counts."""
    n = 0
    while not w.full():
        q = "'" if n % 3 == 0 else '"'
        w.line(column(KEYS[n % len(KEYS)] + "_" + "xyz"[n % 3])
               + f"top: BegLine isCurrChar {q} {q} JTrue skip {q}{string_text(rng, q)}{q} #13")
        for i in range(4):
            q = rng.choice("\"'")
            w.line(f"        loop{i}: {spelled(rng, rng.choice(PLAIN_COMMANDS))} "
                   f"{rng.randint(2, 120)} {spelled(rng, 'CursorDown')} "
                   f"{q}{string_text(rng, q)}{q} #{rng.randint(0, 255)} "
                   f"JFalse loop{i} \\{rng.randint(1, 31)}")
            w.line("        " + " ".join(spelled(rng, rng.choice(PLAIN_COMMANDS))
                                         for _ in range(rng.randint(3, 5)))
                   + f" isCurrChar #{rng.randint(1, 127)} JTrue loop{i}")
        w.line("        skip: EndLine Jump top * back to the start")
        w.line("")
        n += 1


def gen_bodycomments(w, rng):
    """Two-key definitions whose bodies are mostly comment lines, in column 1 and indented."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)] + "_x") + "BegLine CursorDown")
        for _ in range(200):
            w.line(comment_line(rng, rng.random() < 0.5))
        w.line("        EndLine")
        w.line("")
        n += 1


def gen_comments(w, rng):
    """Comment lines between definitions, now and then a short two-key definition."""
    n = 0
    while not w.full():
        for _ in range(200):
            w.line(comment_line(rng, False))
        w.line("")
        w.line(column(KEYS[n % len(KEYS)] + "_x") + "BegLine CursorDown EndLine")
        w.line("")
        n += 1


def gen_strings(w, rng):
    """Two-key definitions of quoted strings."""
    n = 0
    while not w.full():
        q = rng.choice("\"'")
        w.line(column(KEYS[n % len(KEYS)] + "_x") + f"{q}{string_text(rng, q)}{q} #13")
        for _ in range(12):
            parts = []
            for _ in range(rng.randint(1, 2)):
                q = rng.choice("\"'")
                parts.append(f"{q}{string_text(rng, q)}{q}")
            w.line("        " + " ".join(parts) + " #13")
        w.line("")
        n += 1


def line_text(i):
    return "Line %05d" % (i % 100000)


def gen_unknownkeys(w, rng):
    """Comments, and definitions of keys that are not there (the reader passes over them)."""
    n = 0
    while not w.full():
        w.line(f"* Block {n}: comments, and a definition of a key that is not there.")
        w.line("* The quick brown fox jumps over the lazy dog; the reader passes over it.")
        w.line(column(f"zz{n}") + 'again: BegLine "Hello, world" #13 CursorDown 3 EndLine')
        w.line('        isCurrChar " " JTrue again Jump again DelCh MarkLine')
        w.line('        done: WordRight WordLeft "and more text"')
        w.line("")
        n += 1


def gen_twokey(w, rng):
    """Two-key definitions, every body compiled and then left out."""
    n = 0
    while not w.full():
        w.line(f"* Two-key macro {n}: compiled, then left out.")
        w.line(column(KEYS[n % len(KEYS)] + "_x") + 'again: BegLine isCurrChar " " JTrue done')
        w.line(f'        "{line_text(n)}" #13 CursorDown 3 DelCh Jump again')
        w.line('        done: EndLine WordRight "and more text here" Return')
        w.line("")
        n += 1


# Shapes the language allows that are hard on a compiler rather than typical of macros: every
# byte a token, every line a definition, or nothing on a line at all.
PUNCTUATION = "!$%^()[]{};,.<>?/|~+=-"


def gen_punct(w, rng):
    """Two-key definitions of punctuation with no blanks: every byte an unknown command."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)] + "_x") + "BegLine")
        for _ in range(20):
            w.line("        " + "".join(rng.choice(PUNCTUATION) for _ in range(rng.randint(40, 72))))
        w.line("")
        n += 1


def gen_blankpunct(w, rng):
    """Two-key definitions of punctuation marks, each between blanks."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)] + "_x") + "BegLine")
        for _ in range(20):
            w.line("        " + " ".join(rng.choice(PUNCTUATION) for _ in range(rng.randint(20, 36))))
        w.line("")
        n += 1


def gen_tinydefs(w, rng):
    """Two-key definitions of one short command each, one a line."""
    n = 0
    short = [c for c in PLAIN_COMMANDS if len(c) <= 6]
    while not w.full():
        w.line(KEYS[n % len(KEYS)] + "_" + "xyz"[n % 3] + " " + rng.choice(short))
        n += 1


def gen_underscores(w, rng):
    """Two-key definitions of counts written with underscores between their digits."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)] + "_x") + "BegLine")
        for _ in range(20):
            w.line("        " + " ".join("_".join(str(rng.randint(0, 99)) for _ in range(rng.randint(2, 4)))
                                         for _ in range(rng.randint(6, 12))))
        w.line("")
        n += 1


def gen_emptylines(w, rng):
    """Empty lines, and now and then a short two-key definition."""
    n = 0
    while not w.full():
        w.line(column(KEYS[n % len(KEYS)] + "_x") + "BegLine CursorDown")
        for _ in range(500):
            w.line("")
        n += 1


LARGE_KINDS = {
    "linecomments": gen_linecomments,
    "unknown": gen_unknown,
    "commands": gen_commands,
    "mixed": gen_mixed,
    "bodycomments": gen_bodycomments,
    "comments": gen_comments,
    "strings": gen_strings,
    "unknownkeys": gen_unknownkeys,
    "twokey": gen_twokey,
    "punct": gen_punct,
    "blankpunct": gen_blankpunct,
    "tinydefs": gen_tinydefs,
    "underscores": gen_underscores,
    "emptylines": gen_emptylines,
}


def write_full(out):
    """full.txt compiles into exactly full.mac, 4096 bytes: 102 records of 34 bytes and one of
    3."""
    records = 102
    text = ["* Macros that fill a binary macro file to its last byte.", ""]
    image = bytearray(b"\xff\xffTAK\x12\x00")
    for i in range(records):
        key = KEYS[i % len(KEYS)]
        text.append(f"* Macro {i}: skips a blank, types a line, moves down.")
        text.append(column(key) + 'again: BegLine isCurrChar " " JTrue done')
        text.append(f'        "{line_text(i)}" #13 CursorDown DelCh Jump again')
        text.append("        done: EndLine")
        text.append("")
        image += (34).to_bytes(2, "little") + KEY_CODES[key].to_bytes(2, "little") + b"\0\0"
        image += b"\x01\xc8\x20\x9d\x1d\x00"
        image += b"".join(b"\x28" + c.encode() for c in line_text(i))
        image += b"\x28\x0d\x03\x21\x9e\xe1\xff\x08"
    key = KEYS[records % len(KEYS)]
    text.append(column(key) + "BegLine EndLine CursorDown")
    image += (3).to_bytes(2, "little") + KEY_CODES[key].to_bytes(2, "little") + b"\0\0"
    image += b"\x01\x08\x03"
    assert len(image) == 4096, len(image)
    with open(os.path.join(out, "full.txt"), "wb") as f:
        f.write((CRLF.join(text) + CRLF).encode())
    with open(os.path.join(out, "full.mac"), "wb") as f:
        f.write(image)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=float, default=50, help="megabytes of each large text")
    parser.add_argument("--out", default=".", help="directory for the files")
    parser.add_argument("--list", action="store_true", help="print the kinds and stop")
    parser.add_argument("kinds", nargs="*", help="kinds to write (default: all)")
    args = parser.parse_args()
    if args.list:
        print("full".ljust(14) + write_full.__doc__.splitlines()[0])
        for name, gen in LARGE_KINDS.items():
            print(name.ljust(14) + gen.__doc__.splitlines()[0])
        return 0
    kinds = args.kinds or ["full"] + list(LARGE_KINDS)
    for kind in kinds:
        if kind != "full" and kind not in LARGE_KINDS:
            print(f"gen_texts.py: unknown kind {kind} (see --list)", file=sys.stderr)
            return 2
    os.makedirs(args.out, exist_ok=True)
    for kind in kinds:
        if kind == "full":
            write_full(args.out)
            continue
        w = Writer(os.path.join(args.out, kind + ".txt"), int(args.size * 1_000_000))
        LARGE_KINDS[kind](w, random.Random(kind))
        w.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
