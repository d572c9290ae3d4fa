#!/usr/bin/env bash
# Runs the unit and end-to-end tests under valgrind memcheck, and olvx itself under it too where
# an end-to-end test starts it. Any memcheck error or leak fails the run.
#   tests/reliability/run_valgrind.sh BUILD_DIR [SHARDS]
set -uo pipefail
cd "$(dirname "$0")/../.."
build="$1"
shards="${2:-$(nproc 2>/dev/null || echo 2)}"
[ "$shards" -gt 8 ] && shards=8

# A memcheck finding exits with 86, which no test expects from olvx.
memcheck="valgrind -q --error-exitcode=86 --leak-check=full --errors-for-leak-kinds=definite,indirect"
export OLVX_E2E_WRAPPER="$memcheck"
# The round-trip property runs in-process; a few hundred files are plenty under memcheck.
export OLVX_ROUNDTRIP_COUNT="${OLVX_ROUNDTRIP_COUNT:-300}"

logs="$build/valgrind-logs"
mkdir -p "$logs"
failed=0
for binary in olvx_unit_tests olvx_e2e_tests; do
    pids=()
    for ((i = 0; i < shards; i++)); do
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" \
            $memcheck "$build/$binary" >"$logs/$binary.$i.log" 2>&1 &
        pids+=($!)
    done
    for ((i = 0; i < shards; i++)); do
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "-- $binary shard $i failed under valgrind:"
            grep -E '^(==[0-9]+==|\[  FAILED  \]|.*Failure$)' "$logs/$binary.$i.log" | head -n 80
        fi
    done
    # Each finished test has one line with its time; the summaries repeat the names without.
    passed=$(cat "$logs/$binary".*.log | grep -cE '^\[       OK \] .* \([0-9]+ ms\)$')
    failures=$(cat "$logs/$binary".*.log | grep -cE '^\[  FAILED  \] .* \([0-9]+ ms\)$')
    skipped=$(cat "$logs/$binary".*.log | grep -cE '^\[  SKIPPED \] .* \([0-9]+ ms\)$')
    echo "valgrind $binary: $passed passed, $failures failed, $skipped skipped"
done
exit "$failed"
