#!/usr/bin/env python3
"""Reads the sweep's CSV, JSON and Touchstone files back with parsers of its own (the
standard csv and json modules, and a Touchstone reader written here), and checks them
against each other, against (Z - R)/(Z + R), and against `show` at sampled points.

Usage: readback_test.py HFCHAIN_BINARY
"""

import csv
import json
import math
import os
import re as regex
import subprocess
import sys
import tempfile

BINARY = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def hfchain(*args):
    done = subprocess.run([BINARY, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"hfchain {' '.join(args)}: status {done.returncode}: {done.stderr}")
    return done


def read_touchstone(path):
    """Comments, the option line's tokens and the data rows of a Touchstone 1.1 file."""
    comments, options, rows = [], None, []
    with open(path, newline="") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("!"):
                comments.append(line[1:].strip())
            elif line.startswith("#"):
                check(options is None, "more than one option line")
                options = line[1:].split()
            elif line.strip():
                fields = line.split()
                check(len(fields) == 3, f"a one-port data line has three numbers: {line!r}")
                rows.append(tuple(float(x) for x in fields))
                for x in fields[1:]:
                    digits = x.lstrip("-").split("e")[0].replace(".", "")
                    check(len(digits.lstrip("0") or "0") >= 9 or float(x) == 0,
                          f"at least 9 significant digits: {x}")
    return comments, options, rows


def value(text):
    """A CSV field as the JSON value it stands for: empty is null, else number or text."""
    if text == "":
        return None
    if text in ("true", "false"):
        return text == "true"
    try:
        return float(text)
    except ValueError:
        return text


def sweep_case(folder, preset, start, stop, step, ref):
    base = os.path.join(folder, preset)
    # The reference sets the shack SWR, so both formats are written against the same one.
    common = ["sweep", "--preset", preset, "--from", start, "--to", stop, "--step", step, "--quiet",
              "--ref-ohm", ref]
    hfchain(*common, "--format", "csv", "-o", base + ".csv", "--s1p", base + ".s1p")
    hfchain(*common, "--format", "json", "-o", base + ".json")

    with open(base + ".csv", newline="") as f:
        records = list(csv.reader(f))
    header, records = records[0], records[1:]
    with open(base + ".json") as f:
        doc = json.load(f)
    points = doc["points"]
    check(header[0] == "mhz" and "coax_r_in_ohm" in header, f"CSV header: {header[:3]}")
    check(len(records) == len(points), f"{preset}: CSV {len(records)} rows, JSON {len(points)}")
    check(points[0]["mhz"] == float(start), f"{preset}: first point {points[0]['mhz']}")
    check(points[-1]["mhz"] == float(stop), f"{preset}: last point {points[-1]['mhz']}")

    # CSV and JSON carry the same values, null where the CSV field is empty; the tuner's
    # parts are columns tuner_partN_KEY in CSV and the list tuner_parts in JSON.
    # The system gain at each elevation likewise: columns system_gain_dbi_at_E in CSV, one
    # object from the elevation in JSON.
    part_column = regex.compile(r"tuner_part([123])_(\w+)$")
    gain_column = regex.compile(r"system_gain_dbi_at_(\d+)$")
    for record, point in zip(records, points):
        flat = [n for n in header if not part_column.match(n) and not gain_column.match(n)]
        check([k for k in point.keys() if k not in ("tuner_parts", "system_gain_dbi_at")] == flat,
              f"{preset}: JSON names differ from the CSV header")
        for name, text in zip(header, record):
            m = part_column.match(name)
            g = gain_column.match(name)
            if m:
                parts = point["tuner_parts"]
                k = int(m.group(1)) - 1
                expected = parts[k][m.group(2)] if k < len(parts) else None
            elif g:
                expected = point["system_gain_dbi_at"][g.group(1)]
            else:
                expected = point[name]
            check(value(text) == expected,
                  f"{preset} {point['mhz']} MHz {name}: CSV {text!r}, JSON {expected!r}")

    # Sampled points equal `show` at the same frequency, bit for bit.
    for point in points[:: max(1, len(points) // 6)]:
        shown = json.loads(hfchain("show", "--preset", preset, "--mhz", repr(point["mhz"]),
                                   "--format", "json").stdout)
        for name, v in shown["results"].items():
            check(point[name] == v, f"{preset} {point['mhz']} MHz {name}: sweep {point[name]!r}, show {v!r}")

    # Touchstone: the reflection at the coax input, against the reference resistance.
    comments, options, rows = read_touchstone(base + ".s1p")
    check(any(c.startswith("hfchain ") for c in comments), f"program and version: {comments}")
    check(any("station" in c for c in comments), f"station name: {comments}")
    check(options == ["MHz", "S", "RI", "R", ref], f"option line: {options}")
    computable = [p for p in points
                  if p["coax_r_in_ohm"] is not None and p["coax_x_in_ohm"] is not None]
    check(len(rows) == len(computable), f"{preset}: {len(rows)} Touchstone lines for {len(computable)} points")
    for (mhz, re, im), p in zip(rows, computable):
        z = complex(p["coax_r_in_ohm"], p["coax_x_in_ohm"])
        g = (z - float(ref)) / (z + float(ref))
        check(mhz == p["mhz"], f"Touchstone frequency {mhz} against {p['mhz']}")
        check(abs(re - g.real) <= 1e-12 and abs(im - g.imag) <= 1e-12,
              f"{preset} {mhz} MHz: reflection {re} {im}, expected {g.real} {g.imag}")

    # The resonances reported lie where a reactance changes sign, within one step.
    by_mhz = {p["mhz"]: p for p in points}
    check(isinstance(doc["resonances"], list), "resonances listed")
    for r in doc["resonances"]:
        name = "dipole_x_in_ohm" if r["at"] == "dipole" else "coax_x_in_ohm"
        below = [p for p in points if p["mhz"] <= r["mhz"]][-1]
        above = [p for p in points if p["mhz"] >= r["mhz"]][0]
        check(above["mhz"] - below["mhz"] <= float(step) * (1 + 1e-9), f"resonance {r} spans one step")
        check(below[name] * above[name] <= 0, f"resonance {r}: {below[name]} and {above[name]}")
    return doc


with tempfile.TemporaryDirectory() as folder:
    g5rv = sweep_case(folder, "g5rv", "3", "30", "0.25", "50")
    topband = sweep_case(folder, "160m", "1.5", "2.2", "0.01", "75")
    # The 80 m dipole of the 160 m preset has its series resonance within that sweep.
    check(any(r["at"] == "dipole" and r["kind"] == "series" and 1.5 < r["mhz"] < 2.2
              for r in topband["resonances"]), f"160 m dipole resonance: {topband['resonances']}")

for f in failures[:40]:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
