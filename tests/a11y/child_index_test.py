"""Questions about children a node does not have, over the AT-SPI bus.

A screen reader counts a node's children and then asks for them one by
one; between the two the window can change (a resize hides a scroll bar),
so a reader can ask for a child past the end. The toolkit's bridge passes
the index it is sent to the node as it is; the node must answer "no
child", and the program must live. Two checks, each on a window of its
own:

- past the end: every node of the window, of each dialog and of an open
  list and menu is asked for the children at its child count, one and two
  past it, and at -1;
- a stale count: the main window's scroll area is counted while the
  window is small (its viewport and both scroll bars), the window grows
  (the scroll bars go), and the children counted before are asked for.

Built with AddressSanitizer, the program must also close cleanly. Run on
a desktop of its own (own_desktop.py):

    python3 own_desktop.py -- python3 child_index_test.py PATH-TO-lightning-risk
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi
import pyatspi  # noqa: F401 (the action interface's methods)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import stress_test  # noqa: E402
import waits  # noqa: E402

TITLE = stress_test.TITLE

# The questions past the end, relative to the child count; -1 stands alone.
PAST_THE_END = [0, 1, 2]
BEFORE_THE_START = [-1]

# What is open while the tree is asked: the keys that open it (on the main
# window), its window's title, the key that closes it. None: the main
# window alone. The dialogs are the stress test's, plus the two of the Help
# menu and an open menu.
SCENES = [(None, None, None)] + list(stress_test.DIALOGS) + [
    (["F1"], "Keyboard Shortcuts", "Escape"),
    (["alt+h", "a"], "About lightning-risk", "Return"),
]

# A node with more children than this (a list's items) is asked about all
# of them past its end, but only the first are walked into.
WALKED_CHILDREN = 100


class ProgramEnded(Exception):
    pass


# The events a screen reader listens to: each names a node, which a reader
# may then ask about, whether or not the tree leads to it.
EVENTS = ["focus:", "window:", "object:state-changed", "object:children-changed", "object:property-change",
          "object:text-changed", "object:text-caret-moved", "object:selection-changed",
          "object:active-descendant-changed"]


class Probe:
    """Asks one program's nodes; remembers every wrong answer."""

    def __init__(self, window, listen=False):
        self.window = window
        self.questions = 0
        self.nodes = 0
        self.wrong = []
        self.heard = []
        if listen:
            self.listener = Atspi.EventListener.new(lambda event: self.heard.append(event.source))
            for name in EVENTS:
                self.listener.register(name)

    def heard_sources(self):
        """The nodes the events heard since the last call named."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        sources, self.heard = self.heard, []
        return [source for source in sources if source is not None]

    def answer(self, what, question):
        """question()'s answer. While the bus errs and the program lives (a
        reply slower than the bus's bound) it is asked again; once the
        program has died, ProgramEnded."""
        deadline = time.monotonic() + waits.STEP_BOUND_SECONDS
        while True:
            try:
                return question()
            except GLib.Error as error:
                if self.window.poll() is not None:
                    raise ProgramEnded("the program ended with %d when %s (the bus said: %s)"
                                       % (self.window.returncode, what, error.message))
                if time.monotonic() > deadline:
                    raise TimeoutError("an answer when %s (the bus said: %s)" % (what, error.message))
            time.sleep(0.05)

    def child_at(self, node, index, what):
        """The node's answer to GetChildAtIndex(index), straight from the
        program: the client library's cache is dropped first."""
        self.questions += 1

        def question():
            node.clear_cache()
            return node.get_child_at_index(index)

        return self.answer(what, question)

    def count(self, node, what):
        def question():
            node.clear_cache()
            return node.get_child_count()

        return self.answer(what, question)

    def past_the_end(self, app, scene):
        """Asks every node under app, and under each node an event named,
        for the children it does not have."""
        sources = self.heard_sources()
        stack = [(source, "the source of an event") for source in reversed(sources)] + [(app, "app")]
        asked = set()
        before = self.nodes
        while stack:
            node, path = stack.pop()
            if node.path in asked:
                continue
            asked.add(node.path)
            self.nodes += 1
            try:
                role = node.get_role_name()
            except GLib.Error:
                if self.window.poll() is not None:
                    raise ProgramEnded("the program ended with %d when %s was asked in %s"
                                       % (self.window.returncode, path, scene))
                continue  # an event's source that has gone since
            where = "%s %s (%s)" % (scene, path, role)
            count = self.count(node, "counting the children of %s" % where)
            for index in [count + k for k in PAST_THE_END] + BEFORE_THE_START:
                child = self.child_at(node, index, "%s, with %d children, was asked for child %d"
                                      % (where, count, index))
                if child is not None:
                    self.wrong.append("%s, with %d children, answered child %d with a %s"
                                      % (where, count, index, child.get_role_name()))
            for index in reversed(range(min(count, WALKED_CHILDREN))):
                child = self.child_at(node, index, "%s was asked for child %d of %d" % (where, index, count))
                if child is not None:
                    stack.append((child, "%s/%d" % (path, index)))
        print("%s: %d nodes asked, %d of them (and what lies under them) named by events"
              % (scene, self.nodes - before, len(set(source.path for source in sources))), flush=True)


def shown(window):
    """The window's X id and its application on the bus, once both show."""
    main_id = stress_test.wait_for("the window", lambda: stress_test.visible_window(TITLE) or window.poll() is not None,
                                   waits.START_BOUND_SECONDS)
    if window.poll() is not None:
        raise ProgramEnded("the program ended with %d before its window showed" % window.returncode)
    app = waits.wait_for_application("lightning-risk", window)
    if app is None:
        raise RuntimeError("the program never showed on the accessibility bus")
    return main_id, app


def check_past_the_end(window, main_id, app):
    probe = Probe(window, listen=True)
    for keys, title, close in SCENES:
        scene = title or "the main window"
        dialog = None
        if keys is not None:
            stress_test.xdotool("windowfocus", "--sync", main_id)
            for key in keys:
                stress_test.xdotool("key", "--clearmodifiers", key)
                if key.startswith("alt+"):
                    # The menu a mnemonic opens takes the next key only once
                    # it shows; before then the key goes to the window.
                    menu = menu_of_mnemonic(stress_test.frame_of(app), key[len("alt+"):])
                    stress_test.wait_for("the menu of %s to show before %s" % (key, title),
                                         lambda: window.poll() is not None or showing(menu))
            dialog = stress_test.wait_for("%s to show" % title,
                                          lambda: stress_test.visible_window(title) or window.poll() is not None)
            if window.poll() is not None:
                raise ProgramEnded("the program ended with %d while %s opened" % (window.returncode, title))
            # On the bus too: the dialog's frame among the program's windows.
            stress_test.wait_for("%s on the bus" % title, lambda: any(
                app.get_child_at_index(i) is not None and app.get_child_at_index(i).get_name() == title
                for i in range(app.get_child_count())))
        probe.past_the_end(app, scene)
        if dialog is not None:
            stress_test.xdotool("windowfocus", "--sync", dialog)
            stress_test.xdotool("key", "--clearmodifiers", close)
            stress_test.wait_for("%s to close" % title,
                                 lambda: stress_test.visible_window(title) is None or window.poll() is not None)
    # A list with its drop-down open, and the File menu open: their pop-ups
    # are windows of their own. Each opens through its own action.
    frame = stress_test.frame_of(app)
    for what, opener in [("a list with its drop-down open", lambda node: node.get_role_name() == "combo box"),
                         ("the File menu open", lambda node: node.get_role_name() == "menu item"
                          and node.get_name() == "File")]:
        popup = open_popup(frame, opener)
        stress_test.wait_for("%s to show" % what, lambda: window.poll() is not None or showing(popup))
        probe.past_the_end(app, what)
        stress_test.xdotool("key", "--clearmodifiers", "Escape")
        stress_test.wait_for("%s to close" % what, lambda: window.poll() is not None or not showing(popup))
    print("past the end: %d questions asked; %d wrong answers" % (probe.questions, len(probe.wrong)), flush=True)
    return probe.wrong


def find(node, test, depth=0):
    node.clear_cache()
    if test(node):
        return node
    if depth > 30:
        return None
    for index in range(min(node.get_child_count(), WALKED_CHILDREN)):
        child = node.get_child_at_index(index)
        if child is not None:
            found = find(child, test, depth + 1)
            if found is not None:
                return found
    return None


def menu_of_mnemonic(frame, letter):
    """The pop-up of the menu bar's menu whose name starts with `letter`."""
    item = find(frame, lambda node: node.get_role_name() == "menu item" and node.get_parent() is not None
                and node.get_parent().get_role_name() == "menu bar" and node.get_name().lower().startswith(letter))
    if item is None or item.get_child_at_index(0) is None:
        raise RuntimeError("the menu bar has no menu for alt+%s" % letter)
    return item.get_child_at_index(0)


def open_popup(frame, opener):
    """Shows the pop-up of the first node that opener() takes, through the
    node's own action; returns the pop-up, its first child."""
    node = find(frame, opener)
    if node is None:
        raise RuntimeError("the window has no node to open a pop-up from")
    actions = node.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) in ("ShowMenu", "Press"):
            actions.doAction(index)
            return node.get_child_at_index(0)
    raise RuntimeError("the %s %r has no action that shows its pop-up" % (node.get_role_name(), node.get_name()))


def showing(node):
    node.clear_cache()
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def check_stale_count(window, main_id, app):
    """Counts the scroll area's children while the window is small, grows
    it, and asks for each child counted before."""
    probe = Probe(window)
    frame = stress_test.frame_of(app)
    area = stress_test.scroll_area_of(frame) if frame is not None else None
    if area is None:
        raise RuntimeError("the main window shows no scroll area on the bus")
    (small_width, small_height, small_children), (large_width, large_height, large_children) = \
        stress_test.WINDOW_SIZES
    stress_test.resize(window, main_id, frame, area, small_width, small_height, small_children)
    counted = probe.count(area, "counting the scroll area's children at %dx%d" % (small_width, small_height))
    stress_test.resize(window, main_id, frame, area, large_width, large_height, large_children)
    wrong = []
    for index in range(counted):
        child = probe.child_at(area, index, "the scroll area, grown from %dx%d to %dx%d, was asked for child %d "
                               "of the %d it had" % (small_width, small_height, large_width, large_height,
                                                     index, counted))
        if index < large_children and child is None:
            wrong.append("the grown scroll area answered child %d with no child" % index)
        if index >= large_children and child is not None:
            wrong.append("the grown scroll area, now with %d children, answered child %d with a %s"
                         % (large_children, index, child.get_role_name()))
    print("stale count: counted %d children at %dx%d, asked for each at %dx%d"
          % (counted, small_width, small_height, large_width, large_height), flush=True)
    return wrong


def run(program, check):
    """Runs one check on a window of its own; its failures, or none."""
    work = tempfile.mkdtemp(prefix="a11y-child-index-")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=work)
    window = subprocess.Popen([program], env=env, cwd=work)
    main_id = None
    failures = []
    try:
        main_id, app = shown(window)
        failures += check(window, main_id, app)
    except (ProgramEnded, RuntimeError) as error:
        failures.append(str(error))
    except TimeoutError as error:
        failures.append("timed out waiting for %s" % error)
        waits.describe(window)
    finally:
        if window.poll() is None and main_id is not None:
            stress_test.close_window(main_id)
        try:
            code = window.wait(timeout=120)
        except subprocess.TimeoutExpired:
            window.kill()
            code = window.wait()
            failures.append("the window did not close when asked")
        if code != 0 and not any("the program ended" in failure for failure in failures):
            failures.append("the program ended with %d" % code)
        shutil.rmtree(work, ignore_errors=True)
    return failures


def main():
    program = sys.argv[1]
    # A slow reply under AddressSanitizer is no death: the bus waits for it.
    Atspi.set_timeout(60000, 120000)
    failed = False
    for name, check in [("past the end", check_past_the_end), ("stale count", check_stale_count)]:
        failures = run(program, check)
        for failure in failures:
            print("FAIL (%s): %s" % (name, failure), flush=True)
        failed = failed or bool(failures)
    if failed:
        return 1
    print("every node answered every question about a child it does not have with no child")
    return 0


if __name__ == "__main__":
    sys.exit(main())
