"""Waiting for the program on the desktop and on the accessibility bus, as
the tests in this folder do, and saying what was there when a wait ends
without it.

Every wait ends as soon as its condition holds; the bound is only how long
a broken run takes to say so. It is generous because a machine busy with
builds and other desktops can take many seconds to start a Qt program.
"""

import os
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# How long the program may take to show up: on the desktop and on the bus.
START_BOUND_SECONDS = 120
# How long anything after that may take: a tree filled in, a status shown.
STEP_BOUND_SECONDS = 60


def wait_for(probe, seconds=STEP_BOUND_SECONDS):
    """The first true value of probe() within the bound, else None."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except Exception:  # the tree can change under a walk
            value = None
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def applications():
    """The applications registered on the accessibility bus."""
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None:
            found.append(app)
    return found


def find_application(name):
    for app in applications():
        if app.get_name() == name:
            return app
    return None


def wait_for_application(name, program, seconds=START_BOUND_SECONDS):
    """The application once it has registered on the accessibility bus, or
    None (after saying what was there) if it has not within the bound or the
    program ended first.

    The registry announces each new application as a child added to the
    desktop; the wait wakes on that. It also looks once a second, for the
    program's death, which the bus does not announce.
    """
    loop = GLib.MainLoop()
    found = []

    def look(*_):
        try:
            app = find_application(name)
        except GLib.Error:
            app = None
        if app is not None:
            found.append(app)
            loop.quit()
        elif program.poll() is not None:
            loop.quit()
        return True

    listener = Atspi.EventListener.new(look)
    listener.register("object:children-changed")
    look()
    if not found and program.poll() is None:
        sources = [GLib.timeout_add_seconds(1, look), GLib.timeout_add_seconds(seconds, lambda: loop.quit() or True)]
        loop.run()
        for source in sources:
            GLib.source_remove(source)
    listener.deregister("object:children-changed")
    if found:
        return found[0]
    print("FAIL: %s did not register on the accessibility bus %s" % (
        name, "before it ended" if program.poll() is not None else "within %d s" % seconds), flush=True)
    describe(program)
    return None


def windows_of(program):
    """(id, title) of each window the program shows on our display."""
    found = subprocess.run(["xdotool", "search", "--pid", str(program.pid)], capture_output=True, text=True)
    result = []
    for window in found.stdout.split():
        title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True)
        result.append((window, title.stdout.strip()))
    return result


def accessibility_bus_address():
    """The accessibility bus, as the session bus names it to the program."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                             GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 10000, None).unpack()[0]


def bus_connections(address):
    """The command line of each process connected to the bus at address."""
    bus = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                          None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    result = {}
    for name in names:
        if not name.startswith(":") or name == bus.get_unique_name():
            continue
        try:
            pid = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
        except GLib.Error:
            continue  # gone since the listing
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            command = "?"
        result[pid] = command
    bus.close_sync(None)
    return result


def describe(program):
    """Prints what the test saw: the display, the program, the bus."""
    print("what the test saw:")
    print("  DISPLAY=%s" % os.environ.get("DISPLAY"))
    code = program.poll()
    print("  the program (pid %d): %s" % (
        program.pid, "running" if code is None else "ended with code %d" % code))
    try:
        shown = windows_of(program)
        print("  its windows on %s: %s" % (os.environ.get("DISPLAY"),
                                          ", ".join("%s %r" % w for w in shown) if shown else "none"))
    except OSError as error:
        print("  its windows: could not ask the X server (%s)" % error)
    try:
        address = accessibility_bus_address()
        print("  the accessibility bus: %s" % address)
    except GLib.Error as error:
        print("  the accessibility bus: the session bus does not name one (%s)" % error.message)
        address = None
    try:
        print("  the applications on it: %s" % ([app.get_name() for app in applications()] or "none"))
    except GLib.Error as error:
        print("  the applications on it: the registry did not answer (%s)" % error.message)
    if address is not None:
        try:
            connected = bus_connections(address)
            print("  the program %s connected to it; connected: %s" % (
                "is" if program.pid in connected else "is not",
                "; ".join("%d %s" % item for item in sorted(connected.items())) or "nothing"))
        except GLib.Error as error:
            print("  its connections: could not ask the bus (%s)" % error.message)
    print("", flush=True)


# How long Qt waits for the screen reader's answer to a key.
QT_KEY_WAIT_SECONDS = 0.1


class KeyForwarding:
    """Watches the program hand its keys to the screen reader.

    With a screen reader on, Qt sends each key the program gets from the X
    server to the accessibility registry (NotifyListenersSync), which asks
    the reader whether it takes the key, and holds the key until the answer
    comes. Qt waits 100 ms for it; a reader that takes longer (Orca reading
    the status bar, or any reader on a busy machine) gets the key delivered
    without its answer, and Qt then pairs the late answers with whatever keys
    are held at that moment: an answer "taken" for the reader's own key
    swallows the next key the user typed. So a test that types the next keys
    only once every key before has its answer on the bus meets no answer
    paired with a key it does not belong to.

    A monitor of the accessibility bus (dbus-monitor) sees each call and
    its answer; this counts them.
    """

    def __init__(self):
        import threading
        self._changed = threading.Condition()
        self.calls = 0  # calls made by the program since the watch began
        self.pending = {}  # (caller, serial) -> when, of calls not yet answered
        self.late = 0  # answers that came after Qt had stopped waiting for them
        self._ready = False
        self._monitor = subprocess.Popen(
            ["dbus-monitor", "--address", accessibility_bus_address(), "--profile",
             "type='method_call',interface='org.a11y.atspi.DeviceEventController',member='NotifyListenersSync'",
             "type='method_return'", "type='error'"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        # The monitor is watching once the bus has taken its name from it.
        with self._changed:
            self._changed.wait_for(lambda: self._ready or self._monitor.poll() is not None, START_BOUND_SECONDS)
        if not self._ready:
            raise RuntimeError("dbus-monitor did not start watching the accessibility bus")

    def _read(self):
        for line in self._monitor.stdout:
            fields = line.rstrip("\n").split("\t")
            with self._changed:
                if fields[0] == "sig" and fields[-1] == "NameLost":
                    self._ready = True
                elif fields[0] == "mc" and fields[-1] == "NotifyListenersSync":
                    self.calls += 1
                    self.pending[(fields[3], fields[2])] = fields[1]
                elif fields[0] in ("mr", "err") and len(fields) >= 6:
                    asked = self.pending.pop((fields[4], fields[5]), None)
                    if asked is not None and float(fields[1]) - float(asked) > QT_KEY_WAIT_SECONDS:
                        self.late += 1
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def mark(self):
        with self._changed:
            return self.calls

    def wait_answered(self, since, count, program, seconds=STEP_BOUND_SECONDS):
        """Waits until the program has sent `count` keys since mark() gave
        `since`, and every key it sent has its answer; or it has ended.
        True if so; else says what it saw and gives False."""
        def settled():
            return (self.calls - since >= count and not self.pending) or program.poll() is not None

        deadline = time.monotonic() + seconds
        with self._changed:
            while not settled():
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    break
                # Each call and answer wakes this; the program's end is no
                # bus message, so it is looked at now and then.
                self._changed.wait(min(remaining, 0.25))
            else:
                return True
            print("FAIL: the program sent %d of %d keys to the screen reader within %d s; %d sent "
                  "without an answer yet" % (self.calls - since, count, seconds, len(self.pending)), flush=True)
            return False

    def stop(self):
        self._monitor.terminate()
        self._monitor.wait()
