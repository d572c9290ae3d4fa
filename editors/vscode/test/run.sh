#!/bin/sh
# Checks the TextMate grammar with VS Code's own tokenizer, and the extension's detection of
# macro files and its compile command (with the olvx given): run.sh [OLVX]. Exits 77 (skipped)
# without Node or without the extension's packages (npm ci in editors/vscode).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v node >/dev/null 2>&1; then
    echo "node not found: the grammar test is skipped"
    exit 77
fi
if [ ! -d "$here/node_modules/vscode-textmate" ]; then
    echo "editors/vscode/node_modules is missing: the grammar test is skipped (cd editors/vscode && npm ci)"
    exit 77
fi
node "$here/test/grammar.test.js" "$here/../olvx-macros.tmLanguage.json"
if [ -n "${1-}" ]; then
    node "$here/test/extension.test.js" "$1"
fi
