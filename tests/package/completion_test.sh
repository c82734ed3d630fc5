#!/usr/bin/env bash
# A completion script, driven by its own shell as that shell drives it: bash with
# COMP_WORDS and COMP_CWORD set, the function called and COMPREPLY read; zsh
# interactive in a pseudo-terminal with Tab pressed (zsh_complete.zsh); fish by its own
# `complete -C`. Each must offer the commands, each command's options, the presets,
# the formats, band names after --bands and the station keys after --set, --each and
# --vary. The commands and options expected are the parser's own, from --list-options.
#   completion_test.sh COMPLETION_SCRIPT HFCHAIN [bash|zsh|fish]
set -u
script=$1 binary=$2 shell=${3:-bash}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "completion_test ($shell): $*" >&2; failed=1; }
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

listing=$("$binary" --list-options) || { echo "completion_test: $binary --list-options failed" >&2; exit 1; }
commands=$(awk '$1 == "command" { print $2 }' <<<"$listing" | sort | paste -sd' ')
long_options() { awk -v c="$1" '$1 == "option" && $2 == c && $3 ~ /^--/ { print $3 }' <<<"$listing" | sort | paste -sd' '; }
has_command() { [[ " $commands " == *" $1 "* ]]; }
# The presets as the parser states them in --help: "--preset TEXT:{g5rv,160m,...}".
presets=$("$binary" show --help | sed -n 's/.*--preset [A-Z]*:{\([^}]*\)}.*/\1/p' | tr ',' '\n' | sort | paste -sd' ')

# zsh finds a completion by its file's name in fpath, as an installed one is found.
if [ "$shell" = zsh ]; then
    mkdir "$scratch/zfunc" && cp "$script" "$scratch/zfunc/_hfchain"
fi

# Offers for the command line "$@", the last word being the one under the cursor,
# sorted and on one line.
offers() {
    case $shell in
    bash)
        bash -c 'source "$1" || exit 1; shift
                 COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=()
                 _hfchain && printf "%s\n" "${COMPREPLY[@]}"' completion "$script" "$@" ;;
    zsh) timeout 120 zsh -f "$here/zsh_complete.zsh" "$scratch/zfunc" "$*" ;;
    fish) HFCHAIN_SCRIPT=$script HFCHAIN_LINE="$*" timeout 120 fish -N -c \
              'source $HFCHAIN_SCRIPT; complete -C "$HFCHAIN_LINE"' | cut -f1 ;;
    esac | sort | paste -sd' '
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
    if [ "$shell" = bash ]; then  # bash splits --set=KEY at the =
        expect "operating.frequency_mhz=" hfchain show --set = op
    else
        expect "--set=operating.frequency_mhz=" hfchain show --set=op
    fi
    expect "json" hfchain show --format js
    [ -n "$presets" ] || fail "show --help names no presets"
    expect "$presets" hfchain show --preset ""
    # Every key of the station table: the tuner's, the dipole's hang, the antenna.
    expect "tuner.network=" hfchain show --set tuner.n
    expect "dipole.apex_angle_deg=" hfchain show --set dipole.a
    expect "antenna.model=" hfchain show --set ant
fi
if has_command bands; then
    expect "dipole.shape=" hfchain bands --each dipole.s
fi
if has_command sweep; then
    expect "csv json text" hfchain sweep --format ""
fi
# Station files and output files complete as file names.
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
    expect "tuner.coil_current_max_a= tuner.coil_dissipation_max_w= tuner.coil_q=" hfchain scan --vary tuner.co
    expect "" hfchain scan --vary dipole.sh  # a name: compared by bands --each, not varied
fi
[ $failed -eq 0 ] && echo "completion_test ($shell): offers as expected for: $commands"
exit $failed
