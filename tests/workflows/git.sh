#!/usr/bin/env bash
# git shows a binary macro file as text with the two lines of the manual: `git diff`, `git log
# -p` and `git show` over two commits show the changed macro, and no line of a header comment.
#   tests/workflows/git.sh OLVX SOURCE_DIR
. "$(dirname "$0")/lib.sh"
command -v git >/dev/null || { echo "skipped: git is not installed"; exit 77; }
cd "$work"
export HOME="$work" GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.com \
    GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.com
git init -q repo
cd repo
# The two lines of the manual.
echo '*.mac diff=olvx' > .gitattributes
git config diff.olvx.textconv "$olvx --textconv"

printf 'f9   BegLine "Hello" CursorDown\n^f5  CursorDown 3 EndLine\n' > ../a.txt
"$olvx" --quiet macros.mac ../a.txt /B /A- >/dev/null
git add .gitattributes macros.mac
git commit -qm first
printf 'f9   BegLine "Hello, world" CursorDown\n^f5  CursorDown 3 EndLine\n' > ../a.txt
"$olvx" --quiet macros.mac ../a.txt /B /A- >/dev/null
git commit -qam second

diff="$(git diff HEAD~1 HEAD)"
expect_has "git diff shows the old macro as text" "$diff" '-f9      MacroBegin BegLine "Hello" CursorDown'
expect_has "git diff shows the new macro as text" "$diff" '+f9      MacroBegin BegLine "Hello, world" CursorDown'
expect_lacks "git diff says nothing of binary files" "$diff" "Binary files"
expect_lacks "no line names a file" "$diff" "$work"
expect_lacks "the unchanged macro is no change" "$diff" '-^f5'
log="$(git log -p --format=%s)"
expect_has "git log -p shows the change as text" "$log" '+f9      MacroBegin BegLine "Hello, world" CursorDown'
expect_has "git log -p shows the first commit as text" "$log" '+^f5     MacroBegin CursorDown RepeatCmd "2" Return EndLine'
expect_has "git show too" "$(git show HEAD)" '-f9      MacroBegin BegLine "Hello" CursorDown'
# A change in the work tree, compared with git's own temporary copy of the old file.
printf 'f9   EndLine\n^f5  CursorDown 3 EndLine\n' > ../a.txt
"$olvx" --quiet macros.mac ../a.txt /B /A- >/dev/null
expect "a change in the work tree is one hunk of two lines" \
    "$(git diff | grep -c '^[-+][^-+]')" 2

# --textconv itself: the text on standard output, nothing else; an error on a text file.
expect "--textconv writes the text alone" "$(git show HEAD:macros.mac > ../old.mac; "$olvx" --textconv ../old.mac 2>&1)" \
    "$(printf 'f9      MacroBegin BegLine "Hello, world" CursorDown\n\n^f5     MacroBegin CursorDown RepeatCmd "2" Return EndLine')"
set +e
"$olvx" --textconv ../a.txt > ../out.txt 2> ../err.txt
code=$?
set -e
expect "--textconv of a text macro file fails" "$code" 1
expect "and writes nothing on standard output" "$(cat ../out.txt)" ""
expect_has "and says so on standard error" "$(cat ../err.txt)" "is not a valid Olvan binary macro file."
# The pre-commit hook of the README: a staged text with a warning stops the commit.
cat > .git/hooks/pre-commit <<'HOOK'
#!/bin/sh
git diff --cached --name-only --diff-filter=ACM -- '*.txt' |
while read -r f; do
    git show ":$f" | olvx --check --werror --diagnostics=gnu --stdin-name="$f" - /B || exit 1
done
HOOK
chmod +x .git/hooks/pre-commit
mkdir -p "$work/bin" && ln -sf "$olvx" "$work/bin/olvx"
printf 'f1   BegLine Bogus\n' > keys.txt
git add keys.txt
set +e
hook="$(PATH="$work/bin:$PATH" git commit -qm hooked 2>&1)"
code=$?
set -e
expect "the hook stops a commit of a text with a warning" "$code" 1
expect_has "and names the staged file" "$hook" "keys.txt:1:14: warning: Unknown command <bogus> skipped."
printf 'f1   BegLine\n' > keys.txt
git add keys.txt
expect "the hook lets a clean text pass" "$(PATH="$work/bin:$PATH" quiet_status git commit -qm hooked)" 0

expect "--textconv takes one name" "$(status "$olvx" --textconv 2>/dev/null)" 1
exit "$fail"
