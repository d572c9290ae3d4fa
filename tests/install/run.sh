#!/usr/bin/env bash
# Checks an installed OLVX as its users meet it.
#
#   tests/install/run.sh --build BUILD_DIR   installs BUILD_DIR into a temporary prefix (with
#                                            DESTDIR) and checks the tree there
#   tests/install/run.sh --tar FILE.tar.gz   unpacks the archive and checks the tree in it
#   tests/install/run.sh --deb FILE.deb      installs the package with dpkg -i (as root), checks
#                                            the tree under /usr, removes it with dpkg -r and
#                                            checks that its files are gone
#
# The checks: every file is in its place; the manual pages render without a warning
# (man --warnings); the installed olvx converts the example both ways; a CMake project outside
# the tree finds the library with find_package(olvx CONFIG REQUIRED), links olvx::olvx and runs;
# the same program builds from pkg-config's flags; the bash completion completes a switch.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
version="$(sed -n 's/^project(olvx VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

pass() { checks=$((checks + 1)); echo "ok: $*"; }
fail() { checks=$((checks + 1)); failures=$((failures + 1)); echo "FAIL: $*"; }

# The first file under $1 whose path matches the glob $2, or nothing.
find_one() { find "$1" -path "$2" -print -quit 2>/dev/null; }

check_tree() {
    local base="$1"
    for rel in bin/olvx 'lib*/libolvx.a' include/olvx/olvx.h include/olvx/version.h \
        'lib*/cmake/olvx/olvxConfig.cmake' 'lib*/cmake/olvx/olvxConfigVersion.cmake' \
        'lib*/pkgconfig/olvx.pc' 'share/man/man1/olvx.1*' 'share/man/man5/olvx-macros.5*' \
        share/doc/olvx/README.md 'share/doc/olvx/CHANGELOG.md*' share/doc/olvx/reference.md \
        share/bash-completion/completions/olvx bin/olvx-lsp 'share/man/man1/olvx-lsp.1*' \
        share/vim/addons/syntax/olvx.vim share/vim/addons/ftdetect/olvx.vim \
        share/vim/registry/olvx.yaml share/nvim/site/syntax/olvx.vim \
        share/nvim/site/ftdetect/olvx.vim share/nvim/site/plugin/olvx.lua \
        share/emacs/site-lisp/olvx-mode.el; do
        local found
        found="$(find_one "$base" "$base/$rel")"
        if [ -n "$found" ]; then pass "installed $rel"; else fail "missing $rel under $base"; fi
    done
    if [ -n "$(find_one "$base" "$base/share/olvx/olvx-macros.vsix")" ]; then
        pass "installed share/olvx/olvx-macros.vsix"
    else
        echo "skipped: no VS Code extension in this tree (built where npm was not there)"
    fi
    # The installed Vim files, as Vim loads them: a text file that holds macros is taken for one.
    if command -v vim >/dev/null 2>&1; then
        printf '* my macros\nf9   BegLine "Hi" #13\n' >"$work/hello.txt"
        vim -u NONE -i NONE -N -es --cmd "set runtimepath^=$base/share/vim/addons" \
            -c 'filetype on' -c "edit $work/hello.txt" -c "call writefile([&filetype], '$work/ft')" \
            -c 'qa!' </dev/null >/dev/null 2>&1 || true
        if [ "$(cat "$work/ft" 2>/dev/null)" = olvx ]; then pass "vim takes hello.txt for macros"; else
            fail "vim gives hello.txt the file type '$(cat "$work/ft" 2>/dev/null)', not olvx"
        fi
    fi
    if [ -e "$base/share/doc/olvx/LICENSE" ] || [ -e "$base/share/doc/olvx/copyright" ]; then
        pass "installed the licence"
    else
        fail "no LICENSE or copyright under $base/share/doc/olvx"
    fi
    if grep -q "OLVX_VERSION_STRING \"$version\"" "$base/include/olvx/version.h"; then
        pass "version.h says $version"
    else
        fail "version.h does not say $version"
    fi

    # The manual pages, with the width that a terminal has.
    if command -v man >/dev/null 2>&1; then
        for page in "$base"/share/man/man1/olvx.1* "$base"/share/man/man1/olvx-lsp.1* \
            "$base"/share/man/man5/olvx-macros.5*; do
            local warnings
            warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
            if [ -z "$warnings" ]; then pass "man --warnings -l $(basename "$page")"; else
                fail "man --warnings on $(basename "$page"): $warnings"
            fi
        done
        # By name, as a user asks for them.
        for name in "olvx" "5 olvx-macros"; do
            # shellcheck disable=SC2086
            warnings="$(MANPATH="$base/share/man" MANWIDTH=80 man --warnings $name 2>&1 >"$work/page")"
            if [ -z "$warnings" ] && grep -q "OLVX" "$work/page"; then pass "man $name"; else
                fail "man $name: $warnings"
            fi
        done
    else
        echo "skipped: man is not installed (scripts/install-deps package)"
    fi

    # The installed program, both ways.
    local olvx="$base/bin/olvx"
    if "$olvx" "$work/example.mac" "$source_dir/examples/macros.txt" /B /A- >"$work/out" &&
        "$olvx" "$work/example.mac" "$work/example.txt" /T /A- >>"$work/out" &&
        "$olvx" "$work/again.mac" "$work/example.txt" /B /A- >>"$work/out" &&
        cmp -s "$work/example.mac" "$work/again.mac"; then
        pass "installed olvx converts the example there and back"
    else
        fail "installed olvx: $(cat "$work/out")"
    fi

    # A CMake project outside the tree.
    local expected="2,4 Unknown command <exiit> skipped."
    rm -rf "$work/consumer"
    if cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$base" \
        >"$work/consumer.log" 2>&1 &&
        cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 &&
        "$work/consumer/consumer" >"$work/consumer.out" &&
        head -n 1 "$work/consumer.out" | grep -qxF "$expected" &&
        grep -q "CursorDown RepeatCmd \"2\" Return" "$work/consumer.out" &&
        grep -qx "version $version" "$work/consumer.out"; then
        pass "find_package(olvx CONFIG REQUIRED) and olvx::olvx: builds and runs"
    else
        fail "find_package project: $(cat "$work/consumer.log" "$work/consumer.out" 2>/dev/null | tail -20)"
    fi

    # The same program through pkg-config.
    local pc
    pc="$(dirname "$(find_one "$base" "$base/lib*/pkgconfig/olvx.pc")")"
    if command -v pkg-config >/dev/null 2>&1; then
        local modversion flags
        modversion="$(PKG_CONFIG_PATH="$pc" pkg-config --modversion olvx 2>&1)"
        read -r -a flags <<<"$(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs olvx)"
        if [ "$modversion" = "$version" ] &&
            ${CXX:-c++} -std=c++20 -o "$work/pc-consumer" "$here/consumer/main.cpp" \
                "${flags[@]}" 2>"$work/pc.log" &&
            "$work/pc-consumer" | grep -qx "version $version"; then
            pass "pkg-config olvx: version $modversion, builds and runs"
        else
            fail "pkg-config: $modversion $(cat "$work/pc.log")"
        fi
    else
        echo "skipped: pkg-config is not installed"
    fi

    # The completion completes a switch.
    local reply
    reply="$(bash -c 'source "$1"; COMP_WORDS=(olvx a.mac /); COMP_CWORD=2; _olvx olvx / a.mac;
        printf "%s\n" "${COMPREPLY[@]}"' _ "$base/share/bash-completion/completions/olvx" 2>&1)"
    if printf '%s\n' "$reply" | grep -qx '/B'; then pass "bash completion offers /B"; else
        fail "bash completion: $reply"
    fi
}

case "${1:-}" in
    --build)
        build="$(cd "${2:?build directory}" && pwd)"
        DESTDIR="$work/root" cmake --install "$build" --prefix /opt/olvx >"$work/install.log" 2>&1 ||
            { cat "$work/install.log"; exit 1; }
        check_tree "$work/root/opt/olvx"
        ;;
    --tar)
        mkdir "$work/root"
        tar -xzf "${2:?archive}" -C "$work/root"
        top="$(find "$work/root" -mindepth 1 -maxdepth 1 -type d -print -quit)"
        check_tree "$top"
        ;;
    --deb)
        deb="${2:?package file}"
        [ "$(id -u)" -eq 0 ] || { echo "tests/install/run.sh --deb needs root (dpkg -i)"; exit 1; }
        if dpkg-query -W olvx >/dev/null 2>&1; then
            echo "olvx is installed already; remove it first (dpkg -r olvx)"
            exit 1
        fi
        dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
        dpkg -L olvx >"$work/files"
        check_tree /usr
        if [ "$(command -v olvx)" = /usr/bin/olvx ]; then pass "olvx is on the PATH"; else
            fail "olvx is not /usr/bin/olvx on the PATH"
        fi
        dpkg -r olvx >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
        left=0
        while read -r path; do
            if [ -f "$path" ]; then left=$((left + 1)); echo "left behind: $path"; fi
        done <"$work/files"
        if [ "$left" -eq 0 ]; then pass "dpkg -r removed every file"; else
            fail "dpkg -r left $left files"
        fi
        ;;
    *)
        sed -n '2,15s/^# \{0,1\}//p' "$0"
        exit 2
        ;;
esac

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
