#!/usr/bin/python3
"""Reads the running editor through the accessibility bus, as a screen reader does.

Run by e2e_screen_reader.sh on a private bus. It finds the editor on the bus,
checks what a screen reader would announce for every command, link, list and
check box, and works the window through the accessibility actions only:
the option pages, the weapon panel and the exit question, ending with "Yes".
Exits 0 when every check holds; otherwise prints what it found and exits 1.
"""

import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

# The application name, captions, menu texts and addresses as the build wrote
# them from the editor's window facts; e2e_screen_reader.sh hands them over.
APP_NAME = os.environ["VALLORN_SETTINGS_APPLICATION"]
MAIN_TITLE = os.environ["VALLORN_MAIN_CAPTION"]
QUESTION_TITLE = os.environ["VALLORN_EXIT_QUESTION_CAPTION"]
WAIT = 20  # seconds any single wait may take

MENU = [os.environ[f"VALLORN_{command}_TEXT"]
        for command in ("MODIFY_GAME", "MODIFY_WEAPONS", "LOAD_SCHEME", "SAVE_SCHEME", "EXIT")]
PAGE_SELECTORS = ["Page 1", "Page 2"]
LINK_TARGETS = [os.environ["VALLORN_HOME_PAGE"]] + os.environ["VALLORN_CREDIT_ADDRESSES"].split()

LIST, CHECK = "combo box", "check box"
PAGE1 = [(LIST, c) for c in [
    "Worm Starting Energy", "Time Between Turns (secs)", "Retreat Time (secs)",
    "Rope Retreat Time (secs)", "Turn Time (secs)", "Round Time (mins)", "Number of Rounds",
    "Weapon Crate Probability", "Health Crate Probability", "Utility Crate Probability",
    "Health Crate Value"]]
PAGE2 = [(CHECK, c) for c in [
    "Worm Selection", "Worm Placement at Start", "Artillery Mode", "Donor Cards", "Fall Damage",
    "Dud Mines", "Auto Replays", "Round Time Display", "Player Weapons", "Super Weapons",
    "Ind. Terrain"]] + [(LIST, c) for c in [
        "Water Rise Rate", "Stockpiling", "Round End Event", "Mines/Barrels",
        "Mine Delay (secs)"]]
WEAPONS = [(LIST, c) for c in ["Ammo", "Delay", "Power", "Crate"]]


class Failure(Exception):
    pass


def log(message):
    print(f"[{time.strftime('%H:%M:%S')} atspi_reader] {message}", file=sys.stderr, flush=True)


def check(condition, message):
    if not condition:
        raise Failure(message)


def until(what, probe):
    """Calls probe until it returns something true; fails after WAIT seconds."""
    deadline = time.monotonic() + WAIT
    while True:
        try:
            found = probe()
        except gi.repository.GLib.Error:
            found = None  # the tree changed under us; ask again
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"waited {WAIT}s for {what}")
        time.sleep(0.05)


def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def describe(acc):
    states = [pyatspi.stateToString(s) for s in acc.getState().getStates()]
    return f"{acc.getRoleName()} {acc.name!r} states={states} actions={actions(acc)}"


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(acc):
    """Runs the control's press action, as a screen reader's "activate" does."""
    names = actions(acc)
    check("Press" in names, f"no press action on {describe(acc)}")
    check(acc.queryAction().doAction(names.index("Press")), f"the press action failed on {describe(acc)}")


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == APP_NAME:
            # Read states and names afresh every time: nothing here listens to
            # the events that would keep a cache right.
            app.setCacheMask(Atspi.Cache.NONE)
            return app
    return None


def window(app, title):
    for w in children(app):
        if w.name == title and showing(w):
            return w
    return None


def labelled_by(acc):
    return [r.getTarget(i) for r in acc.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(r.getNTargets())]


def announced(control):
    """The caption a screen reader says for a control: its labels, else its name."""
    labels = labelled_by(control)
    if labels:
        return " ".join(label.name for label in labels)
    return control.name


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


class Control:
    """One child of a window, read once: a poll reads every child afresh."""

    def __init__(self, acc):
        self.acc = acc
        self.name = acc.name
        self.role = acc.getRoleName()
        # Names are for messages and the kinds whose names stayed put: newer
        # libatspi calls a push button "button".
        self.kind = acc.getRole()
        self.states = acc.getState()

    @property
    def showing(self):
        return self.states.contains(pyatspi.STATE_SHOWING)


# Roles of the see-through containers that hold the option pages and the weapon
# panel; a reader looks through them. Nothing else is opened: a list's items
# are hundreds of objects and say nothing about captions.
CONTAINERS = ("filler", "panel")


def controls(window):
    """The controls of a window, wherever they sit inside it."""
    found = []
    for child in children(window):
        control = Control(child)
        if control.role in CONTAINERS:
            found += controls(child)
        else:
            found.append(control)
    return found


def shown_inputs(found):
    return [c for c in found if c.role in (LIST, CHECK) and c.showing]


def shown_names(found, names):
    return all(any(c.name == n and c.showing for c in found) for n in names)


def hidden_names(found, names):
    return not any(c.name in names and c.showing for c in found)


def named(found, name):
    matches = [c for c in found if c.name == name]
    check(len(matches) == 1, f"{len(matches)} controls named {name!r}")
    return matches[0]


def expect_inputs(frame, expected, where):
    """Every shown list and check box is announced with its caption, and the caption
    is the one on its own row, to its left."""
    inputs = shown_inputs(controls(frame))
    heard = sorted((c.role, announced(c.acc)) for c in inputs)
    if heard != sorted(expected):
        raise Failure(f"{where}: a screen reader hears {heard}, expected {sorted(expected)}")
    for control in inputs:
        labels = labelled_by(control.acc)
        check(len(labels) == 1, f"{where}: {describe(control.acc)} has {len(labels)} labels")
        box, caption = extents(control.acc), extents(labels[0])
        same_row = abs((box.y + box.height / 2) - (caption.y + caption.height / 2)) <= 4
        check(same_row and caption.x + caption.width <= box.x,
              f"{where}: the caption {labels[0].name!r} at {caption.x},{caption.y} is not "
              f"left of its control at {box.x},{box.y}")
    log(f"{where}: {len(inputs)} controls announced with their captions")


def expect_commands(frame, names, where):
    """Each command is a focusable push button with a press action."""
    found = controls(frame)
    for name in names:
        control = named(found, name)
        check(control.showing, f"{where}: {name!r} is not shown")
        check(control.kind == pyatspi.ROLE_PUSH_BUTTON, f"{where}: {describe(control.acc)} is no push button")
        check(control.states.contains(pyatspi.STATE_FOCUSABLE),
              f"{where}: {describe(control.acc)} cannot take focus")
        check("Press" in actions(control.acc), f"{where}: {describe(control.acc)} has no press action")


def command(window, name):
    return named(controls(window), name).acc


def main():
    app = until(f"the application {APP_NAME!r} on the accessibility bus", find_app)
    frame = until(f"the window {MAIN_TITLE!r}", lambda: window(app, MAIN_TITLE))

    log("at start: the menu and the link areas")
    expect_commands(frame, MENU, "start")
    found = controls(frame)
    check(hidden_names(found, PAGE_SELECTORS), "start: a page selector is shown")
    check(not shown_inputs(found), "start: input controls are shown")
    links = [c for c in found if c.role == "link"]
    check(sorted(c.name for c in links) == sorted(LINK_TARGETS),
          f"link areas: {[describe(c.acc) for c in links]}")
    for link in links:
        check("Press" in actions(link.acc), f"no press action on {describe(link.acc)}")
        check(link.states.contains(pyatspi.STATE_FOCUSABLE), f"{describe(link.acc)} cannot take focus")

    def page1_shown():
        found = controls(frame)
        return len(shown_inputs(found)) == len(PAGE1) and shown_names(found, PAGE_SELECTORS)

    press(command(frame, MENU[0]))
    until("page 1", page1_shown)
    expect_commands(frame, MENU + PAGE_SELECTORS, "page 1")
    expect_inputs(frame, PAGE1, "page 1")

    press(command(frame, "Page 2"))
    until("page 2", lambda: len(shown_inputs(controls(frame))) == len(PAGE2))
    expect_inputs(frame, PAGE2, "page 2")

    def weapons_shown():
        found = controls(frame)
        return shown_names(found, ["Weapons"]) and len(shown_inputs(found)) == len(WEAPONS)

    press(command(frame, MENU[1]))
    until("the weapon panel", weapons_shown)
    check(hidden_names(controls(frame), PAGE_SELECTORS), "weapon panel: the page selectors are still shown")
    expect_inputs(frame, WEAPONS, "weapon panel")

    log("the exit question: No, then Yes")
    for answer in ["No", "Yes"]:
        press(command(frame, MENU[4]))
        question = until(f"the window {QUESTION_TITLE!r}", lambda: window(app, QUESTION_TITLE))
        expect_commands(question, ["Yes", "No"], "exit question")
        until('"No" to have the focus in the exit question',
              lambda: command(question, "No").getState().contains(pyatspi.STATE_FOCUSED))
        if answer == "Yes":
            try:
                press(command(question, answer))
            except gi.repository.GLib.Error as error:
                # The editor may end before its reply to the press leaves it.
                log(f"no reply to Yes: {error.message}")
            break
        press(command(question, answer))
        until(f"the window {QUESTION_TITLE!r} to go", lambda: not window(app, QUESTION_TITLE))
        check(window(app, MAIN_TITLE), "the main window went away after No")
    log("pressed Yes")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        log(f"FAILED: {failure}")
        sys.exit(1)
