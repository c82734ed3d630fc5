#!/usr/bin/env bash
# `make install DESTDIR=... PREFIX=/usr` puts each file where the FHS says and nothing
# else; the installed program prints its version, its manual renders with man, and the
# installed completion offers its commands and their options.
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
usr/share/bash-completion/completions/hfchain
usr/share/doc/hfchain/README.md
usr/share/doc/hfchain/examples/g5rv.toml
usr/share/man/man1/hfchain.1.gz"
found=$(cd "$root" && find . -type f -printf '%P\n' | sort)
[ "$found" = "$expected" ] || fail "installed files:"$'\n'"$found"$'\n'"expected:"$'\n'"$expected"
[ -x "$root/usr/bin/hfchain" ] || fail "usr/bin/hfchain is not executable"
# Stripped: no debug sections (they are most of the build folder's binary).
debug=$(readelf -S -W "$root/usr/bin/hfchain" | grep -o '\.debug_[a-z_]*' | sort -u | tr '\n' ' ')
[ -z "$debug" ] || fail "the installed program carries debug information: $debug"

out=$("$root/usr/bin/hfchain" --version 2>&1)
[ "$out" = "hfchain $version" ] || fail "--version printed '$out', expected 'hfchain $version'"

page=$(MANWIDTH=80 MANPAGER=cat man -l "$root/usr/share/man/man1/hfchain.1.gz" 2>&1 | col -b)
grep -q '^NAME$' <<<"$page" && grep -q 'hfchain - calculator for an HF' <<<"$page" &&
    grep -q '^EXIT STATUS$' <<<"$page" || fail "man -l did not render the page:"$'\n'"$page"
"$root/usr/bin/hfchain" show "$root/usr/share/doc/hfchain/examples/g5rv.toml" >/dev/null ||
    fail "the installed example station does not read"
"$(dirname "$0")/completion_test.sh" "$root/usr/share/bash-completion/completions/hfchain" \
    "$root/usr/bin/hfchain" || fail "the installed completion is wrong"
echo "install_test: installed under $root as expected"
