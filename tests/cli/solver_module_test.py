#!/usr/bin/env python3
"""The fit's solver is a module of its own: the program does not load it to start (nor
any of the shared objects it brings), fit opens it beside the program or where it is
installed, and a program without it says so in one line, status 1, when asked to fit.

Usage: solver_module_test.py HFCHAIN_BINARY SOLVER_MODULE
"""

import os
import shutil
import subprocess
import sys
import tempfile

BINARY, MODULE = sys.argv[1], sys.argv[2]
failures = []


def needed(path):
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


program_libs = needed(BINARY)
for name in ("libceres", "libglog", "libgflags", "libcholmod", "liblapack", "libblas"):
    if any(lib.startswith(name) for lib in program_libs):
        failures.append(f"the program itself loads {name}: {program_libs}")
# Ceres itself is linked into the module whole; what it needs comes with the module.
if not any(lib.startswith("libglog") for lib in needed(MODULE)):
    failures.append(f"the module does not bring the solver's libraries: {needed(MODULE)}")

with tempfile.TemporaryDirectory() as folder:
    measured = os.path.join(folder, "m.csv")
    with open(measured, "w") as f:
        f.write("mhz,r_ohm,x_ohm\n3.5,40,-20\n7.1,60,15\n14.2,80,-30\n21.2,55,5\n")
    fit = ["fit", "--preset", "g5rv", "--antenna", "model", measured, "--vary", "coax.length_m", "--quiet"]

    def run(program, args):
        return subprocess.run([program, *args], capture_output=True, text=True)

    # The installed layout: bin/hfchain and lib/hfchain/hfchain-solver.so.
    for sub in ("usr/bin", "usr/lib/hfchain", "alone/bin"):
        os.makedirs(os.path.join(folder, sub))
    installed = os.path.join(folder, "usr", "bin", "hfchain")
    shutil.copy2(BINARY, installed)
    shutil.copy2(MODULE, os.path.join(folder, "usr", "lib", "hfchain", "hfchain-solver.so"))
    r = run(installed, fit)
    if r.returncode != 0 or "coax.length_m" not in r.stdout:
        failures.append(f"installed layout: status {r.returncode}: {r.stderr!r}")

    # The program alone: everything but fit works; fit says why in one line.
    alone = os.path.join(folder, "alone", "bin", "hfchain")
    shutil.copy2(BINARY, alone)
    for args in (["--version"], ["show", "--preset", "g5rv", "--antenna", "model"]):
        r = run(alone, args)
        if r.returncode != 0:
            failures.append(f"{args[0]} without the module: status {r.returncode}: {r.stderr!r}")
    r = run(alone, fit)
    expected = ("hfchain: fit: the fit's solver module hfchain-solver.so cannot be loaded (not found at "
                + os.path.join(folder, "alone", "lib", "hfchain", "hfchain-solver.so") + "); reinstall hfchain\n")
    if (r.returncode, r.stdout, r.stderr) != (1, "", expected):
        failures.append(f"fit without the module: status {r.returncode}, out {r.stdout!r}, err {r.stderr!r}")

    # A file of that name that is not the module: one line, status 1.
    with open(os.path.join(folder, "alone", "bin", "hfchain-solver.so"), "w") as f:
        f.write("not a shared object\n")
    r = run(alone, fit)
    lines = r.stderr.splitlines()
    if r.returncode != 1 or len(lines) != 1 or not lines[0].startswith(
            "hfchain: fit: the fit's solver module hfchain-solver.so cannot be loaded ("):
        failures.append(f"fit with a broken module: status {r.returncode}, err {r.stderr!r}")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
