#!/usr/bin/env bash
# Times the built olvx against the cheapest programs that read and write the same bytes, and
# reports the ratio and the peak memory of each.
#
#   bench/run.sh [--olvx PATH] [--static PATH] [--size MB] [--runs N] [--small-runs N]
#                [--warmup N] [--kinds K1,K2,...] [--inputs DIR] [--pin CPU|none]
#                [--no-instructions] [--syscalls] [--keep]
#
#   /B  on a text file that fills the 4096-byte image      against  cat of it to a file
#   /T  on a full 4096-byte binary macro file              against  cat of it to a file
#   /B /E-1 on each kind of large text (bench/gen_texts.py --list, and bench/gen_sampled.py's
#           `sampled`), read to its end                    against  wc -w of the same file
#   /B and /T on the full image once more against bench/safe_write.cpp (read, exclusive
#   temporary file, write as many bytes as olvx writes, fsync, rename: the least a safe writer
#   does), built here with c++ -O2
#   start-up: olvx /H against cat of an empty file
#   and, since olvx syncs every output file to the disk before it renames it into place, both
#   full-image cases once more against dd conv=fsync of the same file; with --static the
#   full-image and start-up cases again for that build.
#
# Each case runs the two commands in turn, A B A B ..., N times after the warm-ups (the
# millisecond cases of the full image and start-up --small-runs times; bench/pairs.py), and
# prints the median and range of each one's wall time, of the ratio taken pair by pair, and the
# peak resident memory of each (GNU time); every command runs on one processor (--pin: by
# default the last one this shell may use; `none` leaves it to the kernel). Then, unless
# --no-instructions or without valgrind, the instructions per byte of each kind
# (bench/instructions.sh on 4 MB slices). cat writes to a file (opened and cut to 0 bytes by
# the child, as a shell's > would); wc runs with LC_ALL=C.UTF-8.
# Needs python3, and /usr/bin/time (Debian package time) for the peak memory. The inputs are
# generated in a temporary directory, removed at the end unless --keep; with --inputs DIR they
# are generated into DIR once and used from there on later runs.
# --syscalls adds the system-call counts of each olvx run (strace -c).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
olvx="$here/../build/olvx"
static=""
size_mb=50
runs=11
small_runs=41
warmup=2
kinds_arg="linecomments,unknown,commands,mixed,bodycomments,comments,strings,unknownkeys,twokey"
kinds_arg+=",sampled,punct,blankpunct,tinydefs,underscores,emptylines"
pin="$(taskset -cp $$ 2> /dev/null | sed 's/.*: //; s/.*[,-]//')"
instructions=1
safe_write=""
inputs=""
syscalls=0
keep=0

while [[ $# -gt 0 ]]; do
    case "$1" in
        --olvx) olvx="$2"; shift 2 ;;
        --static) static="$2"; shift 2 ;;
        --size) size_mb="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --small-runs) small_runs="$2"; shift 2 ;;
        --warmup) warmup="$2"; shift 2 ;;
        --kinds) kinds_arg="$2"; shift 2 ;;
        --inputs) inputs="$2"; shift 2 ;;
        --pin) pin="$2"; shift 2 ;;
        --no-instructions) instructions=0; shift ;;
        --syscalls) syscalls=1; shift ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,33p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
IFS=, read -r -a kinds <<< "$kinds_arg"

resolve() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
[[ -x "$olvx" ]] || { echo "run.sh: no olvx at $olvx (build it, or pass --olvx PATH)" >&2; exit 2; }
olvx="$(resolve "$olvx")"
if [[ -n "$static" ]]; then
    [[ -x "$static" ]] || { echo "run.sh: no static olvx at $static" >&2; exit 2; }
    static="$(resolve "$static")"
fi
command -v python3 > /dev/null || { echo "run.sh: needs python3" >&2; exit 2; }

# wc -w is faster in this locale than in plain C here; olvx reads no locale.
export LC_ALL=C.UTF-8
work="$(mktemp -d "${TMPDIR:-/tmp}/olvx-bench.XXXXXX")"
cleanup() { if [[ $keep -eq 1 ]]; then echo "inputs and logs kept in $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT
cd "$work"

# --- inputs ------------------------------------------------------------------------------------
generate() {  # directory kind
    if [[ "$2" == sampled ]]; then
        python3 "$here/gen_sampled.py" --size "$size_mb" --out "$1"
    else
        python3 "$here/gen_texts.py" --size "$size_mb" --out "$1" "$2"
    fi
}
# full.txt compiles into exactly full.mac (the shapes of bench/bench_inputs.cpp).
if [[ -n "$inputs" ]]; then
    mkdir -p "$inputs"
    inputs="$(cd "$inputs" && pwd)"
    for kind in full "${kinds[@]}"; do
        if [[ ! -f "$inputs/$kind.txt" ]]; then
            generate "$inputs" "$kind"
        fi
        ln -sf "$inputs/$kind.txt" "$kind.txt"
    done
    ln -sf "$inputs/full.mac" full.mac
else
    for kind in full "${kinds[@]}"; do generate . "$kind"; done
fi
: > empty
# Freshly written inputs would still be on their way to the disk while the fsync of olvx runs.
sync

bytes() { stat -L -c %s "$1"; }

if command -v c++ > /dev/null && c++ -O2 -o safe_write "$here/safe_write.cpp" 2> safe_write.log; then
    safe_write="$work/safe_write"
fi

# --- a first run of each case, checked: a run that fails is no benchmark -------------------------
check() {  # name output expected-size-or-0 command...
    local name="$1" output="$2" want="$3" code=0
    shift 3
    "$@" > "$name.console" 2>&1 < /dev/null || code=$?
    local got=0
    [[ -f "$output" ]] && got="$(bytes "$output")"
    if [[ $code -ne 0 || $got -eq 0 || ( $want -ne 0 && $got -ne $want ) ]]; then
        local expected=""
        [[ $want -ne 0 ]] && expected=" (expected $want)"
        echo "warning: $name: exit code $code, $output of $got bytes$expected" >&2
    fi
}
check compile out.mac 4096 "$olvx" out.mac full.txt /B /A-
if [[ -f out.mac ]] && ! cmp -s out.mac full.mac; then
    echo "warning: full.txt does not compile into full.mac" >&2
fi
check write out.txt 0 "$olvx" full.mac out.txt /T /A-
for kind in "${kinds[@]}"; do
    check "$kind" "$kind.mac" 7 "$olvx" "$kind.mac" "$kind.txt" /B /A- /E-1
done

# --- timing ------------------------------------------------------------------------------------
# Prints the peak resident set size in KiB of one command (GNU time, whose own floor is below
# that of a static olvx).
peak_kib() {
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -f %M -o "$work/peak" "$@" > /dev/null 2>&1 < /dev/null || true
        tail -n 1 "$work/peak"
    else
        echo "-"
    fi
}

rows=()
syscall_rows=()
row() {  # runs label input olvx-argv... -- baseline-argv...
    local n="$1" label="$2" input="$3"
    shift 3
    local argv=() bargv=() bout=()
    while [[ "$1" != "--" ]]; do argv+=("$1"); shift; done
    shift
    bargv=("$@")
    # cat writes its copy to a file, as olvx does.
    [[ "${bargv[0]}" == cat ]] && bout=(--b-out "$work/base.out")
    local timing
    local pinning=()
    [[ "$pin" != none && -n "$pin" ]] && pinning=(--pin "$pin")
    timing="$(python3 "$here/pairs.py" --runs "$n" --warmup "$warmup" --label "$label" "${pinning[@]}" \
        --bytes "$(bytes "$input")" "${bout[@]}" -- "${argv[@]}" --vs "${bargv[@]}")"
    rows+=("$(printf '%s %9s %9s' "$timing" "$(peak_kib "${argv[@]}")" "$(peak_kib "${bargv[@]}")")")
    if [[ $syscalls -eq 1 ]] && command -v strace > /dev/null; then
        strace -c -o "$work/syscalls.log" "${argv[@]}" > /dev/null < /dev/null || true
        syscall_rows+=("$label: $(awk '$NF ~ /^(read|write|openat|newfstatat|fsync|rename)$/ {
            printf "%s %s  ", $NF, $4 }' "$work/syscalls.log")")
    fi
}

full_rows() {  # prefix olvx
    local p="$1" x="$2"
    row "$small_runs" "${p}/B full image vs cat" full.txt "$x" out.mac full.txt /B /A- -- cat full.txt
    row "$small_runs" "${p}/T full image vs cat" full.mac "$x" full.mac out.txt /T /A- -- cat full.mac
    # olvx puts a finished output file in place with fsync and rename; dd conv=fsync is the
    # cheapest program that also waits for the disk.
    row "$small_runs" "${p}/B full image vs dd fsync" full.txt \
        "$x" out.mac full.txt /B /A- -- dd if=full.txt of=dd.out conv=fsync status=none
    row "$small_runs" "${p}/T full image vs dd fsync" full.mac \
        "$x" full.mac out.txt /T /A- -- dd if=full.mac of=dd.out conv=fsync status=none
    if [[ -x "$safe_write" ]]; then
        row "$small_runs" "${p}/B full image vs safe_write" full.txt \
            "$x" out.mac full.txt /B /A- -- "$safe_write" full.txt sw.out "$(bytes out.mac)"
        row "$small_runs" "${p}/T full image vs safe_write" full.mac \
            "$x" full.mac out.txt /T /A- -- "$safe_write" full.mac sw.out "$(bytes out.txt)"
    fi
    row "$small_runs" "${p}start-up /H vs cat empty" empty "$x" /H -- cat empty
}

full_rows "" "$olvx"
for kind in "${kinds[@]}"; do
    row "$runs" "/B /E-1 $kind vs wc -w" "$kind.txt" \
        "$olvx" "$kind.mac" "$kind.txt" /B /A- /E-1 -- wc -w "$kind.txt"
done
[[ -n "$static" ]] && full_rows "static: " "$static"

# --- report ------------------------------------------------------------------------------------
echo "olvx: $olvx"
[[ -n "$static" ]] && echo "static olvx: $static"
echo "timing: wall time of each process, A B A B ..., $runs pairs ($small_runs for full image" \
    "and start-up) after $warmup warm-ups;" \
    "medians, (min-max); ratio taken pair by pair"
echo "processor: ${pin:-any} ($(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'))"
echo "files in $work ($(df -P "$work" | awk 'NR == 2 { print $1 }')); LC_ALL=$LC_ALL"
echo
printf '%s %9s %9s\n' "$(python3 "$here/pairs.py" --header)" "olvx KiB" "base KiB"
for r in "${rows[@]}"; do printf '%s\n' "$r"; done
for r in "${syscall_rows[@]}"; do echo "syscalls $r"; done
if [[ $instructions -eq 1 ]] && command -v valgrind > /dev/null; then
    echo
    "$here/instructions.sh" --olvx "$olvx" --kinds "$kinds_arg"
fi
