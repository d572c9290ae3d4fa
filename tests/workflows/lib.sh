# What the workflow tests share: the program, a scratch directory and the checks.
#   . lib.sh OLVX SOURCE_DIR
set -euo pipefail
olvx="$(realpath "$1")"
source_dir="$(realpath "$2")"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
# A configuration file of the user running the tests must not change what the program does.
export XDG_CONFIG_HOME="$work/no-config"
unset OLVX_CONFIG
fail=0

# expect WHAT GOT WANT: the two texts are equal.
expect() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        printf 'FAILED: %s\n  got:      %q\n  expected: %q\n' "$1" "$2" "$3"
        fail=1
    fi
}

# expect_has WHAT TEXT PART: PART stands in TEXT.
expect_has() {
    case "$2" in
        *"$3"*) echo "ok: $1" ;;
        *) printf 'FAILED: %s\n  no %q in:\n%s\n' "$1" "$3" "$2"; fail=1 ;;
    esac
}

# expect_lacks WHAT TEXT PART: PART is not in TEXT.
expect_lacks() {
    case "$2" in
        *"$3"*) printf 'FAILED: %s\n  %q in:\n%s\n' "$1" "$3" "$2"; fail=1 ;;
        *) echo "ok: $1" ;;
    esac
}

# same_file WHAT A B: the two files hold the same bytes.
same_file() {
    if cmp -s "$2" "$3"; then
        echo "ok: $1"
    else
        echo "FAILED: $1: $2 and $3 differ"
        fail=1
    fi
}

# status COMMAND...: the exit code of the command, which may fail.
status() {
    set +e
    "$@"
    local code=$?
    set -e
    echo "$code"
}

# quiet_status COMMAND...: the exit code of the command, its output dropped.
quiet_status() {
    set +e
    "$@" >/dev/null 2>&1
    local code=$?
    set -e
    echo "$code"
}
