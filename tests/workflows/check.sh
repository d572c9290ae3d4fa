#!/usr/bin/env bash
# No silent success: --check of one name by its content, never asking; a cancelled question is
# no clean check; --werror leaves no new file; --stdin-name names standard input; a file of the
# other kind is refused before the append question; --quiet ends each message's line.
#   tests/workflows/check.sh OLVX SOURCE_DIR
. "$(dirname "$0")/lib.sh"
cd "$work"
printf 'f9   BegLine "Hello"\n' > clean.txt
printf 'f9   BegLine Bogus\n' > warning.txt
printf 'f9   BegLine "Hello\n' > broken.txt
"$olvx" --quiet clean.mac clean.txt /B /A- >/dev/null
printf '\xff\xffTAK\x12\x00\x07\x00' > damaged.mac

# One name: the content chooses the direction; nothing is asked, nothing written.
while IFS='|' read -r args code; do
    set +e
    # shellcheck disable=SC2086
    out="$("$olvx" --check $args < /dev/null)"
    got=$?
    set -e
    expect "olvx --check $args: exit $code" "$got" "$code"
    expect_lacks "olvx --check $args asks nothing" "$out" "Enter "
done <<'CASES'
clean.txt|0
clean.mac|0
warning.txt|0
--werror warning.txt|1
--werror clean.txt|0
damaged.mac|1
missing.txt|1
clean.txt /B|0
clean.mac /T|0
CASES
expect "a check of one name writes nothing" "$(ls | tr '\n' ' ')" \
    "broken.txt clean.mac clean.txt damaged.mac warning.txt "
expect_has "--check by content reads a binary file as one" \
    "$("$olvx" --check --diagnostics=gnu damaged.mac 2>&1 || true)" "damaged.mac"

# A question that nobody answers is no clean check.
cp clean.txt other.txt
set +e
out="$("$olvx" --check clean.mac other.txt < /dev/null)"
code=$?
set -e
expect "a cancelled question: --check exits 1" "$code" 1
expect_has "and says why" "$out" "Nothing was checked: a question was left unanswered."
# Without --check a cancelled question stays a quiet exit 0, as always.
expect "without --check, exit 0 as before" "$(quiet_status "$olvx" clean.mac other.txt < /dev/null)" 0

# --werror: no new file, and an old one as it was, whichever way.
cp clean.mac old.mac
expect "--werror with a warning: exit 1" "$(quiet_status "$olvx" --werror old.mac warning.txt /B /A-)" 1
same_file "--werror keeps the old binary macro file" old.mac clean.mac
expect "--werror writes no new file" "$(quiet_status "$olvx" --werror new.mac warning.txt /B)$(ls)" \
    "1$(ls)"
"$olvx" --werror new.mac clean.txt /B >/dev/null
same_file "--werror without a warning writes as before" new.mac clean.mac

# --stdin-name: the staged text of a hook, named as the file it is.
set +e
err="$(cat warning.txt | "$olvx" --check --werror --diagnostics=gnu --stdin-name src/warning.txt - /B 2>&1 >/dev/null)"
code=$?
set -e
expect "the hook fails on a warning" "$code" 1
expect "and names the file" "$err" "src/warning.txt:1:14: warning: Unknown command <bogus> skipped."

# A file of the other kind is refused before the append question is asked.
cp clean.mac m01.mac
cp clean.mac m02.mac
out="$("$olvx" m01.mac m02.mac /T < /dev/null || true)"
expect_has "the other kind is refused" "$out" "m02.mac is not a text macro file; not replaced."
expect_lacks "before the append question" "$out" "Append output"
same_file "and the file is kept" m02.mac clean.mac

# --quiet: every message on its own ended line, no empty line first.
printf 'f9   BegLine Bogus\nf8   "open\n' > two.txt
"$olvx" --quiet q.mac two.txt /B /A- > quiet.out
printf 'OLVX Warning (1,14):  Unknown command <bogus> skipped.\r\nOLVX Warning (2,11):  Quoted string not closed at end of line.\r\n' > quiet.want
same_file "--quiet: each message a line, ended" quiet.out quiet.want
# The Makefile rule of the README: a warning fails the rule and leaves no file, so that make
# runs it again; a clean text is built once.
if command -v make >/dev/null; then
    mkdir rule && cd rule
    printf '%%.mac: %%.txt\n\t"%s" --quiet --werror --diagnostics=gnu $@ $< /B /A-\n' "$olvx" > Makefile
    cp ../warning.txt keys.txt
    expect "make fails on a warning" "$(quiet_status make keys.mac)" 2
    expect "and leaves no file" "$(ls)" "$(printf 'Makefile\nkeys.txt')"
    expect "make runs the rule again" "$(quiet_status make keys.mac)" 2
    cp ../clean.txt keys.txt
    expect "a clean text is built" "$(quiet_status make keys.mac)" 0
    same_file "as a single run builds it" keys.mac ../clean.mac
    expect_has "and only once" "$(make keys.mac)" "is up to date"
    cd ..
fi
exit "$fail"
