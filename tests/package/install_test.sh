#!/usr/bin/env bash
# `make install DESTDIR=... PREFIX=/usr` puts each file where the FHS says and nothing
# else; the installed program prints its version, its manual renders with man, and the
# installed completions (bash, zsh, fish) offer its commands and their options.
#   install_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
src=$1 build=$2 version=$3
fail() { echo "install_test: $*" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

make -C "$src" --no-print-directory install BUILD="$build" JOBS=1 DESTDIR="$root" PREFIX=/usr \
    >"$root.log" 2>&1 || { cat "$root.log" >&2; rm -f "$root.log"; fail "make install failed"; }
rm -f "$root.log"

expected="usr/bin/hfchain
usr/lib/hfchain/hfchain-solver.so
usr/share/bash-completion/completions/hfchain
usr/share/doc/hfchain/README.md
usr/share/doc/hfchain/examples/g5rv.toml
usr/share/fish/vendor_completions.d/hfchain.fish
usr/share/man/man1/hfchain.1.gz
usr/share/zsh/vendor-completions/_hfchain"
found=$(cd "$root" && find . -type f -printf '%P\n' | sort)
[ "$found" = "$expected" ] || fail "installed files:"$'\n'"$found"$'\n'"expected:"$'\n'"$expected"
[ -x "$root/usr/bin/hfchain" ] || fail "usr/bin/hfchain is not executable"
# Stripped, the program and its module: no debug sections (most of the build's binary).
for elf in "$root/usr/bin/hfchain" "$root"/usr/lib/hfchain/*.so; do
    [ -e "$elf" ] || continue
    debug=$(readelf -S -W "$elf" | grep -o '\.debug_[a-z_]*' | sort -u | tr '\n' ' ')
    [ -z "$debug" ] || fail "the installed ${elf#$root/} carries debug information: $debug"
done

out=$("$root/usr/bin/hfchain" --version 2>&1)
[ "$out" = "hfchain $version" ] || fail "--version printed '$out', expected 'hfchain $version'"

page=$(MANWIDTH=80 MANPAGER=cat man -l "$root/usr/share/man/man1/hfchain.1.gz" 2>&1 | col -b)
grep -q '^NAME$' <<<"$page" && grep -q 'hfchain - calculator for an HF' <<<"$page" &&
    grep -q '^EXIT STATUS$' <<<"$page" || fail "man -l did not render the page:"$'\n'"$page"
"$root/usr/bin/hfchain" show "$root/usr/share/doc/hfchain/examples/g5rv.toml" >/dev/null ||
    fail "the installed example station does not read"
# fit opens its solver where the install put it.
printf 'mhz,r_ohm,x_ohm\n3.5,40,-20\n7.1,60,15\n14.2,80,-30\n' >"$root/m.csv"
"$root/usr/bin/hfchain" fit --preset g5rv --antenna model "$root/m.csv" --vary coax.length_m >/dev/null ||
    fail "the installed fit does not find its solver module"
rm -f "$root/m.csv"
"$(dirname "$0")/completion_test.sh" "$root/usr/share/bash-completion/completions/hfchain" \
    "$root/usr/bin/hfchain" || fail "the installed completion is wrong"
"$(dirname "$0")/completion_test.sh" "$root/usr/share/zsh/vendor-completions/_hfchain" \
    "$root/usr/bin/hfchain" zsh || fail "the installed zsh completion is wrong"
"$(dirname "$0")/completion_test.sh" "$root/usr/share/fish/vendor_completions.d/hfchain.fish" \
    "$root/usr/bin/hfchain" fish || fail "the installed fish completion is wrong"
echo "install_test: installed under $root as expected"
