#!/usr/bin/env bash
# Many files by one batch run against a shell loop of single runs, and a batch of one file
# against a single run: the times and their ratio, on this machine.
#   bench/batch.sh [OLVX [FILES]]     (default: build/olvx, 10000 files)
set -euo pipefail
olvx="$(realpath "${1:-build/olvx}")"
count="${2:-10000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir txt loop batch one-single one-batch
for i in $(seq 1 "$count"); do
    printf '* file %d\nf%d   BegLine "line %d" CursorDown 3 EndLine\n^k   top: isEndLine JTrue done\n     CursorRight Jump top\n     done: Return\n' \
        "$i" $((i % 12 + 1)) "$i" > "txt/m$i.txt"
done
now() { date +%s.%N; }

start=$(now)
for f in txt/*.txt; do
    name=${f#txt/}
    "$olvx" --quiet "loop/${name%.txt}.mac" "$f" /B /A- >/dev/null
done
loop=$(echo "$(now) - $start" | bc)

start=$(now)
"$olvx" --quiet --to-binary --output-dir batch txt/*.txt
batch=$(echo "$(now) - $start" | bc)
cmp -s <(cd loop && cat $(ls)) <(cd batch && cat $(ls)) || { echo "the batch wrote other bytes"; exit 1; }

# One file, a hundred times each way.
start=$(now)
for _ in $(seq 1 100); do "$olvx" --quiet one-single/m1.mac txt/m1.txt /B /A- >/dev/null; done
single=$(echo "$(now) - $start" | bc)
start=$(now)
for _ in $(seq 1 100); do "$olvx" --quiet --replace --to-binary --output-dir one-batch txt/m1.txt; done
onebatch=$(echo "$(now) - $start" | bc)

printf '%d files on %d processors\n' "$count" "$(nproc)"
printf 'shell loop of single runs: %8.2f s\n' "$loop"
printf 'one batch run:             %8.2f s\n' "$batch"
printf 'the batch takes %.3f of the loop'"'"'s time (%.1f times as fast)\n' \
    "$(echo "$batch / $loop" | bc -l)" "$(echo "$loop / $batch" | bc -l)"
printf 'one file, 100 times: single run %.3f s, batch of one %.3f s\n' "$single" "$onebatch"
