#!/usr/bin/env python3
"""The report as its readers meet it: the HTML file parsed by xmllint and an
XML parser, the Markdown with its pictures, the SVG pictures measured, and
the PDF's text as pdftotext reads it. Every figure is held against what
`lightning-risk-cli compute --json` prints for the same inputs.

Usage: report_files_test.py CLI [WINDOW_PROGRAM]"""

import html
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse
import xml.etree.ElementTree as ET

CLI = sys.argv[1]
WINDOW = sys.argv[2] if len(sys.argv) > 2 else None
SVG = "{http://www.w3.org/2000/svg}"
XHTML = "{http://www.w3.org/1999/xhtml}"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(*args, expect=0):
    result = subprocess.run(list(args), capture_output=True)
    check(result.returncode == expect,
          f"{args[:3]}... exit {result.returncode}, not {expect}: {result.stderr.decode(errors='replace')}")
    return result


WORKED = ["--thunder-days", "30", "--length", "10", "--width", "10", "--height", "5"]

# Typed texts a report must show as typed: markup, entities, quotes, an XML
# section's end, Markdown's marks.
HOSTILE = {
    "building": "<script>alert('x')</script> & Co",
    "address": "&amp; &lt;b&gt; \"quoted\" ]]> <!-- --> www.example.invalid j.doe@example.invalid",
    "client": "# Not a heading | not a cell *not bold*",
    "assessor": "1. not a list `code` [link](http://example.invalid)",
    "notes": "Line one <b>bold?</b>\n  indented line\n- not an item\n\ttabbed",
}


def compute_json(*options):
    return json.loads(run(CLI, "compute", "--json", *options).stdout)


def exact_risk(computed):
    """R as the run holds it: the breakdown writes it in the fewest digits
    that read back as the same double."""
    for step in computed["breakdown"]:
        if step["figure"] == "R":
            return float(step["result"])
    return None


def text_of(element):
    return "".join(element.itertext())


def write_assessment(folder, details, extra=()):
    path = os.path.join(folder, "hostile.lrisk")
    run(CLI, "compute", *WORKED, *extra, "--save", path)
    with open(path, encoding="utf-8") as f:
        assessment = json.load(f)
    assessment["details"].update(details)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(assessment, f, ensure_ascii=False)
    return path


def check_html(folder, assessment):
    html = os.path.join(folder, "report.html")
    run(CLI, "report", "--from", assessment, "-o", html)
    lint = subprocess.run(["xmllint", "--noout", html], capture_output=True)
    check(lint.returncode == 0, f"xmllint finds the HTML not well-formed: {lint.stderr.decode()}")
    root = ET.parse(html).getroot()
    body = root.find(XHTML + "body")
    check(root.find(".//" + XHTML + "script") is None, "the HTML holds a script element")
    check(not any(element.get("src") or element.get("href") for element in root.iter()),
          "the HTML refers to something outside itself")
    everything = text_of(body)
    for name, typed in HOSTILE.items():
        if name == "notes":
            paragraphs = [text_of(p) for p in body.iter(XHTML + "p")]
            check(typed in paragraphs, f"the notes are not shown as typed: {paragraphs[:3]}")
        else:
            cells = [text_of(td) for td in body.iter(XHTML + "td")]
            check(typed in cells, f"{name} {typed!r} is not a cell as typed")
    figures = [text_of(td) for td in body.iter(XHTML + "td") if td.get("class") == "figure"]
    computed = compute_json(*WORKED)
    for name, shown in computed["window"].items():
        if isinstance(shown, str) and name not in ("Risk colour", "status colour", "verdict", "panel 0", "panel 1"):
            check(shown in figures, f"{name} {shown!r} is not a figure of the HTML report")
    check(computed["window"]["panel 0"] in everything, "the verdict is missing")
    for step in computed["breakdown"]:
        check(step["values"] in everything and step["result"] in everything,
              f"breakdown step {step['figure']} is missing")
    svgs = list(body.iter(SVG + "svg"))
    check(len(svgs) == 2, f"{len(svgs)} pictures inline, not 2")
    risk_cell = [td for td in body.iter(XHTML + "td") if text_of(td) == computed["window"]["Risk"]]
    check(risk_cell and "#008000" in (risk_cell[0].get("style") or ""), "the Risk is not green as in the window")


def check_markdown(folder, assessment):
    markdown = os.path.join(folder, "my report.md")
    run(CLI, "report", "--from", assessment, "--format", "md", "-o", markdown)
    with open(markdown, encoding="utf-8") as f:
        text = f.read()
    for picture in ("activity", "choices"):
        name = f"my report-{picture}.svg"
        check(f"](my%20report-{picture}.svg)" in text, f"the Markdown does not show {name}")
        path = os.path.join(folder, name)
        check(os.path.exists(path), f"{name} is not beside the Markdown")
        ET.parse(path)
    check("\\<script\\>" in text, "<script> is not escaped in the Markdown")
    # Addresses typed in the details stay text in viewers that link bare ones.
    check(re.search(r"[^\\]://|www\.|\w@", text) is None, "a typed address would be linked in the Markdown")
    check("\n# Not" not in text and "| \\# Not a heading \\| not a cell \\*not bold\\* |" in text,
          "the client's Markdown marks are not escaped")
    # A name of any bytes, a line break and an escape among them: each picture's
    # link is one line that names the very file beside the Markdown.
    hostile = os.path.join(os.fsencode(folder), b"r\nx\x1b[31m (1)\xff#?.md")
    run(CLI, "report", "--from", assessment, "--format", "md", "-o", hostile)
    with open(hostile, "rb") as f:
        lines = f.read().split(b"\n")
    links = [re.fullmatch(rb"!\[[^\]]*\]\(([^()<>\s]+)\)", line) for line in lines if line.startswith(b"![")]
    check(len(links) == 2 and all(links), f"the pictures' links are broken: {[l for l in lines if b'](' in l]}")
    for link in filter(None, links):
        target = urllib.parse.unquote_to_bytes(link.group(1))
        check(os.path.exists(os.path.join(os.fsencode(folder), target)), f"{link.group(1)} names no file")
    result = run(CLI, "report", *WORKED, "--format", "md", expect=2)
    check(b"needs -o FILE" in result.stderr, "md to standard output is not refused by name")


def ticks(svg, axis):
    """The decade ticks of a picture: decade -> coordinate along the axis."""
    found = {}
    for line in svg.iter(SVG + "line"):
        if line.get("class") == "risk-tick":
            found[int(line.get("data-decade"))] = float(line.get(axis + "1"))
    return found


def position(risk, found):
    """Where a risk belongs on the axis the ticks span, log-linearly."""
    decades = sorted(found)
    low, high = decades[0], decades[-1]
    fraction = (math.log10(risk) - low) / (high - low)
    return found[low] + fraction * (found[high] - found[low])


def check_pictures(folder):
    for options, thunder_days in ((WORKED, 30.0),
                                  (["--density", "2.5", "--length", "20", "--width", "15", "--height", "10",
                                    "--occupancy", "5", "--topography", "3"], None)):
        svg = ET.fromstring(run(CLI, "report", *options, "--format", "svg").stdout)
        computed = compute_json(*options)
        risk = exact_risk(computed)
        points = [c for c in svg.iter(SVG + "circle") if c.get("class") == "building"]
        check(len(points) == 1, "the building's point is not marked once")
        point = points[0]
        check(float(point.get("data-risk")) == risk, f"the point's risk {point.get('data-risk')} is not R {risk}")
        found = ticks(svg, "y")
        check(abs(float(point.get("cy")) - position(risk, found)) < 0.002,
              f"the point sits at y {point.get('cy')}, R {risk} at {position(risk, found)}")
        if thunder_days is None:  # from a typed density: the thunder days the run wrote
            thunder_days = next(float(s["result"]) for s in computed["breakdown"] if s["figure"] == "Td")
        check(float(point.get("data-thunder-days")) == thunder_days,
              f"the point's thunder days {point.get('data-thunder-days')} are not {thunder_days}")

        svg = ET.fromstring(run(CLI, "report", *options, "--format", "svg", "--picture", "choices").stdout)
        found = ticks(svg, "x")
        bars = [r for r in svg.iter(SVG + "rect") if r.get("class") == "bar"]
        check(len(bars) == 6 + 7 + 5 + 3 + 4, f"{len(bars)} bars, not one per item of the five lists")
        for bar in bars:
            changed = [o for o in options]
            changed += ["--" + bar.get("data-list"), bar.get("data-item")]
            item_risk = exact_risk(compute_json(*changed))
            check(float(bar.get("data-risk")) == item_risk,
                  f"{bar.get('data-list')} {bar.get('data-item')}: bar risk {bar.get('data-risk')}, run {item_risk}")
            end = float(bar.get("x")) + float(bar.get("width"))
            check(abs(end - position(item_risk, found)) < 0.002,
                  f"{bar.get('data-list')} {bar.get('data-item')}: bar ends at {end}, "
                  f"R at {position(item_risk, found)}")


def check_failing_run(folder):
    html = os.path.join(folder, "failed.html")
    result = run(CLI, "report", "--thunder-days", "x", "-o", html, expect=1)
    check(b"'x' is not a valid floating point value" in result.stderr, "the run's error is not said")
    root = ET.parse(html).getroot()
    check("'x' is not a valid floating point value" in text_of(root), "the report does not show the error")
    check(not any(c.get("class") == "building" for c in root.iter(SVG + "circle")),
          "a failed run still marks a point")


def check_pdf(folder, assessment):
    pdf = os.path.join(folder, "report.pdf")
    # The window reads numbers under the desktop's marks: these are the command
    # line's defaults, "." and ",".
    env = dict(os.environ, LC_ALL="en_US.UTF-8")
    result = subprocess.run([WINDOW, "--report", pdf, assessment], capture_output=True, env=env)
    check(result.returncode == 0, f"--report exits {result.returncode}: {result.stderr.decode(errors='replace')}")
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, check=True).stdout.decode()
    flat = " ".join(text.split())
    computed = compute_json(*WORKED)
    for name, shown in computed["window"].items():
        if isinstance(shown, str) and name not in ("Risk colour", "status colour", "verdict"):
            check(" ".join(shown.split()) in flat, f"{name} {shown!r} is not in the PDF's text")
    for step in computed["breakdown"]:
        check(" ".join(step["values"].split()) in flat, f"breakdown step {step['figure']} is not in the PDF")
    # The pictures are in it, their labels text.
    check(f"this building: R = {computed['window']['Risk']}" in flat, "the first picture's point is not labelled")
    check("Schools, Hospitals and structures with multiple activities" in flat, "the second picture is missing")
    for name, typed in HOSTILE.items():
        for line in typed.split("\n"):
            check(" ".join(line.split()) in flat, f"{name} line {line!r} is not in the PDF as typed")

    # A file that is no assessment: exit 2, and the PDF already there stays.
    with open(pdf, "rb") as f:
        before = f.read()
    bad = os.path.join(folder, "bad.lrisk")
    with open(bad, "w") as f:
        f.write("{")
    result = subprocess.run([WINDOW, "--report", pdf, bad], capture_output=True, env=env)
    check(result.returncode == 2 and b"bad.lrisk" in result.stderr, f"a bad file: exit {result.returncode}")
    with open(pdf, "rb") as f:
        check(f.read() == before, "a failed --report changed the PDF already there")


def check_pdf_long_name(folder):
    """A building's name of 64 KiB in one word wraps within the page: every
    letter of it is in the PDF's text, no word reaches past the right margin,
    and every figure is still there."""
    name = "B" * 65536
    assessment = write_assessment(folder, {"building": name, "notes": "N" * 4000})
    pdf = os.path.join(folder, "long.pdf")
    env = dict(os.environ, LC_ALL="en_US.UTF-8")
    result = subprocess.run([WINDOW, "--report", pdf, assessment], capture_output=True, env=env)
    check(result.returncode == 0, f"--report of a long name exits {result.returncode}")
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, check=True).stdout.decode()
    # The title and the details' cell each hold the name; the footer elides it.
    check(text.count("B") >= 2 * len(name), f"{text.count('B')} letters of the name in the PDF, not all")
    flat = " ".join(text.split())
    computed = compute_json(*WORKED)
    for label, shown in computed["window"].items():
        if isinstance(shown, str) and label not in ("Risk colour", "status colour", "verdict"):
            check(" ".join(shown.split()) in flat, f"{label} {shown!r} is not in the long name's PDF")
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=True).stdout.decode()
    width = float(re.search(r'<page width="([0-9.]+)"', boxes).group(1))
    right = max(float(x) for x in re.findall(r'xMax="([0-9.]+)"', boxes))
    check(right <= width - 30, f"a word reaches {right} on a page {width} wide")


HEADINGS = ["Notes", "Verdict", "Inputs", "Figures", "Breakdown", "Risk against lightning activity",
            "What each choice weighs", "Method"]


def lonely_headings(pdf):
    """The headings that end their page: no line of the page's text below
    them but its footer."""
    layout = subprocess.run(["pdftotext", "-bbox-layout", pdf, "-"], capture_output=True, check=True).stdout.decode()
    found = []
    for number, page in enumerate(re.findall(r"<page .*?</page>", layout, re.S), 1):
        lines = []
        for line in re.findall(r"<line (.*?)</line>", page, re.S):
            box = re.search(r'yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)"', line)
            words = " ".join(html.unescape(word) for word in re.findall(r">([^<]*)</word>", line))
            lines.append((float(box.group(1)), float(box.group(2)), words))
        footer = [top for top, _, words in lines if re.search(r"page \d+ of \d+", words)]
        check(len(footer) == 1, f"{pdf} page {number}: no footer")
        body = [line for line in lines if footer and line[1] < footer[0] - 2]
        found += [(number, words) for _, bottom, words in body
                  if words in HEADINGS and not any(top > bottom for top, _, _ in body)]
    return found


def check_pdf_headings(folder):
    """A heading begins the page its text begins on. Notes of these lengths
    move the report's headings to the foot of a page in turn: the pictures',
    a table's."""
    env = dict(os.environ, LC_ALL="en_US.UTF-8")
    for lines in (0, 12, 21, 48):
        notes = "\n".join(f"note {i}" for i in range(1, lines + 1))
        assessment = write_assessment(folder, {"building": "Headings", "notes": notes})
        pdf = os.path.join(folder, "headings.pdf")
        result = subprocess.run([WINDOW, "--report", pdf, assessment], capture_output=True, env=env)
        check(result.returncode == 0, f"--report with {lines} lines of notes exits {result.returncode}")
        lonely = lonely_headings(pdf)
        check(not lonely, f"with {lines} lines of notes, headings end their page: {lonely}")


def main():
    with tempfile.TemporaryDirectory() as folder:
        assessment = write_assessment(folder, HOSTILE)
        check_html(folder, assessment)
        check_markdown(folder, assessment)
        check_pictures(folder)
        check_failing_run(folder)
        if WINDOW:
            check_pdf(folder, assessment)
            check_pdf_long_name(folder)
            check_pdf_headings(folder)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
