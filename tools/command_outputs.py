#!/usr/bin/env python3
"""Every command's outputs, byte for byte: the two presets and a table of generated
stations (lengths, impedances, heights, soils and networks drawn from a fixed seed), each
through show, bands, sweep (every format, the Touchstone file and the plots), scan
(ranked, --all, sharded and merged), cables, compare, deembed and fit of a measurement
the program writes. The status, standard output, standard error and every file a
command leaves are compared.

  command_outputs.py check BINARY            the presets and 12 stations held against
                                             tests/cli/output_digests.txt (a test)
  command_outputs.py record BINARY           writes that table again: only for a change
                                             meant to move outputs, said in its commit
  command_outputs.py compare BEFORE AFTER [STATIONS]
                                             two builds side by side (40 stations unless
                                             told), the differences listed a line each

The digests hold for the toolchain and C library they were recorded with (Debian's);
another mathematics library may round a last digit otherwise and needs its own record.
"""

import concurrent.futures
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli", "output_digests.txt")
RECORDED_STATIONS = 12


def write_stations(folder, count):
    rng = random.Random(30)
    networks = ["any-l", "t", "pi", "lc"]
    names = []
    for k in range(count):
        def log(lo, hi):
            return round(lo * (hi / lo) ** rng.random(), 3)
        net = networks[k % len(networks)]
        tuner = f'\n[tuner]\nnetwork = "{net}"\ncoil_q = {rng.choice([80, 150, 220, 400])}\n'
        if k % 3 == 0:
            tuner += "voltage_max_v = 1000\ncurrent_max_a = 5\n"
        name = f"station{k:02d}.toml"
        with open(os.path.join(folder, name), "w") as f:
            f.write(f"""[coax]
length_m = {log(0.5, 120)}
zo_ohm = {rng.choice([50, 52, 75])}
inner_mm = {round(0.5 + 2.5 * rng.random(), 2)}
velocity = {round(0.6 + 0.35 * rng.random(), 3)}

[balun]
ratio = {rng.choice([1, 4])}

[twinline]
length_m = {log(0.5, 80)}
zo_ohm = {rng.choice([300, 450, 600])}
wire_mm = {round(0.8 + 1.5 * rng.random(), 2)}
velocity = {round(0.85 + 0.13 * rng.random(), 3)}

[dipole]
length_m = {log(5, 90)}
height_m = {log(3, 40)}
wire_mm = {round(1 + 2 * rng.random(), 2)}

[ground]
resistivity_ohm_m = {log(10, 3000)}

[operating]
frequency_mhz = {round(1.8 + 50 * rng.random(), 3)}

[antenna]
model = "model"
{tuner}""")
        names.append(name)
    return names


def commands(stations):
    """(name, shell script) pairs; the program is "$BIN", the stations are two folders up."""
    out = [("cables-text", '"$BIN" cables'), ("cables-json", '"$BIN" cables --format json'),
           ("cables-csv", '"$BIN" cables --format csv')]
    sources = ["--preset g5rv --antenna model", "--preset 160m --antenna model"]
    sources += [f"../../stations/{name}" for name in stations]
    for k, src in enumerate(sources):
        for fmt in ("text", "csv", "json", "toml", "markdown"):
            out.append((f"s{k}-show-{fmt}", f'"$BIN" show {src} --format {fmt} --mhz 7.1'))
        out.append((f"s{k}-show-28", f'"$BIN" show {src} --mhz 28.5 --power 400'))
        for fmt in ("text", "csv", "json", "markdown"):
            out.append((f"s{k}-bands-{fmt}", f'"$BIN" bands {src} --format {fmt}'))
        for fmt in ("csv", "json", "text"):
            out.append((f"s{k}-sweep-{fmt}", f'"$BIN" sweep {src} --from 1.8 --to 54 --points 700 --format {fmt} '
                        "-o out --s1p out.s1p --svg out.svg --smith out-smith.svg --quiet"))
        out.append((f"s{k}-sweep-stdout", f'"$BIN" sweep {src} --from 3.5 --to 4 --step 0.01 --quiet'))
        scan = (f'"$BIN" scan {src} --vary twinline.length_m=2:30:0.5 --vary coax.length_m=1:20:1 '
                "--mhz 3.6,7.1,14.2 --quiet")
        for fmt in ("text", "csv", "json"):
            out.append((f"s{k}-scan-{fmt}", f"{scan} --format {fmt} --top 25"))
            out.append((f"s{k}-scan-all-{fmt}", f"{scan} --format {fmt} --all -o out"))
        out.append((f"s{k}-scan-worst", f"{scan} --objective worst --top 100000 --format csv"))
        out.append((f"s{k}-scan-shards", f"{scan} --shard 1/3 -o a.csv --format csv && "
                    f"{scan} --shard 2/3 -o b.csv --format csv && {scan} --shard 3/3 -o c.csv --format csv && "
                    '"$BIN" merge a.csv b.csv c.csv --top 40 --format json'))
        for fmt in ("text", "csv", "json", "markdown"):
            out.append((f"s{k}-compare-{fmt}",
                        f'"$BIN" compare {src} measured.s1p --format {fmt} --svg c.svg --smith s.svg'))
        for to in ("coax-end", "twinline-input", "antenna"):
            out.append((f"s{k}-deembed-{to}", f'"$BIN" deembed {src} measured.s1p --to {to} --format json --s1p d.s1p'))
        if k < 6:
            out.append((f"s{k}-fit", f'"$BIN" fit {src} measured.s1p --vary twinline.length_m '
                        "--vary coax.length_m --format json"))
    return out


def digest(folder, status):
    """The command's digest over its status and every file it left, and each file's own."""
    whole = hashlib.sha256(f"status {status}\n".encode())
    files = {"status": str(status)}
    for name in sorted(os.listdir(folder)):
        if name == "measured.s1p":
            continue
        with open(os.path.join(folder, name), "rb") as f:
            content = f.read()
        whole.update(f"{name} {len(content)}\n".encode())
        whole.update(content)
        files[name] = hashlib.sha256(content).hexdigest()
    return whole.hexdigest(), files


def run_one(work, binary, side, name, script):
    folder = os.path.join(work, side, name)
    os.makedirs(folder)
    shutil.copy(os.path.join(work, "measured.s1p"), folder)
    env = dict(os.environ, BIN=binary, XDG_CACHE_HOME=os.path.join(work, "cache"), HOME=work)
    with open(os.path.join(folder, "stdout"), "wb") as out, open(os.path.join(folder, "stderr"), "wb") as err:
        status = subprocess.run(["bash", "-c", script], cwd=folder, env=env, stdout=out, stderr=err,
                                timeout=300).returncode
    result = digest(folder, status)
    shutil.rmtree(folder)
    return name, result


def run_all(binaries, count):
    """{side: {name: (digest, files)}} for each of `binaries` ({side: program}) over the
    same stations and the measurement the first program writes; and the commands."""
    with tempfile.TemporaryDirectory(prefix="hfchain-outputs-") as work:
        # Each command runs in work/SIDE/NAME, so the stations are two folders up.
        os.makedirs(os.path.join(work, "stations"))
        stations = write_stations(os.path.join(work, "stations"), count)
        first = next(iter(binaries.values()))
        # The G5RV's coax input as a measurement: for another station a fit has something to find.
        subprocess.run([first, "sweep", "--preset", "g5rv", "--antenna", "model", "--from", "3.4", "--to", "7.4",
                        "--points", "41", "--quiet", "-o", "/dev/null", "--s1p", os.path.join(work, "measured.s1p")],
                       check=True, env=dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache")))
        todo = commands(stations)
        got = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for side, binary in binaries.items():
                got[side] = dict(pool.map(lambda c: run_one(work, binary, side, *c), todo))
    return got, todo


def read_table():
    recorded = {}
    with open(TABLE) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, value = line.split()
                recorded[name] = value
    return recorded


def check(binary):
    got, todo = run_all({"now": binary}, RECORDED_STATIONS)
    recorded = read_table()
    scripts = dict(todo)
    differ = [name for name, _ in todo if recorded.get(name) != got["now"][name][0]]
    gone = sorted(set(recorded) - set(scripts))
    for name in differ:
        print(f"DIFFERS: {name}: {scripts[name]}" if name in recorded else f"NOT RECORDED: {name}: {scripts[name]}")
    for name in gone:
        print(f"RECORDED BUT NOT RUN: {name}")
    print(f"{len(todo)} commands, {len(differ)} differ from the record, {len(gone)} recorded but not run")
    return 1 if differ or gone else 0


def record(binary):
    got, todo = run_all({"now": binary}, RECORDED_STATIONS)
    with open(TABLE, "w") as f:
        f.write("# Digests of every command's outputs, written by tools/command_outputs.py record.\n"
                "# Record again only for a change meant to move outputs, and say in its commit what moved.\n")
        for name, _ in todo:
            f.write(f"{name} {got['now'][name][0]}\n")
    print(f"recorded {len(todo)} commands in {os.path.normpath(TABLE)}")
    return 0


def compare(before, after, count):
    got, todo = run_all({"before": before, "after": after}, count)
    differ = failed = 0
    for name, script in todo:
        (was, was_files), (now, now_files) = got["before"][name], got["after"][name]
        if was != now:
            differ += 1
            print(f"DIFFERS: {name}: {script}")
            for file in sorted(set(was_files) | set(now_files)):
                if was_files.get(file) != now_files.get(file):
                    print(f"    {file}")
        if now_files["status"] != "0":
            failed += 1
    print(f"compared {len(todo)} commands over {count + 2} stations; {differ} differ; {failed} end with a "
          "status other than 0 (refusals compared as they are)")
    return 0


def main(args):
    usage = "usage: command_outputs.py check|record BINARY | compare BEFORE AFTER [STATIONS]"
    if len(args) == 2 and args[0] in ("check", "record"):
        program = os.path.abspath(args[1])
        return check(program) if args[0] == "check" else record(program)
    if args and args[0] == "compare" and len(args) in (3, 4):
        return compare(os.path.abspath(args[1]), os.path.abspath(args[2]), int(args[3]) if len(args) == 4 else 40)
    print(usage, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
