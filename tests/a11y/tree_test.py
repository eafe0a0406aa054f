"""What assistive technology reads of the window over the AT-SPI bus.

Starts the window, reads its accessibility tree as a screen reader does
(pyatspi over D-Bus, not Qt's own objects) and checks the role, name and
description of every control, the frame and the status bar; reads the
menu bar, its menus and the File menu's items with their keys; presses
Compute Risks through the bus and checks the status bar's panels and the
announcement; points at an edit and checks that its hint shows as a tool
tip. Run on a desktop of its own (own_desktop.py):

    python3 own_desktop.py -- python3 tree_test.py PATH-TO-lightning-risk
"""

import os
import subprocess
import sys

import pyatspi

import waits

TITLE = "Zuzizodir Ive Veva Zavedozedi"

# The window's client area, depth first: (role, name, description). The
# lists' drop-downs hold their items; only the drop-down itself is listed.
EXPECTED = [
    ("label", "m", ""),
    ("label", "m", ""),
    ("label", "m", ""),
    ("label", "m²", ""),
    ("label", "Km²", ""),
    ("label", "Prob 1 /", ""),
    ("label", "Prob 1 / 1", ""),
    ("label", "OR", ""),
    ("label", " 1 /", ""),
    ("label", "1 / 1", ""),
    ("label", "Prob using LDS ", ""),
    ("label", "1 /", ""),
    ("label", "Prob using LDS 1 / 1", ""),
    ("text", "Thunder Days", "#of Thunder days from NASA, ceraunycs maps, etc"),
    ("label", "Thunder Days", ""),
    ("text", "Ae", "Building exposition area ( to lightning )"),
    ("label", "Ae", ""),
    ("text", "N", "# of stikes / Km²"),
    ("label", "N", ""),
    ("text", "Risk", ""),
    ("label", "Risk", ""),
    ("text", "Length", "Length of building"),
    ("label", "Length", ""),
    ("text", "Width", "Width of building"),
    ("label", "Width", ""),
    ("text", "Height", "Height of building"),
    ("label", "Height", ""),
    ("status bar", "", ""),
    ("label", "", ""),
    ("label", "", ""),
    ("unknown", "", ""),  # the size grip
    ("notification", "", ""),
    ("push button", "Compute Risks", ""),
    ("text", "Lightning Density", "Lightning Density by Km² / Year"),
    ("label", "Lightning Density", ""),
    ("text", "Ac", "Captation area in km²"),
    ("label", "Ac", ""),
    ("combo box", "Tipo de Ocupação", "Tipo de Ocupação"),
    ("list", "", ""),
    ("text", "", ""),
    ("combo box", "Material de construção", "Material de construção"),
    ("list", "", ""),
    ("text", "", ""),
    ("combo box", "Conteúdo da Estrutura", "Conteúdo da Estrutura"),
    ("list", "", ""),
    ("text", "", ""),
    ("combo box", "Localização", "Localização"),
    ("list", "", ""),
    ("text", "", ""),
    ("combo box", "Topografia", "Topografia"),
    ("list", "", ""),
    ("text", "", ""),
    ("panel", "Direct Measurements", ""),
    ("text", "Thunders/Year", "# of thunders that strikes your region in one year"),
    ("label", "Thunders/Year", ""),
    ("text", "Size of your area", "Size Km² used to compute thunders/year"),
    ("label", "Size of your area", ""),
    ("check box", "Use this", ""),
    ("push button", "Reset Values", ""),
    ("panel", "Experimental Values", ""),
    ("radio button", "Use Building measurements", ""),
    ("radio button", "Use Abstract Values ( Physics )", ""),
]

# The menu bar over the bus: each menu is a menu item whose one action
# opens its pop-up, bound to the menu's mnemonic; a command's action is
# bound to its keys as "mnemonic;path;accelerator" with the accelerator in
# GTK's form, which is what Orca reads as a shortcut.
MENUS = [
    ("menu item", "File", [("ShowMenu", "Alt+F")]),
    ("menu item", "Edit", [("ShowMenu", "Alt+E")]),
    ("menu item", "Help", [("ShowMenu", "Alt+H")]),
]
FILE_MENU = [
    ("menu item", "Open…", [("Press", ";;<Control>o")]),
    ("menu item", "Open Recent", [("ShowMenu", "Alt+R")]),
    ("separator", "", []),
    ("menu item", "Save", [("Press", ";;<Control>s")]),
    ("menu item", "Save As…", [("Press", ";;<Control><Shift>s")]),
    ("separator", "", []),
    ("menu item", "Export Report…", [("Press", ";;<Control>e")]),
    ("menu item", "Print Report…", [("Press", ";;<Control>p")]),
    ("separator", "", []),
    ("menu item", "Quit", [("Press", ";;<Control>q")]),
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def wait_for(what, probe, seconds=waits.STEP_BOUND_SECONDS):
    """The first true value of probe() within the bound, else None."""
    value = waits.wait_for(probe, seconds)
    if not value:
        failures.append("timed out waiting for " + what)
        print("FAIL: timed out waiting for", what, flush=True)
    return value


def frame_of(app):
    for child in app:
        if child is not None and child.getRoleName() == "frame" and child.name == TITLE:
            return child
    return None


def walk(acc, rows):
    for child in acc:
        rows.append((child.getRoleName(), child.name, child.description))
        if child.getRoleName() != "list":  # the drop-down's items
            walk(child, rows)


def client_area(frame):
    # frame > scroll area > its viewport > the client area holding the controls
    acc = frame
    for _ in range(3):
        acc = acc.getChildAtIndex(0)
    return acc


def actions_of(acc):
    """(name, key binding) of each action, as a screen reader reads them."""
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]


def menu_rows(acc):
    return [(child.getRoleName(), child.name, actions_of(child)) for child in acc]


def find(root, role, name):
    return pyatspi.findDescendant(root, lambda a: a.getRoleName() == role and a.name == name)


def main():
    program = sys.argv[1]
    env = dict(os.environ, LANG="pt_BR.UTF-8", LC_ALL="pt_BR.UTF-8")
    window = subprocess.Popen([program], env=env)
    try:
        app = waits.wait_for_application("lightning-risk", window)
        if app is None:
            failures.append("the program never showed on the bus")
        frame = wait_for("its frame named by the title", lambda: frame_of(app)) if app else None
        if frame is None:
            if app is not None:
                waits.describe(window)
            return 1

        def whole_tree():
            rows = []
            walk(client_area(frame), rows)
            return rows if len(rows) >= len(EXPECTED) else None

        rows = wait_for("the whole tree", whole_tree) or []
        for i, expected in enumerate(EXPECTED):
            got = rows[i] if i < len(rows) else None
            check(got == expected, "item %d: expected %r, got %r" % (i, expected, got))
        check(len(rows) == len(EXPECTED), "%d items, expected %d" % (len(rows), len(EXPECTED)))

        # The menu bar above the client area, and what File holds. The
        # pop-ups are in the tree before they are ever opened.
        menubar = find(frame, "menu bar", "")
        check(menubar is not None, "a menu bar in the frame")
        if menubar is not None:
            check(menu_rows(menubar) == MENUS, "the menus read %r" % menu_rows(menubar))
            popup = menubar.getChildAtIndex(0).getChildAtIndex(0)
            check(popup.getRoleName() == "popup menu", "File's pop-up is a %r" % popup.getRoleName())
            check(menu_rows(popup) == FILE_MENU, "the File menu reads %r" % menu_rows(popup))

        # The worked example typed and Compute Risks pressed through the bus.
        for name, text in [("Thunder Days", "30"), ("Length", "10"), ("Width", "10"), ("Height", "5")]:
            find(frame, "text", name).queryEditableText().setTextContents(text)
        button = find(frame, "push button", "Compute Risks")
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, "Compute Risks offers Press: %r" % names)
        action.doAction(names.index("Press"))
        bar = find(frame, "status bar", "")
        verdict = "Lightning Rod or Dissipator unneeded, but optional!"
        got = wait_for("the verdict in panel 0",
                       lambda: bar.getChildAtIndex(0).name == verdict and bar.getChildAtIndex(0).name)
        check(got == verdict, "panel 0 reads %r" % got)
        check(bar.getChildAtIndex(1).name == "Lightning Dissipators are inexpensives",
              "panel 1 reads %r" % bar.getChildAtIndex(1).name)
        check(find(frame, "text", "Risk").queryText().getText(0, -1) == "0,00001415", "the risk under pt_BR")
        announcer = bar.getChildAtIndex(3)
        check(announcer.getRoleName() == "notification", "the status bar's notification")
        check(announcer.name == verdict + " Lightning Dissipators are inexpensives. Risk 0,00001415",
              "the announcement reads %r" % announcer.name)
        check(announcer.getState().contains(pyatspi.STATE_SHOWING), "the notification is showing")

        # A list read as a screen reader reads it: named by its hint, its
        # value the chosen item, its field the same text.
        topography = find(frame, "combo box", "Topografia")
        check(topography.getChildAtIndex(1).queryText().getText(0, -1) == "Plans",
              "the Topografia field reads Plans")

        # The hint pop-up is a tool tip named by the hint. Hints show in the
        # active window; with no window manager, focus makes it active.
        window_id = subprocess.run(["xdotool", "search", "--name", TITLE], capture_output=True, text=True,
                                   check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
        wait_for("the window active", lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))
        length = find(frame, "text", "Length")
        x, y, w, h = length.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
        tip = wait_for("the hint as a tool tip", lambda: next(
            (c for c in app if c is not None and c.getRoleName() == "tool tip" and c.name), None))
        check(tip is not None and tip.name == "Length of building",
              "the tool tip reads %r" % (tip.name if tip else None))
    finally:
        window.terminate()
        window.wait(timeout=10)

    if failures:
        print("%d failures" % len(failures))
        return 1
    print("the window reads as expected over AT-SPI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
