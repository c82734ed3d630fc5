#!/usr/bin/env bash
# The bash completion, driven as bash drives it (COMP_WORDS and COMP_CWORD set, the
# function called, COMPREPLY read): commands, each command's options, band names after
# --bands, dotted station keys after --set and --vary, and the choices of --format.
# The commands and options expected are the parser's own, from --list-options.
#   completion_test.sh COMPLETION_SCRIPT HFCHAIN
set -u
script=$1 binary=$2
fail() { echo "completion_test: $*" >&2; failed=1; }
failed=0

listing=$("$binary" --list-options) || { echo "completion_test: $binary --list-options failed" >&2; exit 1; }
commands=$(awk '$1 == "command" { print $2 }' <<<"$listing" | sort | paste -sd' ')
long_options() { awk -v c="$1" '$1 == "option" && $2 == c && $3 ~ /^--/ { print $3 }' <<<"$listing" | sort | paste -sd' '; }
has_command() { [[ " $commands " == *" $1 "* ]]; }

# Offers for the command line "$@", the last word being the one under the cursor,
# sorted and on one line.
offers() {
    bash -c 'source "$1" || exit 1; shift
             COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=()
             _hfchain && printf "%s\n" "${COMPREPLY[@]}"' completion "$script" "$@" | sort | paste -sd' '
}
expect() {  # expected, then the command line
    local want=$1; shift
    local got; got=$(offers "$@")
    [ "$got" = "$want" ] || fail "'$*': offered [$got], expected [$want]"
}

[ -n "$commands" ] || fail "the parser lists no commands"
expect "$commands" hfchain ""
expect "$(long_options -)" hfchain --
for c in $commands; do
    expect "$(long_options "$c")" hfchain "$c" --
done

bands="10 12 15 160 17 20 30 40 6 60 80"
if has_command bands; then
    expect "$bands" hfchain bands --bands ""
    expect "160,6 160,60" hfchain bands --bands 160,6
fi
coax_keys="coax.inner_mm= coax.length_m= coax.type= coax.velocity= coax.zo_ohm="
if has_command show; then
    expect "$coax_keys" hfchain show --set coax.
    expect "operating.frequency_mhz=" hfchain show --set = op
    expect "json" hfchain show --format js
fi
# Station files and output files complete as file names.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/home.toml" "$scratch/home.svg"
if has_command show; then
    expect "$scratch/home.svg $scratch/home.toml" hfchain show "$scratch/ho"
fi
if has_command sweep; then
    expect "$scratch/home.svg $scratch/home.toml" hfchain sweep --svg "$scratch/h"
    expect "" hfchain sweep --from ""
fi
if has_command scan; then
    expect "twinline.length_m= twinline.velocity= twinline.wire_mm= twinline.zo_ohm=" \
        hfchain scan --vary tw
    expect "" hfchain scan --vary operating.  # the frequencies asked for set it
fi
[ $failed -eq 0 ] && echo "completion_test: offers as expected for: $commands"
exit $failed
