"""What the Orca screen reader says while the worked example is typed.

Runs Orca with its speech written to a debug file (no speech server
needed: every utterance is a "SPEECH OUTPUT:" line), starts the window,
plays the keys with xdotool and waits, with a deadline, for each thing a
blind user must hear: the title, each field's caption and hint, the list's
name and item, the verdict after Enter, the error dialog's text and the way
back: the window, then the field that has the focus. Speech lags the keys,
so nothing waits a fixed time. Run on a desktop of its own
(own_desktop.py):

    python3 own_desktop.py -- python3 screen_reader_test.py PATH-TO-lightning-risk
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import waits

TITLE = "Zuzizodir Ive Veva Zavedozedi"
# 12:17:28.797230 - SPEECH OUTPUT: 'Length text.'{'established': False}
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\{")


class Speech:
    """The utterances in Orca's debug file, read as they come."""

    def __init__(self, path):
        self.path = path
        self.heard = []
        self.next = 0  # the first utterance not yet matched

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                self.heard = [m.group(1) for m in map(SPEECH.search, log) if m]
        except FileNotFoundError:
            pass

    def expect(self, text, seconds=waits.STEP_BOUND_SECONDS):
        """Waits for an utterance holding `text` after the last one matched."""
        deadline = time.monotonic() + seconds
        while True:
            self.read()
            for i in range(self.next, len(self.heard)):
                if text in self.heard[i]:
                    self.next = i + 1
                    print("heard:", self.heard[i], flush=True)
                    return True
            if time.monotonic() > deadline:
                print("FAIL: never heard %r; after the last match Orca said:" % text)
                for line in self.heard[self.next:]:
                    print("   ", line)
                return False
            time.sleep(0.1)


def window_named(title):
    found = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def keys(*args):
    subprocess.run(["xdotool"] + list(args), check=True)


def main():
    program = sys.argv[1]
    work = tempfile.mkdtemp(prefix="orca-test-")
    debug = os.path.join(work, "orca.debug")
    orca_output = open(os.path.join(work, "orca.out"), "w")
    # No speech server: Orca's attempt to start one fails at once, and what
    # it would have said is still written to the debug file.
    orca_env = dict(os.environ, SPEECHD_CMD="/bin/false")
    # Orca writes its debug file in blocks, so it is run here with that one
    # file opened line by line: each utterance can be read as it is said.
    # And Orca refuses to start while any other Orca of this user runs (it
    # looks with pgrep), though this one has a desktop and buses of its own:
    # it is told of none, so that a developer's own screen reader neither
    # stops this test nor is replaced by it.
    launcher = (
        "import builtins, runpy, subprocess, sys\n"
        "plain_popen = subprocess.Popen\n"
        "def popen(args, *rest, **kwargs):\n"
        "    if isinstance(args, str) and args.startswith('pgrep -u'):\n"
        "        args = 'true'\n"
        "    return plain_popen(args, *rest, **kwargs)\n"
        "subprocess.Popen = popen\n"
        "plain_open = builtins.open\n"
        "debug_file = sys.argv[1]\n"
        "def open(file, mode='r', buffering=-1, *args, **kwargs):\n"
        "    if file == debug_file and 'w' in mode:\n"
        "        buffering = 1\n"
        "    return plain_open(file, mode, buffering, *args, **kwargs)\n"
        "builtins.open = open\n"
        "sys.argv = ['orca'] + sys.argv[2:]\n"
        "runpy.run_path('/usr/bin/orca', run_name='__main__')\n"
    )
    orca = subprocess.Popen(["/usr/bin/python3", "-c", launcher, debug, "--user-prefs", os.path.join(work, "prefs"),
                             "--debug-file", debug, "--enable", "speech"],
                            stdout=orca_output, stderr=subprocess.STDOUT, env=orca_env)
    speech = Speech(debug)
    window = None
    ok = True
    try:
        ok = speech.expect("Screen reader on", waits.START_BOUND_SECONDS)
        env = dict(os.environ, LANG="pt_BR.UTF-8", LC_ALL="pt_BR.UTF-8")
        window = subprocess.Popen([program], env=env)
        # Shown and on the bus, so that Orca can follow the focus into it.
        window_id = ok and waits.wait_for(lambda: window_named(TITLE), waits.START_BOUND_SECONDS)
        if ok and window_id is None:
            print("FAIL: the window did not show within %d s" % waits.START_BOUND_SECONDS)
            waits.describe(window)
        ok = ok and window_id is not None and waits.wait_for_application("lightning-risk", window) is not None
        if ok:
            keys("windowfocus", "--sync", window_id)

        steps = [
            ([], [TITLE + " frame", "Thunder Days text", "#of Thunder days from NASA, ceraunycs maps, etc"]),
            (["type", "30"], []),
            (["key", "Tab"], ["Length text", "Length of building"]),
            (["type", "10"], []),
            (["key", "Tab"], ["Width text", "Width of building"]),
            (["type", "10"], []),
            (["key", "Tab"], ["Height text", "Height of building"]),
            (["type", "5"], []),
            (["key", "Tab"], ["Tipo de Ocupação editable combo box", "Neighbour with same size + antenna"]),
            (["key", "Return"], ["Lightning Rod or Dissipator unneeded, but optional! "
                                 "Lightning Dissipators are inexpensives. Risk 0,00001415"]),
            # Orca's "read the status bar" (Insert+KP_Enter twice) finds the panels.
            (["key", "--delay", "100", "Insert+KP_Enter", "Insert+KP_Enter"],
             ["statusbar", "Lightning Rod or Dissipator unneeded, but optional!",
              "Lightning Dissipators are inexpensives"]),
            (["key", "shift+Tab"], ["Height text"]),
            (["type", "x"], []),
            (["key", "Return"], ["'x' is not a valid floating point value", "OK push button"]),
            # Back in the window: its name, then the field that has the
            # focus, so that the user hears where they are.
            (["key", "Return"], [TITLE + " frame", "Height text"]),
        ]
        for action, expected in steps:
            if not ok:
                break
            if action:
                keys(*action)
            for text in expected:
                ok = ok and speech.expect(text)
    finally:
        if window is not None:
            window.terminate()
            window.wait(timeout=10)
        orca.terminate()
        try:
            orca.wait(timeout=10)
        except subprocess.TimeoutExpired:
            orca.kill()
        orca_output.close()

    if not ok:
        print("Orca's debug file:", debug)
        return 1
    print("Orca said what a blind user needs to hear")
    return 0


if __name__ == "__main__":
    sys.exit(main())
