#!/usr/bin/env python3
"""The station report as a ham opens it: in a real browser (headless Chromium, driven over
its DevTools pipe) at a desktop's 1280x900 and a phone's 390x844, light and dark, and
printed to PDF on A4 and Letter; its HTML checked by a strict HTML5 parser; and every
figure in its tables read back against `bands --format json` for the same station.

What each page must show:
  - no console message of level error, no exception, no request outside the file;
  - every picture drawn (a box of non-zero size) with a text alternative;
  - nothing wider than the viewport at 390 px but the tables, which scroll in their box;
  - headings in order, every table with header cells, text contrast of 4.5:1 or more in
    both schemes;
  - every band row in the printed PDF, its last column included.

Usage: browser_test.py HFCHAIN_BINARY
Set HFCHAIN_REPORT_SHOTS=DIR to keep the screenshots and PDFs there for a person to look at.
"""

import fcntl
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

import html5lib

BINARY = sys.argv[1]
SHOTS = os.environ.get("HFCHAIN_REPORT_SHOTS", "")
# Generous: the machine running the tests may be busy. Every wait polls for its event.
TIMEOUT_S = 90

DOUBLET_T = """name = "Back garden doublet, own T tuner"
[coax]
type = "RG-213"
length_m = 10.62
[balun]
ratio = 1.0
[twinline]
type = "Wireman-553"
length_m = 10.389
[dipole]
length_m = 31.401
height_m = 10.0
wire_mm = 1.63
[ground]
resistivity_ohm_m = 120.0
[operating]
frequency_mhz = 3.5
[tuner]
network = "t"
coil_q = 150
capacitor_pf_min = 10
capacitor_pf_max = 500
voltage_max_v = 1000
[antenna]
model = "model"
"""

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kw):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=600, **kw)


# ---- The page's HTML and its tables --------------------------------------------------

class Table:
    def __init__(self, caption):
        self.caption = caption
        self.headers = []
        self.rows = []  # each a list of (text, data-field or None)


# What each column of the band tables must hold, by its heading: written here from the
# README's names, apart from the program's own table, so a column under the wrong
# heading is caught too.
HEADER_FIELDS = {
    "Shack SWR": "shack.shack_swr", "Coax SWR": "results.coax_swr", "Twin SWR": "results.twinline_swr",
    "Tuner dB": "results.tuner_loss_db", "Coax dB": "results.coax_loss_db", "Twin dB": "results.twinline_loss_db",
    "Dipole dB": "results.dipole_loss_db", "Loss dB": "results.overall_loss_db", "Eff %": "results.overall_eff_pct",
    "S-units": "results.overall_s_units", "Radiated W": "power.radiated_w",
    "Series": ("results.tuner_series_uh", "results.tuner_series_pf"),
    "Shunt": ("results.tuner_shunt_uh", "results.tuner_shunt_pf"),
    "Series V": "tuner.tuner_series_v", "Series A": "tuner.tuner_series_a",
    "Shunt V": "tuner.tuner_shunt_v", "Shunt A": "tuner.tuner_shunt_a",
    "System gain dBi": "gain.system_gain_dbi", "Take-off deg": "gain.nec_takeoff_deg",
    "Max W": "tuner.tuner_power_limit_w",
}
for k in (1, 2, 3):
    HEADER_FIELDS[f"Part {k}"] = (f"tuner.tuner_parts.{k - 1}.uh", f"tuner.tuner_parts.{k - 1}.pf")
    HEADER_FIELDS[f"Part {k} V"] = f"tuner.tuner_parts.{k - 1}.v_rms"
    HEADER_FIELDS[f"Part {k} A"] = f"tuner.tuner_parts.{k - 1}.a_rms"

# A station listed part by part: the installation's figures at the top of each point of
# bands' JSON, and each part's loss under the part's own name.
LISTED_FIELDS = {
    "Shack SWR": "shack_swr", "Loss dB": "overall_loss_db", "Eff %": "overall_eff_pct",
    "S-units": "overall_s_units", "Dipole dB": "dipole_loss_db",
}


def text_of(element):
    return "".join(element.itertext()).strip()


def read_tables(document):
    """The page's tables in order, each row's cells with their data-field."""
    ns = "{http://www.w3.org/1999/xhtml}"
    tables = []
    for table in document.iter(ns + "table"):
        caption = table.find(ns + "caption")
        t = Table(text_of(caption) if caption is not None else "")
        head = table.find(ns + "thead")
        if head is not None:
            t.headers = [text_of(th) for th in head.iter(ns + "th")]
        body = table.find(ns + "tbody")
        for tr in body.iter(ns + "tr"):
            t.rows.append([(text_of(c), c.get("data-field")) for c in tr if c.tag in (ns + "td", ns + "th")])
        tables.append(t)
    return tables


def json_value(row, path):
    value = row
    for step in path.split("."):
        value = value[int(step)] if isinstance(value, list) else value[step]
    return value


def check_figures(name, tables, bands):
    """Every cell that names its figure holds bands' JSON value as its decimals round it."""
    listed = "rows" not in bands
    rows = bands["bands"] if listed else bands["rows"]
    fields = LISTED_FIELDS if listed else HEADER_FIELDS
    checked = 0
    for table in tables:
        named = [r for r in table.rows if any(field for _, field in r)]
        if not named:
            continue
        check(len(named) == len(rows), f"{name}: {table.caption}: {len(named)} rows, bands has {len(rows)}")
        for cells in named:
            for heading, (_, field) in zip(table.headers, cells):
                want = fields.get(heading)
                if listed and field and field.startswith("parts."):  # "<name> dB" holds that part's loss
                    k = int(field.split(".")[1])
                    check(heading == rows[0]["parts"][k]["name"] + " dB" and field.endswith(".loss_db"),
                          f"{name}: {table.caption}: column {heading!r} holds {field}")
                if want and field:
                    check(field in (want if isinstance(want, tuple) else (want,)),
                          f"{name}: {table.caption}: column {heading!r} holds {field}")
        check(sum(1 for h in table.headers if h in fields) >= (5 if listed else 6),
              f"{name}: {table.caption}: headings {table.headers}")
        for i, (cells, expected) in enumerate(zip(named, rows)):
            band = expected["band"] or "-"
            check(cells[0][0] == band and abs(float(cells[1][0]) - expected["mhz"]) < 5e-5,
                  f"{name}: {table.caption} row {i}: {cells[0][0]} {cells[1][0]}, bands has {band} {expected['mhz']}")
            for text, field in cells:
                if not field:
                    continue
                value = json_value(expected, field)
                number = text.split(" ")[0]
                if value is None:
                    check(number in ("***", "no", "-"), f"{name}: {field} at {expected['mhz']}: {text!r} for null")
                    continue
                decimals = len(number.split(".")[1]) if "." in number else 0
                ok = abs(float(number) - value) <= 0.5 * 10 ** -decimals * (1 + 1e-9) + 1e-12
                check(ok, f"{name}: {field} at {expected['mhz']} MHz: page {text!r}, bands {value!r}")
                checked += 1
    return checked


# ---- Chromium over its DevTools pipe -------------------------------------------------

class Browser:
    """One headless Chromium with a fresh profile, spoken to over --remote-debugging-pipe."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="hfchain-chromium-")
        # The child's ends are moved above 10 first, so that placing them at 3 and 4 in
        # the child cannot overwrite one with the other.
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        for low in (to_browser_r, from_browser_w):
            high = fcntl.fcntl(low, fcntl.F_DUPFD_CLOEXEC, 10)
            os.close(low)
            if low == to_browser_r:
                to_browser_r = high
            else:
                from_browser_w = high
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--remote-debugging-pipe", f"--user-data-dir={self.profile}", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")  # Chromium's sandbox refuses to run as root

        def child_fds():  # the pipe's ends where Chromium looks for them: 3 in, 4 out
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen([shutil.which("chromium"), *flags], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.to_browser, self.from_browser):
            os.close(fd)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise RuntimeError("Chromium closed its pipe")
                self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            reply = self._message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method):
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            for k, e in enumerate(self.events):
                if e.get("method") == method:
                    return self.events.pop(k)
            self.events.append(self._message(deadline))

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable")

    def load(self, url, width, height, scheme):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
        self.send("Emulation.setEmulatedMedia",
                  {"media": "screen", "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        self.events.clear()
        self.send("Page.navigate", {"url": url})
        self.wait_for("Page.loadEventFired")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"the page's check failed: {result['exceptionDetails']}")
        return result["result"]["value"]


# What the page is checked for from inside, in its own layout: the pictures, the widths,
# the headings and tables, and the contrast of every piece of text against what it stands on.
PAGE_CHECKS = r"""
(() => {
  const out = {images: [], wide: [], boxes: [], headings: [], tables: [], contrast: []};
  const vw = document.documentElement.clientWidth;
  for (const el of document.querySelectorAll('svg, img')) {
    const r = el.getBoundingClientRect();
    out.images.push({w: r.width, h: r.height, alt: el.getAttribute('aria-label') || el.getAttribute('alt') || ''});
  }
  for (const el of document.body.querySelectorAll('*')) {
    if (el.closest('.scroll') && !el.classList.contains('scroll')) continue;
    if (el.closest('svg') && el.tagName.toLowerCase() !== 'svg') continue;  // the picture clips its own
    const r = el.getBoundingClientRect();
    if (r.width > 0 && (r.right > vw + 0.5 || r.left < -0.5))
      out.wide.push(el.tagName + '.' + el.className + ' ' + Math.round(r.left) + '..' + Math.round(r.right));
  }
  for (const box of document.querySelectorAll('.scroll'))
    out.boxes.push({client: box.clientWidth, scroll: box.scrollWidth});
  out.pageWidth = document.documentElement.scrollWidth;
  out.viewport = vw;
  for (const h of document.querySelectorAll('h1, h2, h3, h4, h5, h6')) out.headings.push(Number(h.tagName[1]));
  for (const t of document.querySelectorAll('table'))
    out.tables.push({heads: t.querySelectorAll('thead th[scope=col]').length,
                     columns: t.querySelector('tbody tr') ? t.querySelector('tbody tr').children.length : 0});
  const rgb = (c) => (c.match(/[\d.]+/g) || []).map(Number);
  const lum = ([r, g, b]) => {
    const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const background = (el) => {
    for (; el; el = el.parentElement) {
      const c = rgb(getComputedStyle(el).backgroundColor);
      if (c.length === 3 || (c.length === 4 && c[3] > 0)) return c.slice(0, 3);
    }
    return [255, 255, 255];
  };
  for (const el of document.body.querySelectorAll('*')) {
    if (el.closest('svg')) continue;
    const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!own) continue;
    const a = lum(rgb(getComputedStyle(el).color)), b = lum(background(el));
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < 4.5) out.contrast.push(el.tagName + ' ' + ratio.toFixed(2) + ' ' + el.textContent.slice(0, 30));
  }
  return out;
})()
"""


def check_in_browser(browser, name, page, expected_rows):
    url = "file://" + page
    for width, height in ((1280, 900), (390, 844)):
        for scheme in ("light", "dark"):
            where = f"{name} at {width}x{height}, {scheme}"
            browser.load(url, width, height, scheme)
            found = browser.evaluate(PAGE_CHECKS)
            for e in browser.events:
                method, params = e.get("method"), e.get("params", {})
                if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                    check(False, f"{where}: console error {params}")
                if method == "Runtime.exceptionThrown":
                    check(False, f"{where}: exception {params}")
                if method == "Log.entryAdded" and params["entry"].get("level") == "error":
                    check(False, f"{where}: {params['entry'].get('text')} {params['entry'].get('url', '')}")
                if method == "Network.requestWillBeSent":
                    check(params["request"]["url"] == url, f"{where}: a request outside the file: "
                          f"{params['request']['url']}")
            check(len(found["images"]) >= 2, f"{where}: {len(found['images'])} pictures")
            for k, image in enumerate(found["images"]):
                check(image["w"] > 0 and image["h"] > 0, f"{where}: picture {k} is {image['w']}x{image['h']}")
                check(image["alt"].strip() != "", f"{where}: picture {k} has no text alternative")
            check(not found["wide"], f"{where}: wider than the viewport: {found['wide'][:5]}")
            check(found["pageWidth"] <= found["viewport"], f"{where}: the page scrolls sideways "
                  f"({found['pageWidth']} px in {found['viewport']})")
            if width == 390:  # the band tables are wider than a phone: they scroll in their box
                check(any(b["scroll"] > b["client"] for b in found["boxes"]), f"{where}: no table box scrolls")
            levels = found["headings"]
            check(levels and levels[0] == 1 and levels.count(1) == 1, f"{where}: headings {levels}")
            check(all(b - a <= 1 for a, b in zip(levels, levels[1:])), f"{where}: a heading level skipped: {levels}")
            for t in found["tables"]:
                check(t["heads"] == t["columns"] > 0, f"{where}: a table's header cells: {t}")
            check(not found["contrast"], f"{where}: contrast below 4.5:1: {found['contrast'][:5]}")
            shot = browser.send("Page.captureScreenshot", {"format": "png"})["data"]
            check(len(shot) > 1000, f"{where}: no screenshot")
            if SHOTS:
                keep_page(browser, f"{name}-{width}-{scheme}", width)
    for paper, (w, h) in (("a4", (8.27, 11.69)), ("letter", (8.5, 11))):
        check_printed(browser, name, paper, w, h, expected_rows)


def keep_page(browser, stem, width):
    """The whole page in slices a person can read, for HFCHAIN_REPORT_SHOTS."""
    import base64
    height = browser.evaluate("document.documentElement.scrollHeight")
    step = 1200 if width > 600 else 1600
    for k, top in enumerate(range(0, height, step)):
        clip = {"x": 0, "y": top, "width": width, "height": min(step, height - top), "scale": 1}
        data = browser.send("Page.captureScreenshot", {"format": "png", "clip": clip,
                                                       "captureBeyondViewport": True})["data"]
        with open(os.path.join(SHOTS, f"{stem}-{k:02d}.png"), "wb") as f:
            f.write(base64.b64decode(data))


def check_printed(browser, name, paper, width_in, height_in, expected_rows):
    """Every band row of every band table in the PDF, each on one line with its last cell."""
    import base64
    browser.send("Emulation.setEmulatedMedia", {"media": ""})  # the page's own print styles
    pdf = base64.b64decode(browser.send("Page.printToPDF", {"paperWidth": width_in, "paperHeight": height_in,
                                                            "printBackground": True})["data"])
    with tempfile.TemporaryDirectory(prefix="hfchain-pdf-") as tmp:
        path = os.path.join(tmp, "page.pdf")
        with open(path, "wb") as f:
            f.write(pdf)
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                              timeout=TIMEOUT_S, check=True).stdout
        if SHOTS:
            shutil.copy(path, os.path.join(SHOTS, f"{name}-{paper}.pdf"))
    lines = [" ".join(line.split()) for line in text.splitlines()]
    for caption, rows in expected_rows:
        for cells in rows:
            first, last = " ".join(cells[:2]), cells[-1]
            check(any(line.startswith(first + " ") and line.endswith(" " + last) for line in lines),
                  f"{name} printed on {paper}: {caption}: no line '{first} ... {last}'")


# ---- The pages -----------------------------------------------------------------------

def make_page(tmp, name, args, bands_args):
    page = os.path.join(tmp, name + ".html")
    r = run(["report", *args, "-o", page])
    if not check(r.returncode == 0, f"{name}: report failed: {r.stderr}"):
        return None
    with open(page, "rb") as f:
        raw = f.read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=True)
    try:
        document = parser.parse(raw)
    except html5lib.html5parser.ParseError as e:
        check(False, f"{name}: not valid HTML5: {e} {parser.errors[:3]}")
        document = html5lib.parse(raw)
    check(b"<script" not in raw and b"http://" not in raw.replace(b"http://www.w3.org/2000/svg", b""),
          f"{name}: the page has a script or an outside address")
    bands = run(["bands", *bands_args, "--format", "json"])
    check(bands.returncode == 0, f"{name}: bands failed: {bands.stderr}")
    tables = read_tables(document)
    doc = json.loads(bands.stdout)
    band_rows = doc.get("rows", doc.get("bands"))
    checked = check_figures(name, tables, doc)
    check(checked > 100, f"{name}: only {checked} figures read back")
    # The tables whose rows are the band points, for the printed check.
    expected = [(t.caption, [[c[0] for c in r] for r in t.rows]) for t in tables
                if len(t.rows) == len(band_rows)]
    return page, expected


def main():
    with tempfile.TemporaryDirectory(prefix="hfchain-report-test-") as tmp:
        doublet = os.path.join(tmp, "doublet.toml")
        with open(doublet, "w") as f:
            f.write(DOUBLET_T)
        # An analyser's file: the same wire with a longer coax than the model thinks.
        measured = os.path.join(tmp, "measured.s1p")
        r = run(["sweep", "--preset", "g5rv", "--set", "coax.length_m=11.5", "--antenna", "model",
                 "--from", "13.9", "--to", "14.4", "--points", "26", "--s1p", measured, "-o", os.devnull])
        check(r.returncode == 0, f"the measurement: {r.stderr}")
        pages = [
            ("g5rv-measured", ["--preset", "g5rv", measured, "--antenna", "model"],
             ["--preset", "g5rv", "--antenna", "model"]),
            ("doublet-tee", [doublet, "--bands", "80,40,20", "--power", "400"],
             [doublet, "--bands", "80,40,20", "--power", "400"]),
            # NEC-2's antenna: the chain on its dipole and its far field, gain and pattern.
            ("g5rv-nec", ["--preset", "g5rv", "--antenna", "nec", "--bands", "40,20"],
             ["--preset", "g5rv", "--antenna", "nec", "--bands", "40,20"]),
            # A station listed part by part: each part's loss under its name.
            ("g5rv-4to1-listed", ["--preset", "g5rv-4to1", "--antenna", "model"],
             ["--preset", "g5rv-4to1", "--antenna", "model"]),
        ]
        made = []
        for name, args, bands_args in pages:
            result = make_page(tmp, name, args, bands_args)
            if result:
                made.append((name, *result))
        browser = Browser()
        try:
            browser.open_page()
            for name, page, expected in made:
                check_in_browser(browser, name, page, expected)
        finally:
            browser.close()
    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
