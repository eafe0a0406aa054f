#!/usr/bin/python3
"""The same bytes from the Windows command line as from the Linux one.

One table of runs goes through both programs, the Windows one under Wine:
every item of every list, runs that fail (a division by zero, numbers that
do not read), five sets of marks, compute and compute --json, a batch of a
few hundred rows, sweeps, and the report in each format. Standard output,
the files written and the exit code must be the same bytes; standard error
too, where it names no file (a file's name is a Linux path for one program
and a Windows path for the other). The report's date line is the one thing
left out: the two programs need not run on the same day.

    same_bytes_test.py LINUX_CLI WINDOWS_CLI.exe

Wine runs with the environment as it is (WINEPREFIX, WINEDEBUG); both
programs run with LANG=en_US.UTF-8 unless a run names another locale.
"""

import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

WORKED = ["--thunder-days", "30", "--length", "10", "--width", "10", "--height", "5"]
LISTS = {"occupancy": 6, "construction": 7, "contents": 5, "location": 3, "topography": 4}

# Five sets of marks, as the command line takes them.
MARKS = {
    "point and comma (the default)": [],
    "comma and point": ["--decimal-mark", ",", "--group-mark", "."],
    "no group mark": ["--group-mark", ""],
    "comma and a narrow no-break space": ["--decimal-mark", ",", "--group-mark", "\u202f"],
    "odd but readable": ["--decimal-mark", "?", "--group-mark", "~"],
}

# The report's date, in the HTML's table and the Markdown's.
DATE = re.compile(rb"\d{4}-\d{2}-\d{2}")


def decimal_of(marks):
    return marks[marks.index("--decimal-mark") + 1] if "--decimal-mark" in marks else "."


def batch_rows(decimal="."):
    """A few hundred buildings, some of which fail, the same on every run,
    their numbers written with `decimal`."""
    pick = random.Random(2024)
    lines = ["id,thunder-days,density,length,width,height,occupancy,construction,contents,location,topography"]
    bad = ["2,5", "", "x", "1e5000", "-3", "0x10", " 5", "5 ", "1..2", "\u00e9"]
    for row in range(300):
        thunder = str(pick.choice([0, 1, 5, 12, 30, 45.5, 80, 293.1, 300]))
        density = str(pick.choice([0, 0.5, 2.5, 12.25, 40]))
        sizes = [str(pick.choice([0, 1, 3.5, 10, 25, 120.75, 999])) for _ in range(3)]
        items = [str(pick.randrange(n)) for n in LISTS.values()]
        cells = [c.replace(".", decimal) for c in [thunder, density] + sizes] + items
        if row % 17 == 3:
            cells[pick.randrange(5)] = bad[row % len(bad)]
        quoted = ['"' + c + '"' if "," in c or c != c.strip() else c for c in cells]
        lines.append(",".join([f"b{row}"] + quoted))
    return ("\n".join(lines) + "\n").encode()


def table():
    """(name, arguments, standard input, locale, names a file) of every run."""
    runs = []
    for field, count in LISTS.items():
        for item in range(count):
            for json in ([], ["--json"]):
                runs.append((f"compute {field} {item} {json}", ["compute"] + WORKED + [f"--{field}", str(item)] + json,
                             b"", None, False))
    for name, marks in MARKS.items():
        point = decimal_of(marks)
        runs.append((f"compute, {name}", ["compute"] + WORKED + ["--density", f"12{point}25"] + marks, b"", None, False))
        runs.append((f"compute --json, {name}", ["compute", "--json"] + WORKED + ["--area", f"1234567{point}5"] + marks,
                     b"", None, False))
        runs.append((f"batch, {name}", ["batch", "--extra-columns"] + marks, batch_rows(point), None, False))
        runs.append((f"sweep, {name}", ["sweep", "--thunder-days", "30", "--length", "10", "--width", "10",
                                        "--height", f"5:30:2{point}5", "--location", "2"] + marks, b"", None, False))
    failing = {
        "a division by zero": ["compute", "--thunder-days", "0"],
        "a division by zero as JSON": ["compute", "--json"],
        "a comma under the default marks": ["compute"] + WORKED + ["--density", "2,5"],
        "an empty number": ["compute"] + WORKED + ["--height", ""],
        "no number": ["compute"] + WORKED + ["--width", "wide"],
        "a number too large": ["compute"] + WORKED + ["--length", "1e5000"],
        "a number too small": ["compute", "--json"] + WORKED + ["--length", "1e-5000"],
        "a negative height": ["compute"] + WORKED + ["--height", "-5"],
        "an item out of its list": ["compute"] + WORKED + ["--occupancy", "9"],
        "an item by a text it does not have": ["compute"] + WORKED + ["--topography", "Plains"],
        "an unknown option": ["compute", "--colour", "red"],
        "a mark that is a digit": ["compute"] + WORKED + ["--decimal-mark", "1"],
        "no command": [],
        "a sweep above its limit": ["sweep", "--height", "0:10000000:1"],
    }
    for name, arguments in failing.items():
        runs.append((name, arguments, b"", None, False))
    runs.append(("a batch whose header is wrong", ["batch"], b"heigth\n5\n", None, False))
    runs.append(("the whole sweep of the worked building", ["sweep"] + WORKED, b"", None, False))
    runs.append(("the items by their texts", ["compute"] + WORKED + ["--topography", "Hills", "--location", "0"],
                 b"", None, False))
    for locale, point in (("en_US.UTF-8", "."), ("de_DE.UTF-8", ",")):
        runs.append((f"compute --locale under {locale}",
                     ["compute", "--json", "--locale"] + WORKED + ["--density", f"2{point}5"], b"", locale, False))
    for fmt in ("html", "svg"):
        for name, marks in (("default marks", []), ("comma and point", MARKS["comma and point"])):
            runs.append((f"report --format {fmt}, {name}", ["report", "--format", fmt] + WORKED + marks, b"", None, False))
    runs.append(("report --format svg --picture choices", ["report", "--format", "svg", "--picture", "choices"] + WORKED,
                 b"", None, False))
    runs.append(("report --format md", ["report", "--format", "md"] + WORKED + ["-o", "{folder}/r.md"], b"", None, True))
    runs.append(("compute -o and --save", ["compute"] + WORKED + ["-o", "{folder}/out.txt", "--save", "{folder}/a.lrisk"],
                 b"", None, True))
    runs.append(("batch -o", ["batch", "-", "-o", "{folder}/out.csv", "--extra-columns"], batch_rows(), None, True))
    return runs


def run(program, emulator, name, arguments, stdin, locale, names_files, scratch):
    folder = tempfile.mkdtemp(dir=scratch)
    # The Windows program names the same folder by Wine's drive Z:.
    shown = "Z:" + folder.replace("/", "\\") if emulator else folder
    arguments = [a.replace("{folder}", shown) for a in arguments]
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    environment["LANG"] = locale or "en_US.UTF-8"
    done = subprocess.run(emulator + [program] + arguments, input=stdin, capture_output=True, env=environment,
                          timeout=600)
    if emulator and done.returncode != 0 and not done.stdout and not done.stderr:
        # Seen once in many runs: Wine itself ended with 1 and wrote nothing,
        # before the program could say a word (the program never ends
        # without one). Told, and run once more.
        print(f"note: wine ended with {done.returncode} and no output for {name}; run again", flush=True)
        done = subprocess.run(emulator + [program] + arguments, input=stdin, capture_output=True, env=environment,
                              timeout=600)
    files = {}
    for file in sorted(os.listdir(folder)):
        with open(os.path.join(folder, file), "rb") as f:
            files[file] = f.read()
    shutil.rmtree(folder)
    return {"code": done.returncode, "stdout": done.stdout, "stderr": None if names_files else done.stderr,
            "files": files}


def without_date(name, text):
    if not name.startswith("report"):
        return text
    return b"\n".join(DATE.sub(b"DATE", line) if b"Date" in line else line for line in text.split(b"\n"))


def first_difference(a, b):
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return f"at byte {at}: Linux {a[max(0, at - 40):at + 40]!r}, Windows {b[max(0, at - 40):at + 40]!r}"


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    linux, windows = sys.argv[1], sys.argv[2]
    wine = shutil.which("wine")
    if wine is None:
        print("same bytes: wine is not installed", file=sys.stderr)
        return 2
    runs = table()
    # Wine keeps the regional settings in the prefix's registry, one for
    # all its programs, and a program started under another locale than
    # the last one rewrites them as it starts: a run under a locale of its
    # own, among others running at once, read another run's marks. Those
    # runs go one at a time, after the others and with no other beside them.
    together = [r for r in runs if r[3] is None]
    alone = [r for r in runs if r[3] is not None]
    differing = 0
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        futures = [(r, pool.submit(run, linux, [], *r, scratch), pool.submit(run, windows, [wine], *r, scratch))
                   for r in together]
        done = [(r, on_linux.result(), on_windows.result()) for r, on_linux, on_windows in futures]
        done += [(r, run(linux, [], *r, scratch), run(windows, [wine], *r, scratch)) for r in alone]
        for (name, arguments, _, _, _), a, b in done:
            problems = []
            if a["code"] != b["code"]:
                problems.append(f"exit code: Linux {a['code']}, Windows {b['code']}")
            for stream in ("stdout", "stderr"):
                if a[stream] is not None and without_date(name, a[stream]) != without_date(name, b[stream]):
                    problems.append(f"{stream} differs " + first_difference(a[stream], b[stream]))
            if sorted(a["files"]) != sorted(b["files"]):
                problems.append(f"files: Linux {sorted(a['files'])}, Windows {sorted(b['files'])}")
            for file in sorted(set(a["files"]) & set(b["files"])):
                if without_date(name, a["files"][file]) != without_date(name, b["files"][file]):
                    problems.append(f"{file} differs " + first_difference(a["files"][file], b["files"][file]))
            if a["code"] not in (0, 1, 2):
                problems.append(f"the Linux program ended with {a['code']}")
            if problems:
                differing += 1
                print(f"DIFFERS: {name}: {arguments}")
                for problem in problems:
                    print(f"    {problem}")
    print(f"same bytes: {len(runs)} runs, {len(runs) - differing} the same, {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
