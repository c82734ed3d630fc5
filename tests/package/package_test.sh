#!/usr/bin/env bash
# `make package` builds a .deb whose control fields are complete, and whose binary,
# unpacked into a scratch root, runs.
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
src=$1 build=$2 version=$3
fail() { echo "package_test: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

make -C "$src" --no-print-directory package BUILD="$build" JOBS=1 PACKAGE_DIR="$out" \
    >"$out/log" 2>&1 || { cat "$out/log" >&2; fail "make package failed"; }
arch=$(dpkg --print-architecture)
deb="$out/hfchain_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = hfchain ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Recommends)" = nec2c ] || fail "Recommends: $(field Recommends)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# Computed from the binary's libraries: the C library and the terminal library at least.
depends=$(field Depends)
[[ $depends == *libc6* ]] && [[ $depends == *libncurses* || $depends == *libtinfo* ]] ||
    fail "Depends: $depends"
description=$(field Description)
[ "$(head -1 <<<"$description")" = "calculator for an HF transmitting installation from tuner to dipole" ] ||
    fail "Description summary: $(head -1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "no long description: $description"
dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb --info failed"

dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x failed"
for f in usr/bin/hfchain usr/lib/hfchain/hfchain-solver.so usr/share/man/man1/hfchain.1.gz usr/share/doc/hfchain/README.md \
         usr/share/doc/hfchain/examples/g5rv.toml usr/share/bash-completion/completions/hfchain \
         usr/share/zsh/vendor-completions/_hfchain usr/share/fish/vendor_completions.d/hfchain.fish; do
    [ -f "$out/root/$f" ] || fail "the package lacks $f"
done
# The package ships no debug information, in its program or beside it.
for elf in "$out/root/usr/bin/hfchain" "$out/root"/usr/lib/hfchain/*.so; do
    [ -e "$elf" ] || continue
    debug=$(readelf -S -W "$elf" | grep -o '\.debug_[a-z_]*' | sort -u | tr '\n' ' ')
    [ -z "$debug" ] || fail "the packaged ${elf#$out/root/} carries debug information: $debug"
done
extra=$(dpkg-deb -c "$deb" | grep -i -E 'debug|\.dbg' || true)
[ -z "$extra" ] || fail "the package ships debug files: $extra"
got=$("$out/root/usr/bin/hfchain" --version 2>&1)
[ "$got" = "hfchain $version" ] || fail "unpacked binary printed '$got'"
# The solver module's own libraries are the package's dependencies too.
[[ $depends == *libgoogle-glog* ]] || fail "Depends lacks the solver module's libraries: $depends"
printf 'mhz,r_ohm,x_ohm\n3.5,40,-20\n7.1,60,15\n14.2,80,-30\n' >"$out/m.csv"
"$out/root/usr/bin/hfchain" fit --preset g5rv --antenna model "$out/m.csv" --vary coax.length_m >/dev/null ||
    fail "the unpacked fit does not find its solver module"
echo "package_test: $(basename "$deb") with Depends: $depends"
