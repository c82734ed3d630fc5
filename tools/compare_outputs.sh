#!/usr/bin/env bash
# Every command's outputs from two builds, byte for byte: the two presets and a table of
# generated stations (lengths, impedances, heights, soils and networks drawn from a
# fixed seed), each through show, bands, sweep (every format, the Touchstone file and the
# plots), scan (ranked, --all, sharded and merged), cables, compare, fit and deembed of
# a measurement the first build writes. Status, stdout, stderr and every file written
# are compared; the differences are listed, one line each.
#   tools/compare_outputs.sh BEFORE_BINARY AFTER_BINARY [STATIONS]
set -u
before=$(realpath "$1") after=$(realpath "$2") count=${3:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stations"

python3 - "$work/stations" "$count" <<'PY'
import random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(30)
networks = ["any-l", "t", "pi", "lc"]
for k in range(count):
    def log(lo, hi):
        return round(lo * (hi / lo) ** rng.random(), 3)
    net = networks[k % len(networks)]
    tuner = f'\n[tuner]\nnetwork = "{net}"\ncoil_q = {rng.choice([80, 150, 220, 400])}\n'
    if k % 3 == 0:
        tuner += "voltage_max_v = 1000\ncurrent_max_a = 5\n"
    open(f"{folder}/station{k:02d}.toml", "w").write(f"""[coax]
length_m = {log(0.5, 120)}
zo_ohm = {rng.choice([50, 52, 75])}
inner_mm = {round(0.5 + 2.5 * rng.random(), 2)}
velocity = {round(0.6 + 0.35 * rng.random(), 3)}

[balun]
ratio = {rng.choice([1, 4])}

[twinline]
length_m = {log(0.5, 80)}
zo_ohm = {rng.choice([300, 450, 600])}
wire_mm = {round(0.8 + 1.5 * rng.random(), 2)}
velocity = {round(0.85 + 0.13 * rng.random(), 3)}

[dipole]
length_m = {log(5, 90)}
height_m = {log(3, 40)}
wire_mm = {round(1 + 2 * rng.random(), 2)}

[ground]
resistivity_ohm_m = {log(10, 3000)}

[operating]
frequency_mhz = {round(1.8 + 50 * rng.random(), 3)}

[antenna]
model = "model"
{tuner}""")
PY

differences=0
# check NAME SCRIPT: the script (a shell command line, the build as "$BIN") in a folder of
# its own for each build; every file and stream it leaves compared.
check() {
    local name=$1 script=$2
    for side in before after; do
        local bin=$before
        [ "$side" = after ] && bin=$after
        local dir="$work/$side/$name"
        mkdir -p "$dir"
        cp "$work/measured.s1p" "$dir/" 2>/dev/null
        (cd "$dir" && BIN=$bin bash -c "$script" >stdout 2>stderr; echo $? >status)
    done
    if ! diff -rq "$work/before/$name" "$work/after/$name" >/dev/null; then
        differences=$((differences + 1))
        echo "DIFFERS: $name: $script"
        diff -rq "$work/before/$name" "$work/after/$name" | sed 's/^/    /' | head -5
    fi
    [ "$(cat "$work/after/$name/status")" = 0 ] || { failed=$((failed + 1)); [ -n "${VERBOSE:-}" ] && echo "status $(cat "$work/after/$name/status"): $name: $(head -c 200 "$work/after/$name/stderr")"; }
    rm -rf "$work/before/$name" "$work/after/$name"
    commands=$((commands + 1))
}

commands=0 failed=0
check cables-text '"$BIN" cables'
check cables-json '"$BIN" cables --format json'
check cables-csv '"$BIN" cables --format csv'
sources=("--preset g5rv --antenna model" "--preset 160m --antenna model")
for f in "$work"/stations/*.toml; do sources+=("$f"); done
for k in "${!sources[@]}"; do
    src=${sources[$k]}
    # The preset G5RV's coax input as a measurement, from the first build: for another
    # station a fit has something to find.
    "$before" sweep --preset g5rv --antenna model --from 3.4 --to 7.4 --points 41 --quiet \
        -o /dev/null --s1p "$work/measured.s1p"
    for format in text csv json toml markdown; do
        check "s$k-show-$format" "\"\$BIN\" show $src --format $format --mhz 7.1"
    done
    check "s$k-show-28" "\"\$BIN\" show $src --mhz 28.5 --power 400"
    for format in text csv json markdown; do check "s$k-bands-$format" "\"\$BIN\" bands $src --format $format"; done
    for format in csv json text; do
        check "s$k-sweep-$format" "\"\$BIN\" sweep $src --from 1.8 --to 54 --points 700 --format $format \
            -o out --s1p out.s1p --svg out.svg --smith out-smith.svg --quiet"
    done
    check "s$k-sweep-stdout" "\"\$BIN\" sweep $src --from 3.5 --to 4 --step 0.01 --quiet"
    scan="\"\$BIN\" scan $src --vary twinline.length_m=2:30:0.5 --vary coax.length_m=1:20:1 --mhz 3.6,7.1,14.2 --quiet"
    for format in text csv json; do
        check "s$k-scan-$format" "$scan --format $format --top 25"
        check "s$k-scan-all-$format" "$scan --format $format --all -o out"
    done
    check "s$k-scan-worst" "$scan --objective worst --top 100000 --format csv"
    check "s$k-scan-shards" "$scan --shard 1/3 -o a.csv --format csv && $scan --shard 2/3 -o b.csv --format csv &&
        $scan --shard 3/3 -o c.csv --format csv && \"\$BIN\" merge a.csv b.csv c.csv --top 40 --format json"
    for format in text csv json markdown; do
        check "s$k-compare-$format" "\"\$BIN\" compare $src measured.s1p --format $format --svg c.svg --smith s.svg"
    done
    for to in coax-end twinline-input antenna; do
        check "s$k-deembed-$to" "\"\$BIN\" deembed $src measured.s1p --to $to --format json --s1p d.s1p"
    done
    if [ "$k" -lt 6 ]; then
        check "s$k-fit" "\"\$BIN\" fit $src measured.s1p --vary twinline.length_m --vary coax.length_m --format json"
    fi
done
echo "compared $commands commands over ${#sources[@]} stations; $differences differ; $failed end with a status other than 0 (refusals compared as they are)"
