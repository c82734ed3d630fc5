#!/usr/bin/env bash
# Wall time of whole commands, start to exit, with hyperfine: the median of each.
#   tools/measure_commands.sh BINARY
set -eu
bin=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
scan="scan --preset g5rv --vary twinline.length_m=1:50.9:0.1 --vary coax.length_m=1:100.9:0.1 --mhz 3.6,7.1"
hyperfine -N --style none --warmup 3 --min-runs 20 --export-json "$out/bands.json" \
    "$bin bands --preset g5rv" >/dev/null 2>&1
hyperfine -N --style none --warmup 1 --min-runs 10 --export-json "$out/long.json" \
    "$bin sweep --preset g5rv --from 1.8 --to 54 --points 100000 -o $out/sweep.csv" \
    "$bin $scan" "$bin $scan --jobs 1" >/dev/null 2>&1
python3 - "$out/bands.json" "$out/long.json" <<'PY'
import json, sys
rows = [r for f in sys.argv[1:] for r in json.load(open(f))["results"]]
names = ["bands: the default band table, one station",
         "sweep: 100 000 points written as CSV",
         "scan: 1 000 000 evaluations, all cores",
         "scan: 1 000 000 evaluations, --jobs 1"]
for name, r in zip(names, rows):
    print(f"{r['median'] * 1000:9.1f} ms  {name}")
print(f"scan speed-up, all cores over --jobs 1: {rows[3]['median'] / rows[2]['median']:.1f}")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
