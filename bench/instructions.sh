#!/usr/bin/env bash
# Counts the instructions that olvx executes per byte of each kind of text, under callgrind.
#
#   bench/instructions.sh [--olvx PATH] [--size MB] [--kinds K1,K2,...] [--annotate N] [--keep]
#
# For each kind of bench/gen_texts.py (and `sampled`, of bench/gen_sampled.py) it writes a slice of MB megabytes (default 4), runs
# `olvx out.mac KIND.txt /B /A- /E-1` under callgrind and prints the instructions per byte of
# input: the instructions of that run less those of a run on an empty text (start-up, opening
# and writing the files), divided by the size. Then the whole-run instructions of /B on the
# text that fills the 4096-byte image and of /T on that image, and of start-up (/H).
# Instruction counts do not drift with the machine's load as times do, so a change that slows
# one kind shows at once. With --annotate N it also prints, for each kind, the N functions whose
# own code (not counting the functions that they call) executed the most instructions.
# Needs valgrind (Debian package valgrind) and python3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
olvx="$here/../build/olvx"
size_mb=4
kinds_arg="linecomments,unknown,commands,mixed,bodycomments,comments,strings,unknownkeys,twokey"
kinds_arg+=",sampled,punct,blankpunct,tinydefs,underscores,emptylines"
annotate=0
keep=0
while [[ $# -gt 0 ]]; do
    case "$1" in
        --olvx) olvx="$2"; shift 2 ;;
        --size) size_mb="$2"; shift 2 ;;
        --kinds) kinds_arg="$2"; shift 2 ;;
        --annotate) annotate="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "instructions.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
IFS=, read -r -a kinds <<< "$kinds_arg"
[[ -x "$olvx" ]] || { echo "instructions.sh: no olvx at $olvx (build it, or pass --olvx PATH)" >&2; exit 2; }
olvx="$(cd "$(dirname "$olvx")" && pwd)/$(basename "$olvx")"
command -v valgrind > /dev/null || { echo "instructions.sh: needs valgrind" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/olvx-instructions.XXXXXX")"
cleanup() { if [[ $keep -eq 1 ]]; then echo "slices and profiles kept in $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT
cd "$work"
for kind in full "${kinds[@]}"; do
    if [[ "$kind" == sampled ]]; then
        python3 "$here/gen_sampled.py" --size "$size_mb" --out .
    else
        python3 "$here/gen_texts.py" --size "$size_mb" --out . "$kind"
    fi
done
: > empty.txt

# Prints the instructions executed by one run of olvx with the given arguments; the profile
# stays in NAME.cg.
instructions() {  # name argument...
    local name="$1"
    shift
    valgrind --tool=callgrind --callgrind-out-file="$name.cg" "$olvx" "$@" \
        > "$name.console" 2> "$name.valgrind" < /dev/null || true
    awk '/^(summary|totals):/ { print $2; exit }' "$name.cg"
}

empty="$(instructions empty out.mac empty.txt /B /A- /E-1)"
echo "olvx: $olvx"
echo "instructions of a run on an empty text (subtracted below): $empty"
echo
printf '%-14s %10s %14s %10s\n' kind "bytes" "instructions" "per byte"
most=0
most_kind=""
for kind in "${kinds[@]}"; do
    n="$(instructions "$kind" out.mac "$kind.txt" /B /A- /E-1)"
    size="$(stat -c %s "$kind.txt")"
    per="$(awk -v n="$n" -v e="$empty" -v s="$size" 'BEGIN { printf "%.2f", (n - e) / s }')"
    printf '%-14s %10s %14s %10s\n' "$kind" "$size" "$n" "$per"
    if awk -v a="$per" -v b="$most" 'BEGIN { exit !(a > b) }'; then most="$per"; most_kind="$kind"; fi
done
echo "most per byte: $most ($most_kind)"
echo
printf '%-34s %14s\n' "whole run" "instructions"
printf '%-34s %14s\n' "/B text filling the image" "$(instructions fullB out.mac full.txt /B /A-)"
printf '%-34s %14s\n' "/T full 4096-byte image" "$(instructions fullT full.mac out.txt /T /A-)"
printf '%-34s %14s\n' "start-up /H" "$(instructions usage /H)"

if [[ $annotate -gt 0 ]]; then
    for kind in "${kinds[@]}" fullB fullT; do
        echo
        echo "== $kind: the $annotate functions that executed the most instructions"
        callgrind_annotate "$kind.cg" 2> /dev/null | grep -E '^ *[0-9][0-9,]* ' |
            grep -v 'PROGRAM TOTALS' | head -n "$annotate"
    done
fi
