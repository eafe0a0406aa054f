"""The window's dialogs opened and closed while a screen reader reads it.

A reader process walks the program's whole accessibility tree over the
AT-SPI bus again and again, as a screen reader does (every window, each
node's role, name, description, states, relations, parent and place in
it), and listens to the events a screen reader listens to, reading each
event's source. Meanwhile keys open every dialog of the window (the
assessment's details, Open, Save As, Export, Print and the error dialog),
move the focus through it while the reader walks it, and close it. Each
dialog runs its own event loop, in which the program answers the reader.
Then the window is made small and large in turn while the reader walks
it: the scroll bars come and go, so the reader's counts of the scroll
area's children go stale under it, as a resize makes them for a screen
reader.
The program must live through all of it and close cleanly: built with
AddressSanitizer, a read of freed memory or a leak ends it with a report
and an exit code that is not 0. Run on a desktop of its own
(own_desktop.py):

    python3 own_desktop.py -- python3 stress_test.py PATH-TO-lightning-risk [ROUNDS]
"""

import ctypes
import os
import subprocess
import sys
import tempfile

import gi

import waits

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TITLE = "Zuzizodir Ive Veva Zavedozedi"

# What the reader runs. After each whole walk it writes how many it has
# finished to its progress file; it stops once its stop file exists.
READER = r'''
import os, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib

progress_file, stop_file = sys.argv[1], sys.argv[2]

def touch(acc):
    """Everything a screen reader asks of a node; None once it is gone."""
    try:
        acc.clear_cache()
        acc.get_role_name()
        acc.get_name()
        acc.get_description()
        acc.get_state_set().get_states()
        for relation in acc.get_relation_set() or []:
            for i in range(relation.get_n_targets()):
                target = relation.get_target(i)
                if target is not None:
                    target.get_name()
        acc.get_index_in_parent()
        parent = acc.get_parent()
        if parent is not None:
            parent.get_name()
        acc.get_attributes()
        return acc.get_child_count()
    except GLib.Error:
        return None

def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)

def walk(acc, depth):
    count = touch(acc)
    if not count or depth > 40:
        return
    for i in range(min(count, 400)):
        try:
            child = acc.get_child_at_index(i)
        except GLib.Error:
            return
        if child is not None:
            walk(child, depth + 1)
        pump()

def on_event(event):
    touch(event.source)

listener = Atspi.EventListener.new(on_event)
for name in ["focus:", "window:activate", "window:deactivate", "object:state-changed",
             "object:children-changed", "object:property-change", "object:text-changed",
             "object:text-caret-moved", "object:selection-changed"]:
    listener.register(name)

walks = 0
print("reader ready", flush=True)
while not os.path.exists(stop_file):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "lightning-risk":
            walk(app, 0)
    pump()
    walks += 1
    with open(progress_file + ".new", "w") as progress:
        progress.write(str(walks))
    os.replace(progress_file + ".new", progress_file)
'''

# Each dialog: the keys that open it, its title, the key that closes it.
DIALOGS = [
    (["ctrl+shift+d"], "Assessment details", "Escape"),
    (["ctrl+o"], "Open assessment", "Escape"),
    (["ctrl+shift+s"], "Save assessment", "Escape"),
    (["ctrl+e"], "Export report", "Escape"),
    (["ctrl+p"], "Print report", "Escape"),
    # A thunder-days text that is no number: Compute Risks fails and the
    # error dialog, captioned with the program's name, shows.
    (["ctrl+a", "x", "Return"], "lightning-risk", "Return"),
]
# The window's sizes in turn: (width, height, the scroll area's children).
# Small, its client area shows both scroll bars beside its viewport; large,
# none.
WINDOW_SIZES = [(200, 150, 3), (1200, 1000, 1)]
# How many times each round makes the window small and large again.
RESIZES = 6

# Moves through a dialog, so that its widgets take the focus and tell the
# reader; none of them accepts or closes the dialog.
INSIDE_KEYS = ["Tab", "Tab", "shift+Tab", "Down"]


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=60)


def wait_for(what, probe, seconds=waits.STEP_BOUND_SECONDS):
    value = waits.wait_for(probe, seconds)
    if not value:
        raise TimeoutError(what)
    return value


def visible_window(title):
    found = xdotool("search", "--onlyvisible", "--name", "^%s$" % title).stdout.split()
    return found[0] if found else None


def frame_of(app):
    for index in range(app.get_child_count()):
        child = app.get_child_at_index(index)
        if child is not None and child.get_role_name() == "frame" and child.get_name() == TITLE:
            return child
    return None


def scroll_area_of(frame):
    """The main window's scroll area: its client area, the one filler."""
    for index in range(frame.get_child_count()):
        child = frame.get_child_at_index(index)
        if child is not None and child.get_role_name() == "filler":
            return child
    return None


def resize(program, window_id, frame, area, width, height, children):
    """Resizes the window and waits until the program has seen it: the
    frame's extents are the new size and the scroll area has laid out its
    scroll bars (shown or hidden, a moment after the resize itself) to
    `children` children."""
    xdotool("windowsize", "--sync", window_id, str(width), str(height))

    def landed():
        frame.clear_cache()
        extents = frame.get_extents(Atspi.CoordType.SCREEN)
        return extents.width == width and extents.height == height

    def laid_out():
        area.clear_cache()
        return area.get_child_count() == children

    for what, probe in [("the window at %dx%d on the bus" % (width, height), landed),
                        ("the scroll area at %dx%d with %d children" % (width, height, children), laid_out)]:
        wait_for(what, lambda: program.poll() is not None or probe())
        if program.poll() is not None:
            raise RuntimeError("the program ended with %d while it was resized to %dx%d"
                               % (program.returncode, width, height))


def close_window(window_id):
    """Asks the window to close, as a window manager's close button does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    message = ClientMessage()
    message.type = 33  # ClientMessage
    message.window = int(window_id)
    message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    message.format = 32
    message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window_id), 0, 0, ctypes.byref(message))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    work = tempfile.mkdtemp(prefix="a11y-stress-")
    progress_file = os.path.join(work, "walks")
    stop_file = os.path.join(work, "stop")

    def walks():
        try:
            with open(progress_file) as progress:
                return int(progress.read() or 0)
        except FileNotFoundError:
            return 0

    def walked_twice_more():
        # A whole walk that began after this moment has ended.
        start = walks()
        wait_for("the reader's walks", lambda: walks() >= start + 2 or window.poll() is not None)

    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=work)
    window = subprocess.Popen([program], env=env, cwd=work)
    reader = None
    main_id = None
    failure = None
    try:
        main_id = wait_for("the window", lambda: visible_window(TITLE) or window.poll() is not None,
                           waits.START_BOUND_SECONDS)
        # On the bus too, so that the reader has the program to walk.
        if window.poll() is not None:
            raise RuntimeError("the program ended with %d before its window showed" % window.returncode)
        app = waits.wait_for_application("lightning-risk", window)
        if app is None:
            raise RuntimeError("the program never showed on the accessibility bus")
        frame = frame_of(app)
        area = scroll_area_of(frame) if frame is not None else None
        if area is None:
            raise RuntimeError("the main window shows no scroll area on the bus")
        reader = subprocess.Popen(["/usr/bin/python3", "-c", READER, progress_file, stop_file],
                                  stdout=subprocess.PIPE, text=True)
        if reader.stdout.readline().strip() != "reader ready":
            raise RuntimeError("the reader did not start")
        for round_ in range(rounds):
            for keys, title, close in DIALOGS:
                xdotool("windowfocus", "--sync", main_id)
                xdotool("key", "--clearmodifiers", *keys)
                dialog = wait_for("%s to show" % title, lambda: visible_window(title) or window.poll() is not None)
                if window.poll() is not None:
                    raise RuntimeError("the program ended with %d while %s opened" % (window.returncode, title))
                walked_twice_more()
                for key in INSIDE_KEYS:
                    xdotool("key", "--clearmodifiers", key)
                walked_twice_more()
                xdotool("windowfocus", "--sync", dialog)
                xdotool("key", "--clearmodifiers", close)
                wait_for("%s to close" % title, lambda: visible_window(title) is None or window.poll() is not None)
                if window.poll() is not None:
                    raise RuntimeError("the program ended with %d while %s closed" % (window.returncode, title))
            # The walk in progress is waited out, so that the next one begins
            # as the window changes: it counts the scroll area's children at
            # one size and asks for them at the other.
            for resized in range(RESIZES * len(WINDOW_SIZES)):
                width, height, children = WINDOW_SIZES[resized % len(WINDOW_SIZES)]
                start = walks()
                wait_for("the reader's walk", lambda: walks() > start or window.poll() is not None)
                if window.poll() is not None:
                    raise RuntimeError("the program ended with %d while the reader walked it, resized %d times "
                                       "in round %d" % (window.returncode, resized, round_ + 1))
                resize(window, main_id, frame, area, width, height, children)
    except (RuntimeError, TimeoutError) as error:
        failure = "timed out waiting for %s" % error if isinstance(error, TimeoutError) else str(error)
        if isinstance(error, TimeoutError):
            waits.describe(window)
    finally:
        open(stop_file, "w").close()
        if reader is not None:
            try:
                reader.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                reader.kill()
        if window.poll() is None and main_id is not None:
            close_window(main_id)
        try:
            code = window.wait(timeout=120)
        except subprocess.TimeoutExpired:
            window.kill()
            code = window.wait()
            failure = failure or "the window did not close when asked"

    if failure is None and code != 0:
        failure = "the program ended with %d" % code
    if failure is not None:
        print("FAIL:", failure)
        return 1
    print("the program lived through %d rounds of its dialogs and resizes with a reader walking its tree" % rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
