"""What the Orca screen reader says while the worked example is typed, the
File menu is walked and a changed assessment is closed.

Runs Orca with its speech written to a debug file (no speech server
needed: every utterance is a "SPEECH OUTPUT:" line), starts the window,
plays the keys with xdotool and waits, with a deadline, for each thing a
blind user must hear: the title, each field's caption and hint, the list's
name and item, the verdict after Enter, the error dialog's text and the way
back: the window, then the field that has the focus; the File menu opened
by Alt+F, its items, and the way back out of it; then, with an assessment
file opened, Keyboard Shortcuts, Assessment Details and About, each opened
and closed by keys with the way back after it; then, the assessment
changed, the Save/Discard/Cancel question that Ctrl+Q asks, Cancel and the
way back, and Discard, after which the program ends with 0 and the file is
as it was. Speech lags the keys, so nothing waits a fixed time; and each
key is typed only once the window has had the screen reader's answer to
the keys before it (Keyboard). Run on a desktop of its own
(own_desktop.py), with a window manager or without:

    python3 own_desktop.py [--window-manager] -- python3 screen_reader_test.py PATH-TO-lightning-risk PATH-TO-lightning-risk-cli

The command line writes the assessment file the window opens.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import waits

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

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


def window_named(title, pid):
    found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", title], capture_output=True,
                           text=True).stdout.split()
    return found[0] if found else None


def key_events(args):
    """How many key events (presses and releases) xdotool's arguments make."""
    command, rest = args[0], list(args[1:])
    words = []
    while rest:
        word = rest.pop(0)
        if word == "--delay":
            rest.pop(0)
        elif not word.startswith("--"):
            words.append(word)
    if command == "type":
        text = "".join(words)
        # Each of these is one key, pressed and released, with no Shift.
        if not all(c.isdigit() or "a" <= c <= "z" for c in text):
            raise ValueError("typed text the test cannot count the keys of: %r" % text)
        return 2 * len(text)
    per_key = {"key": 2, "keydown": 1, "keyup": 1}[command]
    return sum(per_key * len(combo.split("+")) for combo in words)


class Keyboard:
    """Types with xdotool, and returns once the program has handed the keys
    to the screen reader and had every answer (see waits.KeyForwarding): the
    next keys are never held by the program beside an earlier key's answer.

    Not every key is handed on: a shortcut's key goes to the shortcut, and a
    key that opens a menu or a dialog has its release go there. So the wait
    is for the first key and then for every answer; the reader's own
    commands, whose answers are the ones that swallow keys, are waited for
    key by key (all_handed)."""

    def __init__(self, forwarding):
        self.forwarding = forwarding
        self.program = None  # the window's process, once it runs

    def __call__(self, *args, all_handed=False):
        since = self.forwarding.mark()
        subprocess.run(["xdotool"] + list(args), check=True)
        if self.program is None:
            return True
        if self.forwarding.wait_answered(since, key_events(args) if all_handed else 1, self.program):
            return True
        print("    after xdotool %s" % " ".join(args))
        return False


def window_state(program):
    """Prints what the window showed the accessibility bus and the X server."""
    print("the window's state:")
    try:
        app = waits.find_application("lightning-risk")
        if app is None:
            print("  not on the accessibility bus")
        else:
            focused = []
            for i in range(app.get_child_count()):
                top = app.get_child_at_index(i)
                states = top.get_state_set()
                print("  %s %r%s" % (top.get_role_name(), top.get_name(),
                                     " (active)" if states.contains(Atspi.StateType.ACTIVE) else ""))
                stack, seen = [top], 0
                while stack and seen < 5000:
                    node = stack.pop()
                    seen += 1
                    if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                        focused.append("%s %r in %r" % (node.get_role_name(), node.get_name(), top.get_name()))
                    stack.extend(node.get_child_at_index(j) for j in range(node.get_child_count()))
            print("  focused: %s" % ("; ".join(focused) or "nothing"))
    except GLib.Error as error:
        print("  the bus did not answer (%s)" % error.message)
    focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True)
    print("  the X server's input focus: %s" % (focus.stdout.strip() or focus.stderr.strip() or "none"))
    active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True)
    print("  the window manager's active window: %s" % (
        active.stdout.strip() or "none (%s)" % (active.stderr.strip() or "no window manager")))
    if program is not None:
        waits.describe(program)


def start_orca(work):
    """Orca, its speech written to work/orca.debug, line by line."""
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
    orca_output.close()  # the child holds its own copy
    return orca, debug


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_window(program, env, keys, *args):
    """The program, shown, on the bus and with the focus, and its window's
    id; the id is None (after saying what was there) if it never got so far."""
    window = subprocess.Popen([program, *args], env=env)
    window_id = waits.wait_for(lambda: window_named(TITLE, window.pid), waits.START_BOUND_SECONDS)
    if window_id is None:
        print("FAIL: the window did not show within %d s" % waits.START_BOUND_SECONDS)
        waits.describe(window)
        return window, None
    # On the bus, so that Orca can follow the focus into it.
    if waits.wait_for_application("lightning-risk", window) is None:
        return window, None
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
    keys.program = window
    return window, window_id


def still_running(window):
    def check():
        if window.poll() is None:
            return True
        print("FAIL: the program ended (code %d); it should still run" % window.returncode)
        return False
    return check


def ended_well(window):
    def check():
        try:
            code = window.wait(timeout=waits.STEP_BOUND_SECONDS)
        except subprocess.TimeoutExpired:
            print("FAIL: the program still runs %d s later; it should have ended" % waits.STEP_BOUND_SECONDS)
            return False
        if code != 0:
            print("FAIL: the program ended with code %d, not 0" % code)
        return code == 0
    return check


def play(speech, keys, steps):
    """Each step's keys (xdotool's arguments) or check (a function), then
    each thing Orca must say after it, in order; False at the first miss,
    after saying what the window's state was."""
    for action, expected in steps:
        if callable(action):
            ok = action()
        elif action:
            ok = keys(*action)
        else:
            ok = True
        ok = ok and all(speech.expect(text) for text in expected)
        if not ok:
            print("the step: %s" % (action if not callable(action) else action.__name__))
            print("the program's keys to the screen reader: %d sent, %d unanswered, %d answered after "
                  "Qt had stopped waiting" % (keys.forwarding.calls, len(keys.forwarding.pending),
                                              keys.forwarding.late))
            window_state(keys.program)
            return False
    return True


# Alt is held until Orca has heard it, and only then is F pressed, as a hand
# does. Pressed in the same instant (xdotool's "alt+f"), the first Alt+F in
# the window opened the menu and closed it again at once while Orca listened
# (every time, in three runs); without Orca it stayed open.
def open_menu(letter, first_item):
    return [
        (["keydown", "alt"], ["left alt"]),
        (["key", letter], [first_item]),
        (["keyup", "alt"], []),
    ]


def main():
    program, cli = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="orca-test-")
    # The window's settings (Open Recent) go to a folder of the test's own.
    env = dict(os.environ, LANG="pt_BR.UTF-8", LC_ALL="pt_BR.UTF-8", XDG_CONFIG_HOME=os.path.join(work, "config"))
    site = os.path.join(work, "site.lrisk")
    subprocess.run([cli, "compute", "--thunder-days", "30", "--length", "20", "--width", "10", "--height", "8",
                    "--save", site], check=True, stdout=subprocess.DEVNULL)
    with open(site, "rb") as saved:
        site_bytes = saved.read()
    orca, debug = start_orca(work)
    speech = Speech(debug)
    window = None
    forwarding = None
    keys = None
    ok = True
    try:
        ok = speech.expect("Screen reader on", waits.START_BOUND_SECONDS)
        if ok:
            forwarding = waits.KeyForwarding()
            keys = Keyboard(forwarding)
            window, window_id = start_window(program, env, keys)
            ok = window_id is not None

        def reader_command(*args):
            def typed():
                return keys(*args, all_handed=True)
            typed.__name__ = "xdotool " + " ".join(args)
            return typed

        worked_example = [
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
            # Orca's "read the status bar" (Insert+KP_Enter twice) finds the
            # panels. Orca takes these keys, and takes its time over them.
            (reader_command("key", "--delay", "100", "Insert+KP_Enter", "Insert+KP_Enter"),
             ["statusbar", "Lightning Rod or Dissipator unneeded, but optional!",
              "Lightning Dissipators are inexpensives"]),
            (["key", "shift+Tab"], ["Height text"]),
            (["type", "x"], []),
            (["key", "Return"], ["'x' is not a valid floating point value", "OK push button"]),
            # Back in the window: its name, then the field that has the
            # focus, so that the user hears where they are.
            (["key", "Return"], [TITLE + " frame", "Height text"]),
        ]
        # The File menu by its mnemonic: Orca says the item the menu opens
        # on, then each item arrived at, with its keys. With no file opened
        # or saved yet, Open Recent is disabled and the arrows pass over it.
        # Escape closes the menu and leaves its title chosen in the bar; a
        # second Escape leaves the bar for the field the focus came from.
        menu = open_menu("f", "Open… Ctrl+O") + [
            (["key", "Down"], ["Save Ctrl+S"]),
            (["key", "Escape"], ["File"]),
            (["key", "Escape"], ["Height text"]),
            # Nothing was opened, so nothing asks: Ctrl+Q ends the program.
            (["key", "ctrl+q"], []),
            (ended_well(window), []),
        ]
        ok = ok and play(speech, keys, worked_example + menu)

        # An assessment opened from a file and changed: closing asks first.
        if ok:
            window, window_id = start_window(program, env, keys, site)
            ok = window_id is not None
        # The dialog's role and title, its question and what it means in one
        # utterance, then the default button, which has the focus.
        question = ["alert lightning-risk",
                    'Save the changes to "site.lrisk" before closing? '
                    "Without saving, the changes since it was last opened or saved are lost.",
                    "Save push button"]
        # Each of the window's other dialogs, opened and closed by keys:
        # the way back is the window, then the field the focus left.
        back = [TITLE + " frame", "Thunder Days text"]
        dialogs = [
            (["key", "F1"], ["Keyboard Shortcuts dialog"]),
            (["key", "Escape"], back),
            (["key", "ctrl+shift+d"], ["Assessment details dialog"]),
            (["key", "Escape"], back),
        ] + open_menu("h", "Keyboard Shortcuts F1") + [
            (["key", "a"], ["About lightning-risk", "OK push button"]),
            (["key", "Return"], back),
        ]
        closing = [
            ([], back),
        ] + dialogs + [
            (["type", "40"], []),
            (["key", "ctrl+q"], question),
            # Escape is Cancel: the window stays, and the user hears where
            # they are again.
            (["key", "Escape"], [TITLE + " frame", "Thunder Days text"]),
            (still_running(window), []),
            # Discard has no mnemonic: Tab goes from Save to it.
            (["key", "ctrl+q"], question),
            (["key", "Tab"], ["Discard push button"]),
            (["key", "space"], []),
            (ended_well(window), []),
        ]
        ok = ok and play(speech, keys, closing)
        if ok:
            with open(site, "rb") as kept:
                ok = kept.read() == site_bytes
            if not ok:
                print("FAIL: %s changed, though the changes were discarded" % site)
    finally:
        if window is not None and window.poll() is None:
            window.terminate()
            window.wait(timeout=10)
        stop(orca)
        if forwarding is not None:
            forwarding.stop()

    if not ok:
        print("Orca's debug file:", debug)
        return 1
    print("Orca said what a blind user needs to hear; of the %d keys the program handed it, %d were "
          "answered after Qt had stopped waiting" % (forwarding.calls, forwarding.late))
    return 0


if __name__ == "__main__":
    sys.exit(main())
