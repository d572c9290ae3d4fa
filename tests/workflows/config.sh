#!/usr/bin/env bash
# The configuration file: its long options taken before the command line, which wins; where it
# is looked for; --no-config; and a wrong line, an error that names the file and the line.
#   tests/workflows/config.sh OLVX SOURCE_DIR
. "$(dirname "$0")/lib.sh"
cd "$work"
printf 'f9   BegLine "\xc3\xa9"\n' > utf8.txt
"$olvx" --quiet plain.mac utf8.txt /B /A- >/dev/null

mkdir -p xdg/olvx home/.config/olvx
printf '# my usual choices\n\n  --utf8   # the text is UTF-8\n--eol lf\n' > xdg/olvx/config
run() { XDG_CONFIG_HOME="$work/xdg" HOME="$work/home" "$olvx" "$@"; }

run --quiet conf.mac utf8.txt /B /A- >/dev/null
"$olvx" --quiet --utf8 utf8.mac utf8.txt /B /A- >/dev/null
same_file "the file's --utf8 is taken" conf.mac utf8.mac
run --quiet conf.mac lf.txt /T /A- >/dev/null
expect "the file's --eol=lf is taken" "$(grep -c $'\r' lf.txt || true)" 0
run --quiet --eol=crlf conf.mac crlf.txt /T /A- >/dev/null
expect "the command line wins" "$(grep -c $'\r$' crlf.txt)" "$(wc -l < crlf.txt)"
run --quiet --no-config none.mac utf8.txt /B /A- >/dev/null
same_file "--no-config leaves the file unread" none.mac plain.mac

# Without XDG_CONFIG_HOME, ~/.config/olvx/config; OLVX_CONFIG before both.
printf -- '--utf8\n' > home/.config/olvx/config
env -u XDG_CONFIG_HOME HOME="$work/home" "$olvx" --quiet home.mac utf8.txt /B /A- >/dev/null
same_file "~/.config/olvx/config" home.mac utf8.mac
printf -- '--eol=lf\n' > named
OLVX_CONFIG="$work/named" run --quiet named.mac utf8.txt /B /A- >/dev/null
same_file "OLVX_CONFIG is read instead" named.mac plain.mac

# A run without a configuration file prints and writes what it always did.
env -u XDG_CONFIG_HOME HOME="$work/empty" "$olvx" a.mac utf8.txt /B /A- > without.out
"$olvx" --no-config b.mac utf8.txt /B /A- > no-config.out
same_file "no configuration file: the same console" without.out no-config.out
same_file "no configuration file: the same file" a.mac b.mac

# Errors: each names the file and the line, writes nothing, exits 1.
cases=(
    "--bogus|named:1: unrecognized option '--bogus'"
    "# fine\n--utf8\n--eol=cr|named:3: invalid argument 'cr' for '--eol' (valid: 'lf', 'crlf')"
    "/B|named:1: not a long option: '/B'"
    "--utf8 --quiet|named:1: one long option a line: '--quiet'"
    "--help|named:1: option '--help' may not stand in a configuration file"
    "--to-text|named:1: option '--to-text' may not stand in a configuration file"
    "--eol|named:1: option '--eol' requires an argument"
)
for case in "${cases[@]}"; do
    printf -- "${case%%|*}\n" > named
    set +e
    OLVX_CONFIG=named "$olvx" wrong.mac utf8.txt /B /A- > wrong.out 2> wrong.err
    code=$?
    set -e
    expect "config '${case%%|*}': exit 1" "$code" 1
    expect "config '${case%%|*}': the message" "$(cat wrong.err)" "olvx: ${case#*|}"
    expect "config '${case%%|*}': nothing written" "$(cat wrong.out; ls wrong.mac 2>/dev/null || true)" ""
done
set +e
OLVX_CONFIG="$work/missing" "$olvx" x.mac utf8.txt /B 2> missing.err
code=$?
set -e
expect "OLVX_CONFIG naming no file: exit 1" "$code" 1
expect "and the message" "$(cat missing.err)" \
    "olvx: $work/missing: cannot read the configuration file (No such file or directory)"
printf -- '--bogus\n' > named
set +e
OLVX_CONFIG=named "$olvx" --no-config --quiet c.mac utf8.txt /B /A- >/dev/null
code=$?
set -e
expect "--no-config skips even a wrong file" "$code" 0
exit "$fail"
