#!/usr/bin/env bash
# Wall time of the default band table on NEC-2's antenna, start to exit, with
# hyperfine: all the cores this process may use, and one (taskset). The median of each.
#   tools/measure_nec.sh BINARY
set -eu
bin=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
hyperfine -N --style none --warmup 2 --min-runs 15 --export-json "$out/nec.json" \
    "$bin bands --preset g5rv --antenna nec" "taskset -c 0 $bin bands --preset g5rv --antenna nec" \
    "$bin bands --preset 160m --antenna nec" "taskset -c 0 $bin bands --preset 160m --antenna nec" \
    >/dev/null 2>&1
python3 - "$out/nec.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["results"]
names = ["G5RV, all cores", "G5RV, one core", "160 m, all cores", "160 m, one core"]
for name, r in zip(names, rows):
    print(f"{r['median'] * 1000:9.1f} ms  bands --antenna nec, {name}")
for k, preset in ((0, "G5RV"), (2, "160 m")):
    print(f"{preset}: speed-up on all cores {rows[k + 1]['median'] / rows[k]['median']:.1f}")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
