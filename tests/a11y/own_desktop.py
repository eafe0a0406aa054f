"""Runs a command on a desktop of its own: an X server, a session bus and
the accessibility bus, none shared with anything else on the machine.

    python3 own_desktop.py --screen 1280x1024x24 [--window-manager] -- COMMAND...

Other programs on the same machine run their own X servers and buses, and
the accessibility bus is found by names that can be shared: the display
number, the X root window's AT_SPI_BUS property, a socket under the user's
runtime folder. So nothing here is found by a name another program could
hold at the same moment:

- Xvfb picks its display itself (-displayfd) and tells us which one once
  it accepts clients, so two desktops started together never share one;
- the session bus is a dbus-daemon of our own, its address read from it;
- the runtime folder is a fresh private one, where the accessibility bus
  and every application's own socket are made;
- the accessibility bus is then found, by the program and by the test
  alike, through that session bus or that display's root window, both
  ours. (Not through AT_SPI_BUS_ADDRESS: Qt 6.4 connects to a bus named
  there, but then never registers on it. An inherited one is removed.)

With --window-manager, openbox manages the desktop's windows, as on a
user's desktop, where the window manager (not the program) decides which
window is active after a dialog closes; the command starts once openbox has
announced itself on the root window (_NET_SUPPORTING_WM_CHECK).

Each step waits for the thing it needs to announce itself (a line on a
pipe, a name on the bus), within a generous bound. Everything started here
runs in one process group, ended when the command ends or this launcher is
stopped. The exit code is the command's.
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# Bounds on waits that end, on a healthy machine, in well under a second.
START_BOUND_SECONDS = 120


class SetupError(Exception):
    pass


class Stopped(Exception):
    pass


def read_line(fd, what, process, seconds):
    """The first line written to fd, once the process writes it."""
    data = b""
    deadline = time.monotonic() + seconds
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise SetupError("%s did not answer within %d s" % (what, seconds))
        # Wakes as soon as the line (or the end of the pipe) arrives.
        ready, _, _ = select.select([fd], [], [], remaining)
        if not ready:
            continue
        chunk = os.read(fd, 256)
        if not chunk:
            raise SetupError("%s ended (code %s) before it answered" % (what, process.wait()))
        data += chunk
    return data.decode().strip()


def wait_for_name(connection, name, process, seconds):
    """Returns once `name` has an owner on the bus; the owner announces it."""
    loop = GLib.MainLoop()
    outcome = {}

    def appeared(*_):
        outcome["ok"] = True
        loop.quit()

    def check_alive():
        if process.poll() is not None:
            outcome["ended"] = process.returncode
            loop.quit()
        return True

    watch = Gio.bus_watch_name_on_connection(connection, name, Gio.BusNameWatcherFlags.NONE, appeared, None)
    # The launcher's death is no bus event: look at it now and then.
    alive = GLib.timeout_add(250, check_alive)
    bound = GLib.timeout_add_seconds(seconds, lambda: loop.quit() or True)
    loop.run()
    Gio.bus_unwatch_name(watch)
    GLib.source_remove(alive)
    GLib.source_remove(bound)
    if "ended" in outcome:
        raise SetupError("the accessibility bus launcher ended (code %s) before it owned %s"
                         % (outcome["ended"], name))
    if not outcome.get("ok"):
        raise SetupError("%s did not appear on the session bus within %d s" % (name, seconds))


def wait_for_window_manager(env, manager, log, seconds):
    """Returns once a window manager has announced itself on the root
    window. xprop -spy prints the root window's properties now and again at
    each change, so the wait wakes on the change itself. (Asked for that one
    property, xprop would not watch a name the X server does not know yet.)"""
    spy = subprocess.Popen(["xprop", "-root", "-spy"], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log)
    seen = []
    try:
        fd = spy.stdout.fileno()
        os.set_blocking(fd, False)
        deadline = time.monotonic() + seconds
        pending = b""
        while True:
            if manager.poll() is not None:
                raise SetupError("the window manager ended (code %s) before it managed the desktop; "
                                 "the root window's _NET_SUPPORTING_WM_CHECK: %s"
                                 % (manager.returncode, " | ".join(seen) or "not set"))
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise SetupError("the window manager did not manage the desktop within %d s; the root "
                                 "window's _NET_SUPPORTING_WM_CHECK: %s" % (seconds, " | ".join(seen) or "not set"))
            # The window manager's death is no line: look at it now and then.
            ready, _, _ = select.select([fd], [], [], min(remaining, 0.25))
            if not ready:
                continue
            chunk = os.read(fd, 4096)
            if not chunk:
                raise SetupError("xprop ended (code %s) while the test waited for the window manager"
                                 % spy.wait())
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                text = line.decode(errors="replace").strip()
                if not text.startswith("_NET_SUPPORTING_WM_CHECK"):
                    continue
                seen.append(text)
                # "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x400001"
                if "window id #" in text:
                    return text.split("#", 1)[1].strip()
    finally:
        spy.kill()
        spy.wait()


def log_tail(path, lines=20):
    try:
        with open(path, errors="replace") as log:
            return "".join(log.readlines()[-lines:])
    except OSError:
        return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screen", default="1280x1024x24", help="WIDTHxHEIGHTxDEPTH of screen 0")
    parser.add_argument("--window-manager", action="store_true",
                        help="run openbox on the desktop, and the command once it manages windows")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command to run")

    def stop(signum, _frame):
        raise Stopped(signal.Signals(signum).name)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)

    runtime = tempfile.mkdtemp(prefix="a11y-desktop-")  # mode 0700
    logs = {name: os.path.join(runtime, name + ".log") for name in ("xvfb", "window-manager", "session-bus", "a11y-bus")}
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    for inherited in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"):
        env.pop(inherited, None)
    group = None  # the process group of everything started here
    started = []
    code = 1

    def start(argv, log, **kwargs):
        nonlocal group
        with open(log, "w") as out:
            process = subprocess.Popen(argv, env=kwargs.pop("env", env), stdin=subprocess.DEVNULL, stdout=kwargs.pop("stdout", out),
                                       stderr=out, process_group=0 if group is None else group, **kwargs)
        if group is None:
            group = process.pid
        started.append(process)
        return process

    try:
        read_end, write_end = os.pipe()
        xvfb = start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", args.screen, "-nolisten", "tcp",
                      "-noreset"], logs["xvfb"], pass_fds=(write_end,))
        os.close(write_end)
        env["DISPLAY"] = ":" + read_line(read_end, "Xvfb", xvfb, START_BOUND_SECONDS)
        os.close(read_end)

        if args.window_manager:
            # Its settings are the system's defaults; nothing of the user's
            # own desktop is read or written.
            manager_home = os.path.join(runtime, "window-manager")
            os.mkdir(manager_home)
            manager = start(["openbox", "--sm-disable"], logs["window-manager"],
                            env=dict(env, HOME=manager_home, XDG_CONFIG_HOME=os.path.join(manager_home, "config"),
                                     XDG_CACHE_HOME=os.path.join(manager_home, "cache"),
                                     XDG_DATA_HOME=os.path.join(manager_home, "data")))
            with open(logs["window-manager"], "a") as log:
                check = wait_for_window_manager(env, manager, log, START_BOUND_SECONDS)
            print("own desktop: openbox manages the windows (its check window %s)" % check, flush=True)

        read_end, write_end = os.pipe()
        bus = start(["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=%d" % write_end],
                    logs["session-bus"], pass_fds=(write_end,))
        os.close(write_end)
        env["DBUS_SESSION_BUS_ADDRESS"] = read_line(read_end, "the session bus", bus, START_BOUND_SECONDS)
        os.close(read_end)

        launcher_path = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher_path, os.X_OK):
            launcher_path = "/usr/lib/at-spi2-core/at-spi-bus-launcher"
        launcher = start([launcher_path, "--launch-immediately"], logs["a11y-bus"])
        session = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        wait_for_name(session, "org.a11y.Bus", launcher, START_BOUND_SECONDS)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START,
                                  START_BOUND_SECONDS * 1000, None)
        a11y_address = reply.unpack()[0]
        # What a screen reader sets when it starts; a desktop with assistive
        # technology turned on has it so.
        session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                          None, Gio.DBusCallFlags.NO_AUTO_START, START_BOUND_SECONDS * 1000, None)
        session.close_sync(None)
        print("own desktop: DISPLAY=%s, accessibility bus %s" % (env["DISPLAY"], a11y_address),
              flush=True)

        test = subprocess.Popen(command, env=env, process_group=group)
        started.append(test)
        code = test.wait()
    except SetupError as error:
        print("own desktop: %s" % error, file=sys.stderr)
        for name, path in logs.items():
            tail = log_tail(path)
            if tail:
                print("--- the end of %s's output:\n%s" % (name, tail), file=sys.stderr)
    except GLib.Error as error:
        print("own desktop: the session bus refused: %s" % error.message, file=sys.stderr)
    except Stopped as why:
        print("own desktop: stopped by %s" % why, file=sys.stderr)
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        if group is not None:
            # The group also holds what was started on our behalf: the
            # accessibility bus's daemon and its registry.
            for signum, grace in ((signal.SIGTERM, 10), (signal.SIGKILL, 10)):
                try:
                    os.killpg(group, signum)
                except ProcessLookupError:
                    break
                deadline = time.monotonic() + grace
                for process in started:
                    try:
                        process.wait(timeout=max(0.0, deadline - time.monotonic()))
                    except subprocess.TimeoutExpired:
                        pass
                try:
                    while time.monotonic() < deadline:
                        os.killpg(group, 0)
                        time.sleep(0.05)  # grandchildren cannot be waited for
                except ProcessLookupError:
                    break
        shutil.rmtree(runtime, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
