#!/usr/bin/env python3
"""The progress bar of a long run: drawn on stderr when stderr is a terminal (a
pseudo-terminal here), never when it is a pipe, never with --quiet, and never on stdout.

Usage: progress_test.py HFCHAIN_BINARY
"""

import os
import pty
import subprocess
import sys
import time

BINARY = sys.argv[1]
# Nearly three million evaluations on one core: well over the half second before the bar.
LONG_SCAN = ["scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50:0.01",
             "--vary", "coax.length_m=5:60:0.2", "--mhz", "3.6,7.1", "--jobs", "1", "--format", "csv"]


def run_on_terminal(args):
    """stdout and stderr of a run whose stderr is a pseudo-terminal, and its seconds."""
    master, slave = pty.openpty()
    start = time.monotonic()
    proc = subprocess.Popen([BINARY, *args], stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closes when the program ends
            break
        if not chunk:
            break
        err += chunk
    out = proc.stdout.read()
    proc.wait()
    os.close(master)
    return proc.returncode, out, err, time.monotonic() - start


failures = []
status, out, err, seconds = run_on_terminal(LONG_SCAN)
if status != 0:
    failures.append(f"status {status}: {err!r}")
if seconds < 0.6:
    failures.append(f"the run took only {seconds:.2f} s; make it longer for this test")
if b"\r[" not in err or b"%" not in err:
    failures.append(f"no bar on the terminal: {err[:200]!r}")
if not err.endswith(b"\r"):
    failures.append(f"the bar is not wiped at the end: {err[-80:]!r}")
if b"[#" in out or b"\r" in out.replace(b"\r\n", b""):
    failures.append("the bar reached stdout")

status, out, err, _ = run_on_terminal([*LONG_SCAN, "--quiet"])
if err:
    failures.append(f"--quiet still drew: {err[:200]!r}")

piped = subprocess.run([BINARY, *LONG_SCAN], capture_output=True)
if piped.stderr:
    failures.append(f"a bar on a pipe: {piped.stderr[:200]!r}")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
