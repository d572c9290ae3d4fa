#!/usr/bin/env bash
# A batch of 200 generated files in both directions (--to-binary, --to-text) gives the bytes of
# 200 single runs, with an existing output, an input named twice, a file of the other kind, an
# unreadable file and a full disk among them; the summary line and the exit status tell.
#   tests/workflows/batch.sh OLVX SOURCE_DIR
. "$(dirname "$0")/lib.sh"
cd "$work"
mkdir txt single batch back single-back
keys=(f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12 '^a' '^b' '^c' '^d' @a @b @c @d @x '#f1' '#f2' '^f5' @f3)
for i in $(seq 1 200); do
    key=${keys[$((i % ${#keys[@]}))]}
    {
        echo "* generated file $i"
        echo "$key  BegLine \"line $i\" CursorDown 3 EndLine"
        echo "^k   top: isEndLine JTrue done CursorRight Jump top"
        echo "     done: Return \"é $i\""
        # Every tenth file has a warning: a name of no table.
        if [ $((i % 10)) = 0 ]; then echo "^q   Bogus$i BegFile"; fi
    } > "txt/m$i.txt"
done

# The single runs that the batch must match.
for i in $(seq 1 200); do
    "$olvx" --quiet single/m$i.mac txt/m$i.txt /B /A- >/dev/null
done

set +e
"$olvx" --to-binary --output-dir batch txt/*.txt 2> batch.err
code=$?
set -e
expect "a clean batch exits 0" "$code" 0
expect "the summary" "$(tail -n 1 batch.err)" "olvx: 200 converted, 20 with warnings, 0 failed"
expect_has "a warning names its file, line and column" "$(cat batch.err)" \
    "txt/m10.txt:5:6: warning: Unknown command <bogus10> skipped."
differ=0
for i in $(seq 1 200); do cmp -s single/m$i.mac batch/m$i.mac || differ=$((differ + 1)); done
expect "200 binary macro files as the single runs wrote them" "$differ" 0

# Back to text: the header comment names the binary macro file, the same path for both.
for i in $(seq 1 200); do
    "$olvx" --quiet single/m$i.mac single-back/m$i.txt /T /A- >/dev/null
done
"$olvx" --to-text --output-dir back -j 4 single/*.mac 2> back.err
differ=0
for i in $(seq 1 200); do cmp -s single-back/m$i.txt back/m$i.txt || differ=$((differ + 1)); done
expect "200 text macro files as the single runs wrote them" "$differ" 0
expect "the summary of the way back" "$(tail -n 1 back.err)" \
    "olvx: 200 converted, 0 with warnings, 0 failed"

# One job or many: the same files and the same messages, in the order of the names.
mkdir one
"$olvx" --to-binary --output-dir one -j 1 txt/*.txt 2> one.err
expect "-j 1 says what -j N says" "$(cat one.err)" "$(cat batch.err)"
differ=0
for i in $(seq 1 200); do cmp -s one/m$i.mac batch/m$i.mac || differ=$((differ + 1)); done
expect "-j 1 writes what -j N writes" "$differ" 0

# Beside each file, without --output-dir: a.txt gives a.mac, and back.
mkdir beside
cp txt/m1.txt beside/Upper.TXT
cp txt/m2.txt beside/noext
"$olvx" --to-binary beside/Upper.TXT beside/noext 2>/dev/null
expect "the names beside the inputs" "$(LC_ALL=C ls beside | tr '\n' ' ')" "Upper.TXT Upper.mac noext noext.mac "

# The awkward ones among many good ones.
mkdir mixed
for i in $(seq 1 20); do cp txt/m$i.txt mixed/; done
printf 'old bytes' > mixed/m3.mac                 # an existing output, no --replace
cp txt/m4.txt mixed/m4.mac                        # an output of the other kind
touch mixed/m5.txt && chmod 000 mixed/m5.txt      # an unreadable input
set +e
names=(mixed/m*.txt mixed/m7.txt mixed/gone.txt)  # m7 named twice, one name of no file
"$olvx" --to-binary "${names[@]}" 2> mixed.err
code=$?
"$olvx" --to-binary --replace mixed/m4.txt 2> other.err
other=$?
set -e
expect "a batch with failures exits 1" "$code" 1
err="$(cat mixed.err)"
expect_has "an existing output is kept and said" "$err" \
    "mixed/m3.txt: error: Output file $work/mixed/m3.mac exists; not replaced (--replace replaces it)."
expect "the existing output keeps its bytes" "$(cat mixed/m3.mac)" "old bytes"
expect_has "a name of no file" "$err" "mixed/gone.txt: error: Input file $work/mixed/gone.txt does not exist."
expect "a file of the other kind is never replaced" "$other" 1
expect_has "and says so" "$(cat other.err)" "is not a binary macro file; not replaced."
same_file "the file of the other kind keeps its bytes" mixed/m4.mac txt/m4.txt
if [ "$(id -u)" = 0 ]; then
    # The superuser reads any file: the unreadable one is left out of this count.
    expect "the summary of the mixed batch" "$(tail -n 1 mixed.err)" \
        "olvx: 18 converted, 2 with warnings, 3 failed"
else
    expect_has "an unreadable input" "$err" "mixed/m5.txt: error:"
    expect "the summary of the mixed batch" "$(tail -n 1 mixed.err)" \
        "olvx: 17 converted, 2 with warnings, 4 failed"
fi
same_file "the input named twice is converted once, as a single run" mixed/m7.mac single/m7.mac
expect "no temporary file is left" "$(ls -a mixed | grep -c olvx- || true)" 0

# A directory is no file of a batch, and a pattern that the shell left alone names no file.
mkdir -p odd/sub && cp txt/m1.txt odd/sub/
set +e
"$olvx" --to-binary odd/sub 'odd/sub/*.txt' 2> odd.err
code=$?
set -e
expect "a directory and a pattern fail" "$code" 1
expect_has "a directory is said" "$(cat odd.err)" "odd/sub: error: Input file odd/sub is a directory."
expect_has "a pattern is no name" "$(cat odd.err)" "does not exist."
expect "and nothing is written" "$(ls odd/sub)" "m1.txt"

# An unreadable input for a user other than the superuser.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    mkdir nobody && chmod 777 nobody
    cp txt/m1.txt txt/m2.txt nobody/ && chmod 644 nobody/*.txt && chmod 000 nobody/m2.txt
    set +e
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$olvx" --to-binary nobody/m1.txt \
        nobody/m2.txt 2> nobody.err
    code=$?
    set -e
    expect "an unreadable input fails the batch" "$code" 1
    expect_has "and is named with the host's reason" "$(cat nobody.err)" \
        "nobody/m2.txt: error: Error reading input file (Permission denied)"
    same_file "the readable one is converted" nobody/m1.mac single/m1.mac
    expect "no output for the unreadable one" "$(ls nobody | tr '\n' ' ')" "m1.mac m1.txt m2.txt "
fi

# A full disk: a small file system of its own, in a mount namespace of its own.
if unshare -rm true 2>/dev/null || [ "$(id -u)" = 0 ]; then
    mkdir full
    cat > full.sh <<SCRIPT
set -e
mount -t tmpfs -o size=64k olvx-full "$work/full" || exit 77
head -c 40000 /dev/zero > "$work/full/filler" || true
set +e
"$olvx" --to-text --output-dir "$work/full" -j 4 $work/single/m*.mac 2> "$work/full.err"
echo "\$?" > "$work/full.code"
ls -a "$work/full" | grep -c olvx- > "$work/full.temps"
for f in "$work"/full/m*.txt; do
    cmp -s "\$f" "$work/single-back/\$(basename "\$f")" || echo "\$f" >> "$work/full.bad"
done
exit 0
SCRIPT
    set +e
    if [ "$(id -u)" = 0 ]; then unshare -m sh full.sh; else unshare -rm sh full.sh; fi
    ran=$?
    set -e
    if [ "$ran" = 0 ] && [ -f full.code ]; then
        expect "a full disk fails the batch" "$(cat full.code)" 1
        expect_has "with the host's reason" "$(cat full.err)" \
            "error: Error writing output file (No space left on device)"
        expect "no temporary file is left on the full disk" "$(cat full.temps)" 0
        expect "every text written there is whole" "$(cat full.bad 2>/dev/null || true)" ""
        expect_has "the summary counts the failures" "$(tail -n 1 full.err)" " failed"
    else
        echo "skipped: no tmpfs can be mounted here"
    fi
fi

# --check: every file read and checked, nothing written; JSON messages and summary.
mkdir checked && cp txt/m1.txt txt/m10.txt checked/
set +e
"$olvx" --check --to-binary checked/m1.txt checked/m10.txt 2> check.err
code=$?
set -e
expect "a check of a batch exits 0" "$code" 0
expect "its summary" "$(tail -n 1 check.err)" "olvx: 2 checked, 1 with warnings, 0 failed"
expect "and writes nothing" "$(ls checked | tr '\n' ' ')" "m1.txt m10.txt "
"$olvx" --to-binary --diagnostics=json --output-dir=checked checked/m10.txt 2> json.err
expect "the JSON summary" "$(tail -n 1 json.err)" '{"summary":{"converted":1,"warnings":1,"failed":0}}'
expect_has "JSON messages" "$(cat json.err)" '{"file":"checked/m10.txt","line":5,"column":6,"severity":"warning"'

# Ctrl-C in the middle of a batch: every file there is whole, and no temporary file is left.
mkdir stopped
setsid "$olvx" --to-binary --output-dir stopped -j 3 txt/*.txt 2>/dev/null &
pid=$!
sleep 0.2
kill -INT -- "-$pid" 2>/dev/null || true
wait "$pid" || true
sleep 0.2
expect "no temporary file after Ctrl-C" "$(ls -a stopped | grep -c olvx- || true)" 0
broken=0
for f in stopped/*.mac; do
    [ -e "$f" ] || continue
    cmp -s "$f" "single/$(basename "$f")" || broken=$((broken + 1))
done
expect "every file written before Ctrl-C is whole" "$broken" 0

# Wrong batches: no names, a wrong -j, a directory that is none, /A.
for args in "--to-text" "--to-text -j 0 a.mac" "--to-text --output-dir nowhere a.mac" \
    "--to-binary /A a.txt" "--to-text --to-binary a.mac"; do
    # shellcheck disable=SC2086
    expect "olvx $args exits 1" "$(status "$olvx" $args 2>/dev/null)" 1
done
exit "$fail"
