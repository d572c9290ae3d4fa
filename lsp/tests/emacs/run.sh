#!/bin/sh
# Drives olvx-lsp from Emacs in batch mode through eglot: run.sh OLVX-LSP
# Exits 77 (skipped) when Emacs or eglot is not installed (apt-get install emacs-nox elpa-eglot).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v emacs >/dev/null 2>&1; then
    echo "emacs not found: the Emacs client test is skipped (apt-get install emacs-nox elpa-eglot)"
    exit 77
fi
if ! emacs --batch --eval "(require 'eglot)" >/dev/null 2>&1; then
    echo "eglot not found: the Emacs client test is skipped (apt-get install elpa-eglot)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The mode compiles without a warning.
cp "$here/../../../editors/emacs/olvx-mode.el" "$work/"
emacs --batch --eval "(setq byte-compile-error-on-warn t)" -f batch-byte-compile "$work/olvx-mode.el"
rm -f "$work/olvx-mode.el" "$work/olvx-mode.elc"
printf 'f1 CursorDwn Copy\n   Bogus\n' >"$work/two.omt"
printf '* my macros\nf9   BegLine "Hi" #13\n' >"$work/hello.txt"
server=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export OLVX_LSP="$server" OLVX_TEST_DIR="$work" HOME="$work"
cd "$work"
timeout 60 emacs --batch -L "$here/../../../editors/emacs" -l "$here/client_test.el" 2>&1 </dev/null
