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
