#!/usr/bin/env bash
# Checks the bash completion of tarvexctl against the program's own --help, and
# what it offers in each position.
#   test-completion.sh TARVEXCTL COMPLETION_SCRIPT
set -uo pipefail
tarvexctl=$1
# shellcheck source=/dev/null
source "$2"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Completes the last word of the given command line (after "tarvexctl").
complete_line() {
    COMP_WORDS=(tarvexctl "$@")
    COMP_CWORD=$(($# ))
    COMPREPLY=()
    _tarvexctl
    printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # expect "WANTED" WORDS...
    local want=$1; shift
    local got
    got=$(complete_line "$@")
    [ "$got" = "$want" ] || fail "tarvexctl $* -> '$got', want '$want'"
}

offers() {  # offers ITEM WORDS...: ITEM is among the completions
    local item=$1; shift
    local got
    got=" $(complete_line "$@") "
    [[ $got == *" $item "* ]] || fail "tarvexctl $* does not offer $item (offers:$got)"
}

help_text=$("$tarvexctl" --help) || { echo "FAIL: tarvexctl --help"; exit 1; }
mapfile -t help_options < <(grep -oE '^ +--[a-z-]+' <<<"$help_text" | tr -d ' ')
mapfile -t help_commands < <(sed -n '/^Commands:/,/^$/p' <<<"$help_text" | grep -oE '^  [a-z][a-z-]*' | tr -d ' ')  # continuation lines are indented further
[ ${#help_options[@]} -ge 5 ] || fail "too few options read from --help: ${help_options[*]}"
[ ${#help_commands[@]} -ge 5 ] || fail "too few commands read from --help: ${help_commands[*]}"
for o in "${help_options[@]}"; do offers "$o" --; done
# An option shown with a value ("--port NAME") takes the next word, which is
# then not the command.
mapfile -t value_options < <(grep -oE '^ +--[a-z-]+ [A-Z0-9][A-Z0-9|]*' <<<"$help_text" | awk '{print $1}')
[ ${#value_options[@]} -ge 3 ] || fail "too few options with a value read from --help: ${value_options[*]}"
for o in "${value_options[@]}"; do offers version "$o" 7 ve; done
for c in "${help_commands[@]}"; do offers "$c" --port sim ""; done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch board.dat other.DAT notes.txt
mkdir saved

expect "19200 38400 9600" --baud ""
expect "0 1" --base ""
expect "sim sim-layout" --port s
expect "" --module ""
# Values of options are not the command; files only where the command takes one.
expect "verify verify-backup verify-events verify-pins version" --module 3 --port sim ve
expect "board.dat other.DAT saved" --port sim read-all ""
expect "board.dat other.DAT saved" read-all --quiet ""
expect "" --port sim read-all out.dat ""
expect "" --port sim read-pin ""
expect "board.dat other.DAT saved" --port sim write-pin 5 ""
expect "board.dat other.DAT saved" convert board.dat ""
expect "" --port sim version ""
expect "board.dat other.DAT saved" diff board.dat ""
expect "" diff board.dat other.DAT ""
expect "board.dat other.DAT saved" --port sim compare ""
expect "saved" write-all --safety-copies ""
expect "--tunnel" --port sim --tu
# A backup's folder, never a data file.
expect "saved" --port sim-layout backup ""
expect "" --port sim-layout backup saved ""

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "completion: all checks passed"
