#!/usr/bin/env bash
# Hints in the gnu and JSON forms: the nearest table entry for an unknown command or key, the
# names other programs give keys, and the note that --utf8 would convert UTF-8 in a string;
# the console of the editor's form is unchanged.
#   tests/workflows/hints.sh OLVX SOURCE_DIR
. "$(dirname "$0")/lib.sh"
cd "$work"
# A typed name, where it stands (key or command) and the hint, or "-" for none.
while IFS='|' read -r typed place hint; do
    if [ "$place" = key ]; then line="$typed BegLine"; else line="f1 BegLine $typed"; fi
    printf '%s\n' "$line" > one.txt
    err="$("$olvx" --check --diagnostics=gnu one.txt 2>&1 >/dev/null || true)"
    if [ "$hint" = - ]; then
        expect_lacks "$place $typed: no hint" "$err" "note:"
    else
        expect_has "$place $typed: $hint" "$err" ": note: did you mean '$hint'?"
    fi
done <<'CASES'
Alt-X|key|@x
alt+x|key|@x
M-x|key|@x
Ctrl+F5|key|^f5
C-x|key|^x
Shift-F3|key|#f3
Shift+Tab|key|#tab
Esc|key|escape
Return|key|enter
PageUp|key|pgup
f13|key|f1
centrecursor|key|centercursor
qqqqqq|key|-
Enter|command|Return
Esc|command|Escape
Home|command|BegLine
PgDn|command|PageDown
CursorDwn|command|CursorDown
cursor_dwn|command|CursorDown
BEGLIME|command|BegLine
Qzxwv|command|-
CASES

printf 'Alt-X BegLine\nf1 Enter\n' > two.txt
json="$("$olvx" --check --diagnostics=json two.txt 2>&1 >/dev/null || true)"
expect_has "JSON: the hint of a key" "$json" \
    '"message":"Unknown key <alt-x> skipped.","code":"unknown-key","endColumn":6,"hint":"did you mean '"'"'@x'"'"'?"}'
expect_has "JSON: the hint of a command" "$json" '"hint":"did you mean '"'"'Return'"'"'?"}'
console="$("$olvx" --check two.txt || true)"
expect_lacks "the console form has no hint" "$console" "did you mean"
expect_has "the console form as it was" "$console" $'\r\nOLVX Warning (1,1):  Unknown key <alt-x> skipped.'

# UTF-8 in a string without --utf8: a note where the first such character stands.
printf 'f9   "caf\xc3\xa9" BegLine\nf8   "\xc3\xa9"\n' > utf8.txt
err="$("$olvx" --check --diagnostics=gnu utf8.txt 2>&1 >/dev/null)"
expect "one note, at the character" "$err" \
    "utf8.txt:1:10: note: The string holds UTF-8, whose bytes are taken as characters each; --utf8 converts it to code page 437."
expect "none with --utf8" "$("$olvx" --utf8 --check --diagnostics=gnu utf8.txt 2>&1 >/dev/null)" ""
printf 'f9   "caf\x82"\n' > cp437.txt
expect "none for a code page 437 byte" "$("$olvx" --check --diagnostics=gnu cp437.txt 2>&1 >/dev/null)" ""
expect "a note is no failure, even with --werror" \
    "$(quiet_status "$olvx" --check --werror --diagnostics=gnu utf8.txt)" 0
"$olvx" utf8.mac utf8.txt /B /A- > with-note.out
expect_lacks "the console form has no note" "$(cat with-note.out)" "utf8"
exit "$fail"
