#!/bin/sh
# `make install` with a PREFIX and a DESTDIR that hold blanks: each reaches cmake as one word.
#   tests/install/make_quoting.sh <source directory>
set -eu
src=$1
prefix="/opt/my olvx"
destdir="/tmp/stage dir"
recipe=$(make -s -n -C "$src" install PREFIX="$prefix" DESTDIR="$destdir")
line=$(printf '%s\n' "$recipe" | grep 'cmake --install')
# The recipe's line run with a cmake that only shows the words it was given.
words=$(sh -c 'cmake() { printf "[%s]\n" "$@"; printf "DESTDIR=[%s]\n" "$DESTDIR"; }; '"$line")
printf '%s\n' "$words" | grep -qxF "[$prefix]" || { echo "PREFIX split: $words"; exit 1; }
printf '%s\n' "$words" | grep -qxF "DESTDIR=[$destdir]" || { echo "DESTDIR split: $words"; exit 1; }
# The configure step of `make program` is given the prefix as one word too.
printf '%s\n' "$recipe" | grep -qF -- "-DCMAKE_INSTALL_PREFIX=\"$prefix\"" ||
    { echo "configure step does not quote PREFIX"; exit 1; }
echo "make install keeps PREFIX and DESTDIR whole"
