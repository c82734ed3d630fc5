#!/usr/bin/env python3
"""The progress bar of a long run: drawn on stderr when stderr is a terminal (a
pseudo-terminal here), never when it is a pipe, never with --quiet, and never on stdout;
wiped before the output when the output goes to the same terminal, and not drawn at all
while records stream to it.

Usage: progress_test.py HFCHAIN_BINARY
"""

import os
import pty
import re
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1]
# Nearly three million evaluations on one core: well over the half second before the bar.
LONG_SCAN = ["scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50:0.01",
             "--vary", "coax.length_m=5:60:0.2", "--mhz", "3.6,7.1", "--jobs", "1", "--format", "csv"]


def run_on_terminal(args, prefix=()):
    """stdout and stderr of a run whose stderr is a pseudo-terminal, and its seconds;
    `prefix` runs it (taskset)."""
    master, slave = pty.openpty()
    start = time.monotonic()
    proc = subprocess.Popen([*prefix, BINARY, *args], stdout=subprocess.PIPE, stderr=slave)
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

# NEC-2 runs one at a time (nine of up to 577 segments, over a second): the bar while
# they run, wiped before the table; none with --quiet. The tests' cache is unusable,
# so every deck runs.
NEC_RUNS = ["nec", "--preset", "160m", "--bands", "15,12,10", "--jobs", "1"]
status, out, err, seconds = run_on_terminal(NEC_RUNS)
if status != 0:
    failures.append(f"nec: status {status}: {err!r}")
if b"\r[" not in err or not err.endswith(b"\r"):
    failures.append(f"nec: no bar drawn and wiped in {seconds:.2f} s: {err[:200]!r}")
if b"[#" in out:
    failures.append("nec: the bar reached stdout")
status, out, err, _ = run_on_terminal([*NEC_RUNS, "--quiet"])
if err:
    failures.append(f"nec --quiet still drew: {err[:200]!r}")


# A bar drawn while the work goes on, not only at its end: some draw short of 100 %.
def partial_bar(err):
    return any(int(p) < 100 for p in re.findall(rb"\] +(\d+) %", err))


# A NEC sweep's bar while its NEC-2 runs go on; bands on NEC-2 taking over a second on
# one core; a fit of 2,001 points on one core (about two seconds).
with tempfile.TemporaryDirectory() as folder:
    measured = os.path.join(folder, "m.s1p")
    subprocess.run([BINARY, "sweep", "--preset", "g5rv", "--antenna", "model", "--from", "3", "--to", "30",
                    "--points", "2001", "-o", "/dev/null", "--s1p", measured], check=True)
    LONG_RUNS = [
        ("NEC sweep", ["sweep", "--preset", "160m", "--antenna", "nec", "--from", "21", "--to", "29",
                       "--points", "20", "--jobs", "1", "-o", "/dev/null"], []),
        ("bands on NEC-2", ["bands", "--preset", "160m", "--antenna", "nec", "--bands", "17,15,12,10"],
         ["taskset", "-c", "0"]),
        ("fit", ["fit", "--preset", "g5rv", "--antenna", "model", measured, "--vary", "coax.length_m",
                 "--vary", "twinline.length_m", "--jobs", "1"], []),
    ]
    for name, args, prefix in LONG_RUNS:
        status, out, err, seconds = run_on_terminal(args, prefix)
        if status != 0:
            failures.append(f"{name}: status {status}: {err!r}")
        elif not partial_bar(err) or not err.endswith(b"\r"):
            failures.append(f"{name}: no bar drawn while it ran ({seconds:.2f} s): {err[:200]!r}")
        if b"[#" in out:
            failures.append(f"{name}: the bar reached stdout")
        status, out, err, _ = run_on_terminal([*args, "--quiet"], prefix)
        if err:
            failures.append(f"{name} --quiet still drew: {err[:200]!r}")


def run_sharing_terminal(args, stdout_on_terminal):
    """What a terminal shows of a run whose stderr, and its stdout or an -o naming the
    terminal's device, are the one pseudo-terminal."""
    master, slave = pty.openpty()
    args = [a.replace("TTY", os.ttyname(slave)) for a in args]
    proc = subprocess.Popen([BINARY, *args], stdout=slave if stdout_on_terminal else subprocess.DEVNULL,
                            stderr=slave)
    os.close(slave)
    chunks = []
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        chunks.append(chunk)
    proc.wait()
    os.close(master)
    return proc.returncode, b"".join(chunks).replace(b"\r\n", b"\n")


def bar_stands_among(shown, first_text):
    """A fault, or None: the output's text must start on a line of its own, never after
    the bar, and no bar may be drawn after it has started."""
    start = shown.find(first_text)
    if start < 0:
        return f"no output {first_text!r} on the terminal: {shown[:200]!r}"
    before, after = shown[:start], shown[start:]
    if before and not before.endswith((b"\r", b"\n")):
        return f"the output begins after the bar: {shown[max(0, start - 60):start + 20]!r}"
    bar = re.search(rb"\[[#-]{40}\]", after)
    if bar:
        return f"the bar drawn among the output: {after[max(0, bar.start() - 60):bar.end() + 10]!r}"
    return None


# The ranked table after the bar; streamed records, to stdout or to -o naming the
# terminal, with no bar among them. Runs of about a second, with a few megabytes of
# output (the terminal must carry them).
FORTY_MHZ = ",".join(f"{3.5 + 0.1 * i:.1f}" for i in range(40))
SCAN_ALL = ["scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50:0.02", "--vary",
            "coax.length_m=5:60:5", "--mhz", FORTY_MHZ, "--jobs", "1", "--format", "csv", "--all"]
SHARED = [
    ("ranked scan on the terminal", LONG_SCAN[:-2] + ["--format", "text"], True, b"Scan:"),
    ("--all to -o naming the terminal", [*SCAN_ALL, "-o", "TTY"], False, b"twinline.length_m,"),
    ("--all on the terminal", SCAN_ALL, True, b"twinline.length_m,"),
    ("sweep on the terminal", ["sweep", "--preset", "g5rv", "--from", "1.8", "--to", "54", "--points",
                               "60000", "--jobs", "1", "--format", "csv"], True, b"mhz,"),
]
for name, args, stdout_on_terminal, first_text in SHARED:
    status, shown = run_sharing_terminal(args, stdout_on_terminal)
    fault = f"status {status}" if status != 0 else bar_stands_among(shown, first_text)
    if fault:
        failures.append(f"{name}: {fault}")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
