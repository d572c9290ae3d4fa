#!/usr/bin/env bash
# The file type of a binary macro file as file(1) and the desktop's database see it, with the
# magic entry and the shared-mime-info type that olvx installs.
#   tests/desktop/run.sh OLVX SOURCE_DIR
# Exit 77 (skipped) when file, update-mime-database or xdg-mime is missing.
set -euo pipefail
olvx="$1"
source_dir="$2"
for tool in file update-mime-database xdg-mime gio; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$olvx" "$work/hello.mac" "$source_dir/examples/macros.txt" /B /A- --quiet >/dev/null
printf '* a text macro file\nf1 BegLine\n' > "$work/notes.txt"
cp "$work/hello.mac" "$work/no-extension"

fail=0
expect() {
    local what="$1" got="$2" want="$3"
    if [ "$got" = "$want" ]; then
        echo "ok: $what: $got"
    else
        echo "FAILED: $what: got '$got', expected '$want'"
        fail=1
    fi
}

magic="$source_dir/mime/olvx.magic"
expect "file -m" "$(file -b -m "$magic" "$work/no-extension")" "Olvan editor binary macro file"
expect "file -m --mime-type" "$(file -b -m "$magic" --mime-type "$work/no-extension")" \
    "application/x-olvan-macros"
expect "file -m on a text" "$(file -b -m "$magic" --mime-type "$work/notes.txt")" "text/plain"

mkdir -p "$work/share/mime/packages"
cp "$source_dir/mime/olvx-macros.xml" "$work/share/mime/packages/"
XDG_DATA_DIRS="$work/share" update-mime-database "$work/share/mime"
# xdg-mime asks the desktop's own tool; gio reads the shared-mime-info database.
query() {
    XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work/share" XDG_DATA_DIRS="$work/share:/usr/share" \
        xdg-mime query filetype "$1"
}
expect "xdg-mime by content" "$(query "$work/no-extension")" "application/x-olvan-macros"
expect "xdg-mime by name and content" "$(query "$work/hello.mac")" "application/x-olvan-macros"
exit "$fail"
