#!/usr/bin/env bash
# Times the built olvx against the cheapest programs that read and write the same bytes, and
# reports the ratio and the peak memory of each.
#
#   bench/run.sh [--olvx PATH] [--static PATH] [--size MB] [--runs N] [--syscalls] [--keep]
#
#   /B  on a text file that fills the 4096-byte image      against  cat of the same file
#   /T  on a full 4096-byte binary macro file              against  cat of the same file
#   /B /E-1 on a large text of comments and definitions
#       with unknown keys (the reader passes over it all)  against  wc -w of the same file
#   /B /E-1 on a large text of two-key definitions (every
#       body compiled, then left out)                      against  wc -w of the same file
#   start-up: olvx /H (and, with --static, a static build's /H) against cat of an empty file
#   and, since olvx syncs every output file to the disk before it renames it into place, both
#   full-image cases once more against dd conv=fsync of the same file
#
# The input files are generated in a temporary directory, removed at the end unless --keep.
# Times come from hyperfine when it is installed (Debian package hyperfine), else from a loop
# timed with date +%s%N. Peak memory is the "Maximum resident set size" of /usr/bin/time -v
# (Debian package time). --syscalls adds the system-call counts of each olvx run (strace -c).
# shellcheck disable=SC2059  # the table's printf format is one variable, used for every row
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
olvx="$here/../build/olvx"
static=""
size_mb=50
runs=20
syscalls=0
keep=0

while [[ $# -gt 0 ]]; do
    case "$1" in
        --olvx) olvx="$2"; shift 2 ;;
        --static) static="$2"; shift 2 ;;
        --size) size_mb="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --syscalls) syscalls=1; shift ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

resolve() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
[[ -x "$olvx" ]] || { echo "run.sh: no olvx at $olvx (build it, or pass --olvx PATH)" >&2; exit 2; }
olvx="$(resolve "$olvx")"
if [[ -n "$static" ]]; then
    [[ -x "$static" ]] || { echo "run.sh: no static olvx at $static" >&2; exit 2; }
    static="$(resolve "$static")"
fi

export LC_ALL=C
work="$(mktemp -d "${TMPDIR:-/tmp}/olvx-bench.XXXXXX")"
cleanup() { if [[ $keep -eq 1 ]]; then echo "inputs and logs kept in $work"; else rm -rf "$work"; fi; }
trap cleanup EXIT
cd "$work"

# --- inputs ------------------------------------------------------------------------------------
# The same shapes as bench/bench_inputs.cpp: full.txt compiles into exactly full.mac.
perl - "$size_mb" <<'PERL'
use strict;
use warnings;
my $size = $ARGV[0] * 1_000_000;
my @keys = ((map { "f$_" } 1 .. 12), (map { "#f$_" } 1 .. 12), (map { "^f$_" } 1 .. 12),
            (map { "\@f$_" } 1 .. 12), (map { "^$_" } 'a' .. 'z'));
my %code;
$code{"f$_"} = 58 + $_ for 1 .. 10;
@code{qw(f11 f12)} = (133, 134);
$code{"#f$_"} = 83 + $_ for 1 .. 10;
@code{'#f11', '#f12'} = (135, 136);
$code{"^f$_"} = 93 + $_ for 1 .. 10;
@code{qw(^f11 ^f12)} = (137, 138);
$code{"\@f$_"} = 103 + $_ for 1 .. 10;
@code{qw(@f11 @f12)} = (139, 140);
my $c = 256;
$code{"^$_"} = $c++ for 'a' .. 'z';

sub key { $keys[$_[0] % @keys] }
sub column { my $k = shift; $k . ' ' x (length($k) < 8 ? 8 - length($k) : 1) }
sub linetext { sprintf "Line %05d", $_[0] % 100000 }
sub wfile { my ($name, $data) = @_; open my $f, '>:raw', $name or die "$name: $!"; print $f $data; close $f }

my $records = 102;
my $text = "* Macros that fill a binary macro file to its last byte.\r\n\r\n";
my $image = "\xFF\xFFTAK\x12\x00";
for my $i (0 .. $records - 1) {
    $text .= "* Macro $i: skips a blank, types a line, moves down.\r\n";
    $text .= column(key($i)) . "again: BegLine isCurrChar \" \" JTrue done\r\n";
    $text .= "        \"" . linetext($i) . "\" #13 CursorDown DelCh Jump again\r\n";
    $text .= "        done: EndLine\r\n\r\n";
    $image .= pack('v3', 34, $code{key($i)}, 0) . "\x01\xC8\x20\x9D\x1D\x00";
    $image .= join('', map { "\x28$_" } split //, linetext($i));
    $image .= "\x28\x0D\x03\x21\x9E\xE1\xFF\x08";
}
$text .= column(key($records)) . "BegLine EndLine CursorDown\r\n";
$image .= pack('v3', 3, $code{key($records)}, 0) . "\x01\x08\x03";
die "full.mac is " . length($image) . " bytes" unless length($image) == 4096;
wfile('full.txt', $text);
wfile('full.mac', $image);

open my $f, '>:raw', 'unknown.txt' or die;
my ($n, $written) = (0, 0);
while ($written < $size) {
    my $b = "* Block $n: comments, and a definition of a key that is not there.\r\n"
          . "* The quick brown fox jumps over the lazy dog; the reader passes over it.\r\n"
          . column("zz$n") . "again: BegLine \"Hello, world\" #13 CursorDown 3 EndLine\r\n"
          . "        isCurrChar \" \" JTrue again Jump again DelCh MarkLine\r\n"
          . "        done: WordRight WordLeft \"and more text\"\r\n\r\n";
    print $f $b;
    $written += length $b;
    $n++;
}
close $f;

open $f, '>:raw', 'twokey.txt' or die;
($n, $written) = (0, 0);
while ($written < $size) {
    my $b = "* Two-key macro $n: compiled, then left out.\r\n"
          . column(key($n) . "_x") . "again: BegLine isCurrChar \" \" JTrue done\r\n"
          . "        \"" . linetext($n) . "\" #13 CursorDown 3 DelCh Jump again\r\n"
          . "        done: EndLine WordRight \"and more text here\" Return\r\n\r\n";
    print $f $b;
    $written += length $b;
    $n++;
}
close $f;
PERL
: > empty

bytes() { stat -c %s "$1"; }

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
check unknown unknown.mac 7 "$olvx" unknown.mac unknown.txt /B /A- /E-1
check twokey twokey.mac 7 "$olvx" twokey.mac twokey.txt /B /A- /E-1

# --- timing ------------------------------------------------------------------------------------
have_hyperfine=0
command -v hyperfine > /dev/null && have_hyperfine=1

quote() {  # the arguments as one command line that hyperfine splits back into them
    local arg line=""
    for arg in "$@"; do line+="'${arg//\'/\'\\\'\'}' "; done
    echo "${line% }"
}

# Prints the mean time in seconds of one command, run without a shell, its standard output
# going to the file named first.
mean_seconds() {
    local out="$1"
    shift
    if [[ $have_hyperfine -eq 1 ]]; then
        local csv="$work/timing.csv"
        rm -f "$csv"
        # -i: a run that fails was reported by the check above; it is timed all the same.
        hyperfine -N -i --warmup 3 --min-runs "$runs" --style none --output "$out" \
            --export-csv "$csv" "$(quote "$@")" >> "$work/hyperfine.log" 2>&1
        # command,mean,stddev,median,user,system,min,max
        tail -n 1 "$csv" | awk -F, '{ print $(NF-6) }'
    else
        local i start end total=0
        for ((i = 0; i < 3; i++)); do "$@" > "$out" 2>&1 < /dev/null || true; done
        for ((i = 0; i < runs; i++)); do
            start=$(date +%s%N)
            "$@" > "$out" 2>&1 < /dev/null || true
            end=$(date +%s%N)
            total=$((total + end - start))
        done
        awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.9f\n", t / n / 1e9 }'
    fi
}

# Prints the peak resident set size in KiB of one command.
peak_kib() {
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -v "$@" 2>&1 > /dev/null < /dev/null |
            awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
    else
        echo "-"
    fi
}

ms() { awk -v s="$1" 'BEGIN { printf "%.3f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
format='%-34s %10s %9s %9s %7s %9s %9s\n'

rows=()
syscall_rows=()
row() {  # label input olvx-argv... -- baseline-argv...  (the baseline writes to base.out)
    local label="$1" input="$2"
    shift 2
    local argv=() bargv=()
    while [[ "$1" != "--" ]]; do argv+=("$1"); shift; done
    shift
    bargv=("$@")
    local t bt mem bmem
    t="$(mean_seconds /dev/null "${argv[@]}")"
    bt="$(mean_seconds "$work/base.out" "${bargv[@]}")"
    mem="$(peak_kib "${argv[@]}")"
    bmem="$(peak_kib "${bargv[@]}")"
    rows+=("$(printf "$format" "$label" "$(bytes "$input")" "$(ms "$t")" "$(ms "$bt")" \
        "$(ratio "$t" "$bt")" "$mem" "$bmem")")
    if [[ $syscalls -eq 1 ]] && command -v strace > /dev/null; then
        strace -c -o "$work/syscalls.log" "${argv[@]}" > /dev/null < /dev/null || true
        syscall_rows+=("$label: $(awk '$NF ~ /^(read|write|openat|newfstatat|fsync|rename)$/ {
            printf "%s %s  ", $NF, $4 }' "$work/syscalls.log")")
    fi
}

row "/B full image vs cat" full.txt \
    "$olvx" out.mac full.txt /B /A- -- cat full.txt
row "/T full image vs cat" full.mac \
    "$olvx" full.mac out.txt /T /A- -- cat full.mac
# olvx puts a finished output file in place with fsync and rename; dd conv=fsync is the cheapest
# program that also waits for the disk.
row "/B full image vs dd conv=fsync" full.txt \
    "$olvx" out.mac full.txt /B /A- -- dd if=full.txt of=dd.out conv=fsync status=none
row "/T full image vs dd conv=fsync" full.mac \
    "$olvx" full.mac out.txt /T /A- -- dd if=full.mac of=dd.out conv=fsync status=none
row "/B /E-1 unknown keys vs wc -w" unknown.txt \
    "$olvx" unknown.mac unknown.txt /B /A- /E-1 -- wc -w unknown.txt
row "/B /E-1 two-key bodies vs wc -w" twokey.txt \
    "$olvx" twokey.mac twokey.txt /B /A- /E-1 -- wc -w twokey.txt
row "start-up: /H vs cat empty" empty \
    "$olvx" /H -- cat empty
if [[ -n "$static" ]]; then
    row "static: /B full image vs cat" full.txt \
        "$static" out.mac full.txt /B /A- -- cat full.txt
    row "static: /T full image vs cat" full.mac \
        "$static" full.mac out.txt /T /A- -- cat full.mac
    row "static: /B full image vs dd fsync" full.txt \
        "$static" out.mac full.txt /B /A- -- dd if=full.txt of=dd.out conv=fsync status=none
    row "static: /T full image vs dd fsync" full.mac \
        "$static" full.mac out.txt /T /A- -- dd if=full.mac of=dd.out conv=fsync status=none
    row "static: start-up /H vs cat empty" empty \
        "$static" /H -- cat empty
fi

# --- report ------------------------------------------------------------------------------------
echo "olvx: $olvx"
[[ -n "$static" ]] && echo "static olvx: $static"
if [[ $have_hyperfine -eq 1 ]]; then
    echo "timing: $(hyperfine --version) without a shell, mean of at least $runs runs after 3 warm-ups"
else
    echo "timing: bash loop with date +%s%N, mean of $runs runs after 3 warm-ups"
fi
echo "files in $work ($(df -P "$work" | awk 'NR == 2 { print $1 }')); LC_ALL=C"
echo
printf "$format" case "input B" "olvx ms" "base ms" ratio "olvx KiB" "base KiB"
for r in "${rows[@]}"; do printf '%s\n' "$r"; done
for r in "${syscall_rows[@]}"; do echo "syscalls $r"; done
