"""What a screen reader meets of the window through AT-SPI, driven from the keyboard.

It reads the chosen eye from the eye box, chooses the other eye with the arrow key, reads
it again, goes to Calc with Tab and presses it with the space bar, looks for the results
in the events a screen reader receives while the focus stays on Calc, and reads the lens
table's rows that Calc told of. Run by screen_reader_test.sh, which provides the buses and
the display.
    screen_reader_test.py PROGRAM
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20.0


# AT-SPI 2.56 (Debian 13) renamed some roles; the tests use the older names (Debian 12's) for
# the same roles.
OLDER_ROLE_NAMES = {"button": "push button"}


def role_name(accessible):
    name = accessible.getRoleName()
    return OLDER_ROLE_NAMES.get(name, name)


class Listener:
    """Every event of the program's objects, as a screen reader receives it."""

    TYPES = ["object:state-changed", "object:text-changed", "object:property-change",
             "object:selection-changed", "object:children-changed", "window:activate"]

    def __init__(self):
        self.events = []
        for kind in self.TYPES:
            pyatspi.Registry.registerEventListener(self.receive, kind)

    def receive(self, event):
        try:
            role, name = role_name(event.source), event.source.name
        except Exception:  # the object is gone
            role, name = "", ""
        data = event.any_data if isinstance(event.any_data, str) else ""
        self.events.append({"type": event.type, "detail1": event.detail1, "role": role,
                            "name": name, "data": data})

    def wait_for(self, what, predicate, count=1):
        """Lets events come in until `count` of them meet predicate, and gives the last of
        those; fails after TIMEOUT seconds."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            met = [event for event in self.events if predicate(event)]
            if len(met) >= count:
                return met[count - 1]
            context.iteration(False) or time.sleep(0.02)
        fail("no event for %s; received:\n  %s" % (
            what, "\n  ".join(str(event) for event in self.events[-40:])))


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("PASS: " + message)


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_program(name):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == name:
                return application
        GLib.MainContext.default().iteration(False)
        time.sleep(0.1)
    fail("the program did not appear on the accessibility bus")


def find(application, role, name_starts=""):
    for accessible in descendants(application):
        if role_name(accessible) == role and accessible.name.startswith(name_starts):
            return accessible
    fail("no %s named %r" % (role, name_starts))


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(names), check=True)


def main():
    program = sys.argv[1]
    listener = Listener()
    child = subprocess.Popen([program])
    try:
        application = find_program("kelvorin")
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Kelvorin$"],
            check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout.split()[0]
        # Without a window manager the keys go to the window under the pointer.
        subprocess.run(["xdotool", "mousemove", "--window", window, "200", "20"], check=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        listener.wait_for("the patient name taking the focus",
                          lambda e: e["type"] == "object:state-changed:focused"
                          and e["detail1"] == 1 and e["name"] == "Patient Name")

        eye = find(application, "combo box", "EYE")
        check(eye.name == "EYE", "the eye box is named by its caption, EYE")
        check(text_of(eye) == "OD", "the eye box reads OD at start")

        key("Tab")
        listener.wait_for("the eye box taking the focus",
                          lambda e: e["type"] == "object:state-changed:focused"
                          and e["detail1"] == 1 and e["role"] == "combo box")
        key("Down")
        listener.wait_for("the eye box telling of OS",
                          lambda e: e["type"] == "object:text-changed:insert"
                          and e["role"] == "combo box" and e["data"] == "OS")
        check(text_of(eye) == "OS", "the eye box reads OS after the arrow key")
        entries = [entry for entry in descendants(eye) if role_name(entry) == "list item"]
        selected = [entry.name for entry in entries
                    if entry.getState().contains(pyatspi.STATE_SELECTED)]
        check(selected == ["OS"], "OS is the selected entry of the eye box's list")

        key(*["Tab"] * 6)
        listener.wait_for("Calc taking the focus",
                          lambda e: e["type"] == "object:state-changed:focused"
                          and e["detail1"] == 1 and e["name"] == "Calc")
        before = len(listener.events)
        key("space")
        told = listener.wait_for(
            "the results of Calc",
            lambda e: e["type"] == "object:state-changed:showing" and e["detail1"] == 1
            and e["role"] == "notification")
        check("Emmetropic IOL 22,00 D" in told["name"] and "Target IOL 22,63 D" in told["name"],
              "Calc tells both powers as the window shows them: %r" % told["name"])
        check(listener.events.index(told) >= before, "the results came after the press")
        calc = find(application, "push button", "Calc")
        check(calc.getState().contains(pyatspi.STATE_FOCUSED), "the focus stays on Calc")
        for result in ("Emmetropic IOL 22,00", "Target IOL 22,63"):
            label = find(application, "label", result)
            check(label.name == result, "a review reads the result label as %r" % result)

        # The lens table tells of its five new rows, and reads as a list of them, each row
        # one item with its lens power and refraction; line by line it reads as it shows.
        fifth = listener.wait_for(
            "the lens table telling of five rows",
            lambda e: e["type"] == "object:children-changed:add" and e["role"] == "list"
            and e["name"] == "Lens table", count=5)
        check(listener.events.index(fifth) >= before, "the rows came after the press")
        table = find(application, "list", "Lens table")
        rows = [(role_name(row), row.name) for row in table]
        expected = [("list item", "IOL %s D, refraction %s D" % pair) for pair in
                    [("21,50", "+0,40"), ("22,00", "+0,00"), ("22,50", "-0,40"),
                     ("23,00", "-0,80"), ("23,50", "-1,20")]]
        check(rows == expected, "the lens table reads as five rows: %r" % rows)
        check(text_of(table).split("\n")[1] == "21,50  +0,40",
              "the lens table's second line reads as it shows")
    finally:
        child.terminate()
        child.wait(timeout=TIMEOUT)


main()
