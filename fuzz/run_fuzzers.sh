#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds, side by side, and fails on any
# finding (crash, failed check, leak, sanitizer report, time-out). New inputs and artifacts go
# to the build directory, never into the repository.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
build="$1"
seconds="$2"
shift 2
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(compile text_output round_trip scan_tokens)

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$t"
    mkdir -p "$corpus"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$build/fuzz-artifacts/$t-")
    case "$t" in
        compile | scan_tokens) options+=(-max_len=12000 -dict=fuzz/compile.dict) ;;
        *) options+=(-max_len=4200) ;;
    esac
    # The scanner reads text macro files, as the compiler does: it starts from their corpus.
    seeds="fuzz/corpus/$t"
    [ "$t" = scan_tokens ] && seeds="fuzz/corpus/compile"
    "$build/fuzz/fuzz_$t" "${options[@]}" "$corpus" "$seeds" >"$build/fuzz-logs/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if wait "${pids[$i]}"; then status=0; else status=$?; fi
    echo "== fuzz_$t: exit $status"
    # The last status line holds the coverage; the final stats the executions per second.
    grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$build/fuzz-logs/$t.log" | tail -n 1
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$build/fuzz-logs/$t.log"
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "-- fuzz_$t found a fault; its log ends with:"
        tail -n 60 "$build/fuzz-logs/$t.log"
        ls "$build/fuzz-artifacts/" 2>/dev/null | grep "^$t-" || true
    fi
done
exit "$failed"
