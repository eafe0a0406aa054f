#!/usr/bin/env python3
"""The Debian package as a user gets it: lintian's verdict, the files it
would install validated by the ecosystem's own tools, and its programs run
from where dpkg-deb puts them: the command line prints the worked example,
the window starts on the X server and exits 0 when its window is closed.
Run under an X server (xvfb-run).

Usage: package_test.py PACKAGE.deb COMPLETION_TEST"""

import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

# Bounds on waits that end, on a healthy machine, within a second or two:
# generous, so that a machine busy with other work does not fail them.
BOUND_SECONDS = 120

DEB, COMPLETION_TEST = sys.argv[1], sys.argv[2]
passed = []
failed = []


def check(name, condition, detail=""):
    (passed if condition else failed).append(name)
    print(("ok   " if condition else "FAIL ") + name + ("" if condition or not detail else ": " + detail))


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, **kwargs)


def close_window(window):
    """Asks the window to close as a window manager does: WM_DELETE_WINDOW."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main():
    started = time.monotonic()
    lintian = run("lintian", "--display-info", "--tag-display-limit", "0", "--fail-on", "error,warning", DEB)
    tags = [line for line in lintian.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    check("lintian: no error and no warning", lintian.returncode == 0, "\n".join(tags))
    for tag in tags:
        print("     lintian says: " + tag)

    with tempfile.TemporaryDirectory() as root:
        check("dpkg-deb -x", run("dpkg-deb", "-x", DEB, root).returncode == 0)
        usr = os.path.join(root, "usr")
        share = os.path.join(usr, "share")

        desktop = os.path.join(share, "applications", "lightning-risk.desktop")
        result = run("desktop-file-validate", desktop)
        check("desktop-file-validate", result.returncode == 0 and not result.stdout.strip(), result.stdout)

        metainfo_dir = os.path.join(share, "metainfo")
        metainfo = [os.path.join(metainfo_dir, name) for name in os.listdir(metainfo_dir)]
        result = run("appstreamcli", "validate", "--no-net", *metainfo)
        check("appstreamcli validate", result.returncode == 0, result.stdout + result.stderr)
        component = ET.parse(metainfo[0]).getroot()
        check("the metainfo launches the desktop entry",
              component.findtext("launchable") == os.path.basename(desktop))
        check("the metainfo shows screenshots", len(component.findall("screenshots/screenshot")) >= 2)

        mime = ET.parse(os.path.join(share, "mime", "packages", "lightning-risk.xml")).getroot()
        types = [t.get("type") for t in mime]
        with open(desktop, encoding="utf-8") as f:
            entry = f.read()
        check("the desktop entry opens the assessment's MIME type",
              f"MimeType={types[0]};" in entry and "Exec=lightning-risk %f" in entry)
        check("the icon is there, scalable too",
              os.path.exists(os.path.join(share, "icons/hicolor/32x32/apps/lightning-risk.xpm")) and
              ET.parse(os.path.join(share, "icons/hicolor/scalable/apps/lightning-risk.svg")) is not None)

        cli = os.path.join(usr, "bin", "lightning-risk-cli")
        window = os.path.join(usr, "bin", "lightning-risk")
        for program in (cli, window):
            name = os.path.basename(program)
            page = os.path.join(share, "man", "man1", name + ".1.gz")
            shown = run("man", "--warnings", "-l", page, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
            check(f"man -l {name}.1.gz renders without warnings", shown.returncode == 0 and not shown.stderr,
                  shown.stderr)
            text = " ".join(shown.stdout.replace("\u2010\n", "").replace("-\n", "-").split())
            helped = run(program, "--help").stdout
            # What help2man read: the program's own text, in UTF-8. A page
            # made in a locale that cannot show it holds "?" (or U+FFFD)
            # where the text had "…".
            utf8 = subprocess.run([program, "--help"], capture_output=True,
                                  env=dict(os.environ, LC_ALL="C.UTF-8")).stdout.decode("utf-8", "replace")
            foreign = sorted({w for w in utf8.split() if any(ord(c) > 127 for c in w)})
            lost = [w for w in foreign if w not in text]
            replaced = sorted(set(re.findall(r"\S*(?:\?\?\?|\ufffd)\S*", text)))
            check(f"{name}.1 shows the non-ASCII text of --help as it is",
                  not lost and not replaced, f"not shown: {lost}, replaced: {replaced}")
            options = sorted(set(re.findall(r"(?m)^\s+(--[a-z-]+)", helped)))
            missing = [o for o in options if o not in text]
            codes = re.findall(r"(?m)^  ([0-2])  ", helped)
            check(f"{name}.1 holds every option and exit code of --help",
                  options and not missing and codes == ["0", "1", "2"] and "EXIT CODES" in text.upper(),
                  f"missing {missing}, exit codes {codes}")

        # Tab completion needs bash's completion framework, which a
        # minimal system may not have.
        control = run("dpkg-deb", "-f", DEB, "Recommends")
        recommends = [r.strip().split()[0] for r in control.stdout.split(",") if r.strip()]
        check("the package recommends bash-completion", "bash-completion" in recommends,
              f"Recommends: {control.stdout.strip()!r}")

        version = run(cli, "--version").stdout
        check("lightning-risk-cli --version", re.match(r"lightning-risk-cli \d+\.\d+\.\d+", version), version)
        worked = run(cli, "compute", "--thunder-days", "30", "--length", "10", "--width", "10", "--height", "5")
        check("the extracted command line prints the worked example",
              worked.returncode == 0 and 'Risk                 "0.00001415"  clGreen, bold' in worked.stdout and
              "Verdict: optional" in worked.stdout, worked.stdout + worked.stderr)

        process = subprocess.Popen([window], env=dict(os.environ, QT_QPA_PLATFORM="xcb"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        found = run("timeout", str(BOUND_SECONDS), "xdotool", "search", "--sync", "--onlyvisible", "--class", "lightning-risk")
        windows = found.stdout.split()
        check("the extracted window starts on the X server", found.returncode == 0 and windows, found.stderr)
        if windows:
            time.sleep(0.5)
            close_window(int(windows[0]))
        try:
            code = process.wait(timeout=BOUND_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            code = None
        out, err = process.communicate()
        check("the window exits 0 when closed", code == 0, f"exit {code}: {err}")

        completion = os.path.join(share, "bash-completion", "completions", "lightning-risk-cli")
        result = run("bash", COMPLETION_TEST, completion)
        check("the installed bash completion completes", result.returncode == 0, result.stdout)

    print(f"package checks: {len(passed)} passed, {len(failed)} failed ({time.monotonic() - started:.0f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
