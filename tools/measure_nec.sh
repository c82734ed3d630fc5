#!/usr/bin/env bash
# Wall time of the default band table on NEC-2's antenna, start to exit, side by side
# with what it is compared against, the runs interleaved (one of each in turn, so a
# change of the machine's load falls on all of them alike):
#  - the first run of a station (no entry for its decks: every deck runs and its result
#    is kept; the engine's version already known, as after its first use) beside nec2c
#    itself on the same decks, one process per core (xargs -P), nothing of ours around it;
#  - the run from the cache beside the quick model's;
#  - one core (taskset), no cache.
# The median of each and the ratios.
#   tools/measure_nec.sh BINARY [RUNS]
set -eu
bin=$(readlink -f "$1")
runs=${2:-31}
out=$(mktemp -d /tmp/hfnec-XXXXXX)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$runs" "$(nproc)" "$(command -v nec2c)" <<'PY'
import os, pathlib, statistics, subprocess, sys, time
binary, out, runs, cores, nec2c = sys.argv[1], pathlib.Path(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
def env(cache):
    return dict(os.environ, XDG_CACHE_HOME=str(out / cache))
for preset in ("g5rv", "160m"):
    decks = out / preset
    decks.mkdir()
    subprocess.run([binary, "nec", "--preset", preset, "--deck", str(decks / "all.nec"), "--no-cache"],
                   env=env("unused"), **quiet)
    problems = (decks / "all.nec").read_text().split("NX\n")
    names = []
    for i, p in enumerate(problems):  # short names: nec2c keeps them in short buffers
        (decks / f"{i:02d}.nec").write_text(p if p.endswith("EN\n") else p + "EN\n")
        names.append(str(decks / f"{i:02d}"))
    (decks / "list").write_text("".join(n + "\n" for n in names))
    bands = [binary, "bands", "--preset", preset]
    first_cache = out / f"first-{preset}"
    subprocess.run([binary, "nec", "--preset", preset, "--mhz", "7.1"], env=env(f"first-{preset}"), **quiet)
    subprocess.run(bands + ["--antenna", "nec"], env=env(f"warm-{preset}"), **quiet)
    def forget():
        for f in (first_cache / "hfchain" / "nec").glob("*.result"):
            f.unlink()
    cases = [
        ("first run", bands + ["--antenna", "nec"], env(f"first-{preset}"), forget),
        ("nec2c itself, xargs -P", ["xargs", "-a", str(decks / "list"), "-P", cores, "-I{}", nec2c,
                                    "-i", "{}.nec", "-o", "{}.out"], None, None),
        ("from the cache", bands + ["--antenna", "nec"], env(f"warm-{preset}"), None),
        ("quick model", bands + ["--antenna", "model"], None, None),
        ("one core, no cache", ["taskset", "-c", "0"] + bands + ["--antenna", "nec", "--no-cache"],
         env("none"), None),
    ]
    times = {name: [] for name, *_ in cases}
    for k in range(runs + 2):  # the first two warm up
        for name, cmd, e, prepare in cases:
            if prepare:
                prepare()
            start = time.perf_counter()
            subprocess.run(cmd, env=e, **quiet)
            if k >= 2:
                times[name].append(time.perf_counter() - start)
    m = {name: statistics.median(t) * 1000 for name, t in times.items()}
    for name in times:
        print(f"{preset}: {name:24s} {m[name]:8.1f} ms")
    print(f"{preset}: first run / nec2c itself {m['first run'] / m['nec2c itself, xargs -P']:.2f}; "
          f"cached / quick model {m['from the cache'] / m['quick model']:.2f}; "
          f"all cores {m['one core, no cache'] / m['first run']:.1f} x one core")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
