#!/usr/bin/env bash
# Wall time of the default band table on NEC-2's antenna, start to exit, with
# hyperfine, side by side with what it is compared against:
#  - the first run (an empty cache: every deck runs, and its result is kept) beside
#    nec2c itself on the same decks, one process per core (xargs -P), with no program
#    of ours around it;
#  - the run from the cache beside the quick model's;
#  - all the cores this process may use, and one (taskset).
# The median of each and the ratios.
#   tools/measure_nec.sh BINARY
set -eu
bin=$(readlink -f "$1")
out=$(mktemp -d /tmp/hfnec-XXXXXX)
trap 'rm -rf "$out"' EXIT
cores=$(nproc)
nec2c=$(command -v nec2c)
for preset in g5rv 160m; do
    # The decks the band table runs, one file each (nec2c keeps names short: short paths).
    mkdir -p "$out/$preset"
    XDG_CACHE_HOME="$out/unused" "$bin" nec --preset "$preset" --deck "$out/$preset/all.nec" --no-cache >/dev/null
    python3 - "$out/$preset" <<'PY'
import sys, pathlib
d = pathlib.Path(sys.argv[1])
problems = d.joinpath("all.nec").read_text().split("NX\n")
for i, p in enumerate(problems):
    text = p if p.endswith("EN\n") else p + "EN\n"
    d.joinpath(f"{i:02d}.nec").write_text(text)
d.joinpath("list").write_text("".join(f"{d}/{i:02d}\n" for i in range(len(problems))))
PY
done
for preset in g5rv 160m; do
    list="$out/$preset/list"
    cache="$out/cache-$preset"
    hyperfine -N --style none --warmup 2 --min-runs 15 --export-json "$out/$preset.json" \
        --prepare "rm -rf $cache" \
        "env XDG_CACHE_HOME=$cache $bin bands --preset $preset --antenna nec" \
        --prepare "true" \
        "xargs -a $list -P $cores -I{} $nec2c -i {}.nec -o {}.out" \
        "env XDG_CACHE_HOME=$out/warm-$preset $bin bands --preset $preset --antenna nec" \
        "$bin bands --preset $preset --antenna model" \
        "env XDG_CACHE_HOME=$out/none-$preset taskset -c 0 $bin bands --preset $preset --antenna nec --no-cache" \
        >/dev/null 2>&1
done
python3 - "$out" <<'PY'
import json, sys
for preset in ("g5rv", "160m"):
    r = [x["median"] * 1000 for x in json.load(open(f"{sys.argv[1]}/{preset}.json"))["results"]]
    first, engine, cached, quick, one = r
    print(f"{preset}: first run {first:.1f} ms, nec2c on the same decks (xargs -P) {engine:.1f} ms: "
          f"{first / engine:.2f} x")
    print(f"{preset}: from the cache {cached:.1f} ms, quick model {quick:.1f} ms: {cached / quick:.2f} x")
    print(f"{preset}: one core, no cache {one:.1f} ms: all cores {one / first:.1f} x faster")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $cores cores"
