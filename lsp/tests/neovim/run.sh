#!/bin/sh
# Drives olvx-lsp from headless Neovim's own client: run.sh OLVX-LSP OLVX
# Exits 77 (skipped) when Neovim is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v nvim >/dev/null 2>&1; then
    echo "nvim not found: the Neovim client test is skipped (apt-get install neovim)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/fixtures/* "$work"/
cp "$here"/../../../examples/macros.txt "$work"/format.omt
export OLVX_LSP="$1" OLVX="$2" OLVX_TEST_DIR="$work" OLVX_EDITORS="$here/../../../editors" HOME="$work" XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" XDG_STATE_HOME="$work"
cd "$work"
timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/client_test.lua" 2>&1 </dev/null
