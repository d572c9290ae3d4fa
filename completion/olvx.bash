# bash completion for olvx                                   -*- shell-script -*-
#
# olvx macfile txtfile [B|T [Y|N]] [/B|/T] [/A|/A-] [switches] [--long-options] [--]
# The first file is the binary macro file (*.mac), the second the text macro file.

_olvx_files() {
    # $1: "mac" for directories and *.mac files (any case), empty for every file.
    if declare -F _filedir >/dev/null 2>&1; then
        if [ -n "$1" ]; then _filedir '@(mac|MAC|Mac)'; else _filedir; fi
        return
    fi
    local f
    while IFS= read -r f; do
        if [ -z "$1" ] || [ -d "$f" ] || [[ "${f,,}" == *.mac ]]; then COMPREPLY+=("$f"); fi
    done < <(compgen -f -- "$cur")
}

# The words of $1 that begin with $cur, added to COMPREPLY; no word is taken as a pattern.
_olvx_words() {
    local w
    while IFS= read -r w; do COMPREPLY+=("$w"); done < <(compgen -W "$1" -- "$cur")
}

_olvx() {
    local cur="${COMP_WORDS[COMP_CWORD]}"
    local -
    set -f # "/?" is a switch, not a pattern
    COMPREPLY=()

    local long="--help --version --quiet --diagnostics=gnu --diagnostics=json --check --werror
        --utf8 --eol=lf --lock-wait= --list-commands --list-keys --"
    local switches="B T A A- E W I C Q Q- U M M- H ?"

    # Count the positional words before the cursor; after -- every word is positional.
    local i word positional=0 ended=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        if [ "$ended" -eq 0 ] && [ "$word" = "--" ]; then
            ended=1
        elif [ "$ended" -eq 0 ] && [[ "$word" == -* || ("$word" == /* && "${word:1}" != */*) ]]; then
            :
        else
            positional=$((positional + 1))
        fi
    done

    if [ "$ended" -eq 0 ]; then
        case "$cur" in
            --*)
                _olvx_words "$long"
                return
                ;;
            -* | /*)
                local lead="${cur:0:1}" s candidates=""
                for s in $switches; do candidates+=" $lead$s"; done
                if [[ "$cur" == /* ]]; then
                    # /home/... is a path: offer both the switches and the files.
                    _olvx_words "$candidates"
                    _olvx_files ""
                else
                    _olvx_words "$candidates --"
                fi
                return
                ;;
        esac
    fi

    case "$positional" in
        0) _olvx_files mac ;;
        1) _olvx_files "" ;;
        2) _olvx_words "B T" ;;
        3) _olvx_words "Y N" ;;
    esac
}

complete -F _olvx olvx
