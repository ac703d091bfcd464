#!/usr/bin/python3
"""Starts Orvela, drives it with real key events (xdotool) and prints, as one JSON object,
what the desktop's accessibility bus (AT-SPI, read with pyatspi) showed of it. Run it in a
D-Bus session of its own (dbus-run-session) on an X display; the program's English
interface and an allowed voice are expected in its settings file.

    atspi_probe.py FOLDER    (FOLDER holds the program, its data files and orvela.ini)
"""
import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

folder = sys.argv[1]
events = []  # every event heard, in order


def heard(event):
    try:
        role, name = event.source.getRoleName(), event.source.name
    except Exception:  # the object may be gone already
        role, name = None, None
    events.append({"t": time.monotonic(), "type": event.type, "role": role, "name": name,
                   "detail1": event.detail1, "detail2": event.detail2})


def pump(seconds, until=lambda: False):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if until():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(0.01)


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)


def focuses(since=0):
    return [e for e in events[since:] if e["type"] == "object:state-changed:focused" and e["detail1"] == 1]


def wait_focus(since, test, seconds=15):
    found = []

    def check():
        found[:] = [e for e in focuses(since) if test(e)]
        return bool(found)

    pump(seconds, check)
    return found[0] if found else None


def find(root, role, name=None):
    return pyatspi.findDescendant(root, lambda a: a is not None and a.getRoleName() == role and
                                  (name is None or a.name == name))


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def screen_text(screen):
    text = screen.queryText()
    return text.getText(0, -1), text.caretOffset


result = {}
pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused", "object:text-changed",
                                       "object:text-caret-moved")
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
orvela = subprocess.Popen([os.path.join(folder, "orvela")], cwd=folder, env=env)
try:
    app = None
    screen = None

    def ready():
        global app, screen
        app = application(orvela.pid)  # anew each time: an early one may hold no windows yet
        if app is None:
            return False
        app.clear_cache()
        screen = find(app, "text", "Screen")
        return screen is not None

    if not pump(60, ready):
        raise SystemExit("no screen on the accessibility bus")
    result["screenName"] = screen.name
    window = subprocess.run(["xdotool", "search", "--sync", "--name", "Orvela Basic Interpreter"],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    wait_focus(0, lambda e: e["role"] == "text")

    # The environment dialog: Tab from the language buttons.
    mark = len(events)
    key("ctrl+e")
    start = wait_focus(mark, lambda e: e["role"] == "radio button")
    result["environmentFirst"] = start and [start["role"], start["name"]]
    visited = []
    for _ in range(2):
        mark = len(events)
        key("Tab")
        reached = wait_focus(mark, lambda e: True, 5)
        visited.append(reached and [reached["role"], reached["name"]])
    result["environmentTabs"] = visited
    mark = len(events)
    key("Escape")
    wait_focus(mark, lambda e: e["role"] == "text")

    # The voice dialog: each Tab's focus on the bus, and how long it took.
    mark = len(events)
    key("ctrl+h")
    first = wait_focus(mark, lambda e: e["role"] in ("list", "list item"))
    dialog = find(app, "dialog", "Voice settings")
    voicelist = dialog and find(dialog, "list")
    result["voiceListName"] = voicelist.name if voicelist else None
    pump(4)  # the dialog's own announcement
    # The focus as the dialog opened: the last one names the selected voice's item.
    result["voiceOpenFocus"] = [[e["role"], e["name"]] for e in focuses(mark)]
    selected = [item.name for item in (voicelist or [])
                if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]
    result["voiceSelected"] = selected
    tabs = []
    mark = len(events)
    for _ in range(3):
        pressed = time.monotonic()
        key("Tab")
        tabs.append(pressed)
        pump(0.3)
    pump(5)
    sequence = [e for e in focuses(mark)]
    result["voiceTabFocus"] = [[e["role"], e["name"]] for e in sequence]
    result["voiceTabLatency"] = [
        round(next((e["t"] for e in sequence if e["t"] >= pressed), pressed + 99) - pressed, 3) for pressed in tabs]

    # After the dialog closes, nothing of it reports the focus, also when the game starts.
    mark = len(events)
    key("Escape")
    wait_focus(mark, lambda e: e["role"] == "text")
    pump(2)
    afterclose = len(events)
    key("ctrl+s")

    # The game's first three lines: where the caret stands, what the changes were.
    def three_lines():
        text, _ = screen_text(screen)
        return sum(1 for line in text.split("\n") if line) >= 3

    if not pump(60, three_lines):
        raise SystemExit("the game printed no three lines")
    pump(0.5)
    text, caret = screen_text(screen)
    result["screenLines"] = text.split("\n")
    result["caret"] = caret
    changes = [e for e in events[afterclose:] if e["type"].startswith("object:text-changed") and e["role"] == "text"]
    result["textChanges"] = [[e["type"].split(":")[-1], e["detail1"], e["detail2"]] for e in changes]
    result["focusAfterClose"] = [[e["role"], e["name"]] for e in focuses(afterclose)]
finally:
    orvela.terminate()
    try:
        orvela.wait(10)
    except subprocess.TimeoutExpired:
        orvela.kill()
print(json.dumps(result))
