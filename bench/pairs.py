#!/usr/bin/env python3
"""Times two commands in turn, A B A B ..., and prints one row: the median and range of each
one's wall time and of the ratio A/B taken pair by pair.

    bench/pairs.py [--runs N] [--warmup N] [--label TEXT] [--bytes N] [--header] [--pin CPU]
                   [--a-out FILE] [--b-out FILE] -- A-COMMAND... --vs B-COMMAND...

Neither command is given a shell. Standard input is /dev/null; standard output and standard
error go to /dev/null, or standard output to FILE (--a-out, --b-out), which is created or cut to
0 bytes by the child itself, inside the timed span, as a shell's `>` would. A run's wall time is
taken from just before it is started to just after it has been reaped. Pairing keeps the ratio
meaningful while the machine's speed drifts; quote the medians, and read a wide range as noise.
With --pin both commands run on that one processor (they inherit it from this one), so that
neither moves between processors nor meets the other's caches. With --header the column titles are printed first; --header alone prints them alone.
"""

import argparse
import os
import statistics
import sys
import time

ROW = "{:<34} {:>10}  {:>21}  {:>21}  {:>17}"


def header():
    return ROW.format("case", "input B", "olvx ms (min-max)", "base ms (min-max)",
                      "ratio (min-max)")


def run_once(argv, out):
    actions = [(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]
    if out:
        actions.append((os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644))
    else:
        actions.append((os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0))
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    end = time.perf_counter_ns()
    return (end - start) / 1e9, os.waitstatus_to_exitcode(status)


def spread(values, scale, digits):
    fmt = "{:.%df}" % digits
    med = fmt.format(statistics.median(values) * scale)
    return f"{med} ({fmt.format(min(values) * scale)}-{fmt.format(max(values) * scale)})"


def main():
    argv = sys.argv[1:]
    if argv == ["--header"]:
        print(header())
        return 0
    if "--" not in argv or "--vs" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--label", default="")
    parser.add_argument("--bytes", default="")
    parser.add_argument("--header", action="store_true")
    parser.add_argument("--a-out")
    parser.add_argument("--b-out")
    parser.add_argument("--pin", type=int)
    args = parser.parse_args(argv[:split])
    if args.pin is not None:
        os.sched_setaffinity(0, {args.pin})
    commands = argv[split + 1:]
    vs = commands.index("--vs")
    a, b = commands[:vs], commands[vs + 1:]

    for _ in range(args.warmup):
        run_once(a, args.a_out)
        run_once(b, args.b_out)
    ta, tb, ratios, codes = [], [], [], set()
    for _ in range(args.runs):
        t, code = run_once(a, args.a_out)
        ta.append(t)
        codes.add(code)
        t, _ = run_once(b, args.b_out)
        tb.append(t)
        ratios.append(ta[-1] / tb[-1])
    if args.header:
        print(header())
    # Milliseconds with two decimals below 10 ms, else one.
    digits = 2 if statistics.median(ta + tb) < 0.01 else 1
    print(ROW.format(args.label, args.bytes, spread(ta, 1000, digits), spread(tb, 1000, digits),
                     spread(ratios, 1, 2)))
    if codes - {0}:
        print(f"    note: {args.label}: olvx exit codes {sorted(codes)}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
