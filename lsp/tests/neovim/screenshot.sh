#!/bin/sh
# Opens a text macro file with faults in Neovim inside tmux, with olvx-lsp attached, and saves
# what the terminal shows: screenshot.sh OLVX-LSP OUTPUT.txt
set -eu
here=$(cd "$(dirname "$0")" && pwd)
server=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mkdir -p "$(dirname "$2")"
out=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
socket="olvx-screenshot-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cat > "$work/macros.omt" <<'MACROS'
* Alt-X: delete up to the next blank
@x   again:  isCurrChar ' ' JTrue done
             isEndLine JTrue finished
             DelCh Jump again
     done:   CursorRite
f9   BegLine "Hello, world!
MACROS
cat > "$work/init.lua" <<INIT
vim.opt.runtimepath:append("$here/../../../editors/vim")
vim.cmd("filetype on")
vim.cmd("syntax on")
vim.opt.signcolumn = "yes"
vim.g.olvx_lsp_cmd = { "$server" }
dofile("$here/../../../editors/nvim/olvx.lua")
INIT
cd "$work"
HOME="$work" XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" XDG_STATE_HOME="$work" \
    tmux -L "$socket" -f /dev/null new-session -d -x 90 -y 14 \
    "nvim -u $work/init.lua -i NONE -n macros.omt"
# Wait for the diagnostics to be drawn (virtual text begins with a square).
for _ in $(seq 1 100); do
    if tmux -L "$socket" capture-pane -p | grep -q "not found--jump ignored"; then break; fi
    sleep 0.1
done
sleep 0.3
tmux -L "$socket" capture-pane -p > "$out"
cat "$out"
