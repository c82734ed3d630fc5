#!/usr/bin/env python3
"""Outputs under attack: a signal during a write, a file size limit, a full device and a
name near the longest a folder takes. Each case is a row: the command, what is done to it
while it runs, the status it must end with, the first line of its stderr, and the files
left in its folder (which is also its TMPDIR, so nec2c's working folders count too).

Usage: file_robustness_test.py HFCHAIN_BINARY
"""

import os
import pty
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

BINARY = os.path.abspath(sys.argv[1])

# Seconds on one core, so that a signal sent once the temporary exists lands mid-run.
LONG_SWEEP = ["sweep", "--preset", "g5rv", "--from", "1", "--to", "30", "--points", "9000000",
              "--force", "--jobs", "1", "--quiet", "-o", "{d}/points.csv"]
LONG_SCAN = ["scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50:0.01", "--vary",
             "coax.length_m=5:60:0.1", "--mhz", "3.6,7.1", "--jobs", "1", "--quiet", "--all",
             "--format", "csv", "-o", "{d}/points.csv"]
SHORT_SWEEP = ["sweep", "--preset", "g5rv", "--from", "7", "--to", "7.2", "--step", "0.1",
               "--quiet", "-o"]
# A stand-in nec2c that never answers, so a signal lands while its folder exists.
NEC = ["nec", "--preset", "g5rv", "--mhz", "7.1", "--timeout", "60"]
SLOW_NEC2C = "#!/bin/sh\nsleep 30\n"

LONG_NAME = "n" * 250 + ".csv"
OLD = "old contents\n"

ENDING = ["SIGHUP", "SIGINT", "SIGQUIT", "SIGTERM", "SIGALRM", "SIGUSR1", "SIGUSR2",
          "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ", "SIGIO", "SIGPWR", "SIGPIPE"]


def signal_case(title, args, sig, wait_for):
    return dict(title=f"{title}, {sig}", args=args, signal=getattr(signal, sig), wait_for=wait_for,
                status=-getattr(signal, sig), first_line="", left=["points.csv"])


def temporary_of_points(names):
    return any(n.startswith(".points.csv.") for n in names)


def nec_folder(names):
    return any(n.startswith("hfchain-nec-") for n in names)


CASES = (
    [signal_case("sweep -o", LONG_SWEEP, s, temporary_of_points) for s in ENDING]
    + [signal_case("scan --all -o", LONG_SCAN, s, temporary_of_points)
       for s in ["SIGQUIT", "SIGUSR1", "SIGPIPE", "SIGXFSZ"]]
    + [dict(title=f"nec, {s}", args=NEC, nec2c=SLOW_NEC2C, signal=getattr(signal, s),
            wait_for=nec_folder, status=-getattr(signal, s), first_line="",
            left=["points.csv"]) for s in ["SIGQUIT", "SIGUSR2", "SIGALRM", "SIGPIPE", "SIGPROF"]]
    + [
        # ulimit -f: the write fails and says so; the old file and the folder stay as they were.
        dict(title="sweep -o past ulimit -f",
             args=["sweep", "--preset", "g5rv", "--from", "1", "--to", "30", "--points", "20000",
                   "--quiet", "-o", "{d}/points.csv"],
             file_limit=65536, status=1,
             first_line="hfchain: {d}/points.csv: cannot write: File too large", left=["points.csv"]),
        dict(title="sweep -o to a full device", args=SHORT_SWEEP + ["/dev/full"], status=1,
             first_line="hfchain: /dev/full: cannot write: No space left on device",
             left=["points.csv"]),
        dict(title="scan -o to a full device",
             args=["scan", "--preset", "g5rv", "--vary", "coax.length_m=10:12:1", "--mhz", "7",
                   "--quiet", "-o", "/dev/full"], status=1,
             first_line="hfchain: /dev/full: cannot write: No space left on device",
             left=["points.csv"]),
        dict(title="sweep -o on a full file system",
             args=["sweep", "--preset", "g5rv", "--from", "1", "--to", "30", "--points", "2000",
                   "--quiet", "-o", "{d}/small/out.csv"],
             tiny_fs=True, status=1,
             first_line="hfchain: {d}/small/out.csv: cannot write: No space left on device",
             left=["points.csv", "small"]),
        # A name of 250 characters: the temporary beside it must still fit in a name.
        dict(title="sweep -o to an existing 250-character name",
             args=SHORT_SWEEP + ["{d}/" + LONG_NAME], existing=LONG_NAME, status=0, first_line="",
             left=[LONG_NAME, "points.csv"]),
        dict(title="sweep --svg to a new 250-character name",
             args=SHORT_SWEEP[:-1] + ["--svg", "{d}/" + "s" * 251], status=0, first_line="",
             left=["points.csv", "s" * 251]),
    ]
)


def tiny_tmpfs(path):
    """Mounts a 64 KiB tmpfs on path; False when this machine does not allow it."""
    os.mkdir(path)
    return subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", path],
                          capture_output=True).returncode == 0


def run_case(case, d):
    fmt = lambda text: text.format(d=d)
    with open(os.path.join(d, "points.csv"), "w") as f:
        f.write(OLD)
    if "existing" in case:
        with open(os.path.join(d, case["existing"]), "w") as f:
            f.write(OLD)
    env = dict(os.environ, TMPDIR=d)
    if "nec2c" in case:
        bin_dir = tempfile.mkdtemp()
        with open(os.path.join(bin_dir, "nec2c"), "w") as f:
            f.write(case["nec2c"])
        os.chmod(os.path.join(bin_dir, "nec2c"), 0o755)
        env["PATH"] = bin_dir + ":/usr/bin:/bin"
    if case.get("tiny_fs") and not tiny_tmpfs(os.path.join(d, "small")):
        os.rmdir(os.path.join(d, "small"))
        return None  # this machine may not mount a file system

    def limits():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # QUIT, XCPU, XFSZ would dump core
        if "file_limit" in case:
            resource.setrlimit(resource.RLIMIT_FSIZE, (case["file_limit"], case["file_limit"]))

    proc = subprocess.Popen([BINARY, *map(fmt, case["args"])], cwd=d, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limits)
    try:
        if "signal" in case:
            deadline = time.monotonic() + 20
            while not case["wait_for"](os.listdir(d)) and time.monotonic() < deadline:
                if proc.poll() is not None:
                    break
                time.sleep(0.01)
            proc.send_signal(case["signal"])
        _, err = proc.communicate(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if "nec2c" in case:
            subprocess.run(["rm", "-rf", bin_dir])
    left = sorted(os.listdir(d))
    with open(os.path.join(d, "points.csv")) as f:
        kept = f.read()
    if case.get("tiny_fs"):
        left_small = os.listdir(os.path.join(d, "small"))
        subprocess.run(["umount", os.path.join(d, "small")])
        if left_small:
            left.append(f"small/ holds {left_small}")
    lines = err.decode(errors="replace").splitlines()
    return proc.returncode, lines[0] if lines else "", left, kept


def edit_fallback_case(d):
    """edit of a 250-character name whose folder goes while the screen is open: Q writes the
    inputs to a fallback file in TMPDIR, whose name must fit too."""
    folder = os.path.join(d, "stations")
    os.mkdir(folder)
    station = os.path.join(folder, "h" * 250 + ".toml")
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    proc = subprocess.Popen([BINARY, "edit", station], stdin=slave, stdout=slave,
                            stderr=subprocess.PIPE, env=dict(os.environ, TMPDIR=d, TERM="xterm"),
                            cwd=d, start_new_session=True)
    os.close(slave)
    screen = b""
    deadline = time.monotonic() + 20
    while b"Hit A..Z" not in screen and time.monotonic() < deadline:
        if select.select([master], [], [], 0.1)[0]:
            try:
                screen += os.read(master, 65536)
            except OSError:
                break
    subprocess.run(["rm", "-rf", folder])
    os.write(master, b"Q")
    err = b""
    try:
        while proc.poll() is None and time.monotonic() < deadline + 10:
            if select.select([master], [], [], 0.1)[0]:
                try:
                    os.read(master, 65536)
                except OSError:
                    break
        _, err = proc.communicate(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(master)
    lines = err.decode(errors="replace").splitlines()
    return proc.returncode, lines[0] if lines else "", sorted(os.listdir(d))


def main():
    failures = []
    skipped = []
    for case in CASES:
        with tempfile.TemporaryDirectory() as d:
            got = run_case(case, d)
            if got is None:
                skipped.append(case["title"])
                continue
            status, first, left, kept = got
            expected = (case["status"], case["first_line"].format(d=d), sorted(case["left"]))
            if (status, first, left) != expected:
                failures.append(f"{case['title']}: got {(status, first, left)}, not {expected}")
            if kept != OLD:
                failures.append(f"{case['title']}: the old points.csv was changed")
    with tempfile.TemporaryDirectory() as d:
        status, first, left = edit_fallback_case(d)
        fallback = [n for n in left if n.startswith("hfchain-hhh") and n.endswith(".toml")]
        if status != 1 or len(fallback) != 1 or len(left) != 1 or \
                not first.endswith(f"; the inputs were written to {d}/{fallback[0]} instead"):
            failures.append(f"edit's fallback for a long name: status {status}, {first!r}, {left}")
        elif len(fallback[0]) > 255:
            failures.append(f"edit's fallback name is {len(fallback[0])} bytes")
    for s in skipped:
        print("skipped (no tmpfs may be mounted here):", s)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(CASES) + 1 - len(skipped)} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
