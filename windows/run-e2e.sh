#!/bin/sh
# Runs the end-to-end tests (a Linux program) against the Windows olvx.exe under wine:
#   windows/run-e2e.sh <e2e test binary> <directory of olvx.exe>
# The wine prefix lives in that directory, so a fresh checkout starts from a clean one.
set -eu
tests=$1
windir=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

wine=wine
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64   # no 32-bit wine needed
export WINEPREFIX="$windir/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no .NET or browser installer dialogs
export WINEARCH=win64
export LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "windows: creating the wine prefix $WINEPREFIX (once)"
    "$wine" wineboot --init >/dev/null 2>&1
fi

filter=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$here/e2e-excluded.txt" | paste -sd: -)
echo "windows: end-to-end tests against $windir/olvx.exe under $("$wine" --version)"
OLVX_TEST_PROGRAM="$wine $windir/olvx.exe" "$tests" --gtest_filter="*-$filter" </dev/null
