#!/usr/bin/env python3
"""Ctrl-C (or SIGTERM) during a long sweep or scan: the program ends by that signal,
every output file is as it was before the run (absent, or its old bytes), and no
temporary file is left beside it.

Usage: interrupt_test.py HFCHAIN_BINARY
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1]

# Each run takes seconds on one core, so the signal always lands mid-run.
RUNS = [
    ("sweep to -o, --s1p and --svg", signal.SIGINT,
     ["sweep", "--preset", "g5rv", "--from", "1", "--to", "30", "--points", "9000000", "--force",
      "--jobs", "1", "--quiet", "-o", "{d}/points.csv", "--s1p", "{d}/coax.s1p", "--svg", "{d}/plot.svg"]),
    ("scan --all to -o", signal.SIGTERM,
     ["scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50:0.01", "--vary",
      "coax.length_m=5:60:0.1", "--mhz", "3.6,7.1", "--jobs", "1", "--quiet", "--all",
      "--format", "csv", "-o", "{d}/points.csv"]),
]


def main():
    failures = []
    for title, sig, args in RUNS:
        with tempfile.TemporaryDirectory() as d:
            old = os.path.join(d, "points.csv")
            with open(old, "w") as f:
                f.write("old contents\n")
            proc = subprocess.Popen([BINARY, *[a.format(d=d) for a in args]],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(0.4)
            proc.send_signal(sig)
            _, err = proc.communicate(timeout=30)
            names = sorted(os.listdir(d))
            with open(old) as f:
                kept = f.read()
            if proc.returncode != -sig:
                failures.append(f"{title}: status {proc.returncode}, not ended by {sig.name}: {err!r}")
            if names != ["points.csv"]:
                failures.append(f"{title}: folder holds {names}")
            if kept != "old contents\n":
                failures.append(f"{title}: the old output was changed")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
