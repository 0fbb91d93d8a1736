"""What the reader checks of the real program (app_test.sh): it registers, its tabs, buttons, search
field and timer cards read right, its actions and fields work from the reader, Tab tells the
focus, a ringing alarm is an alert whose Stop works."""

import json
import os
import subprocess
import time

import pyatspi

from reader import Events, absent, application, check, find, find_all, fresh, role, states, text_of, until, walk

WORK = os.environ.get("VESPERLY_WORK", "")


def saved():
    with open(os.path.join(WORK, "settings.json"), encoding="utf-8") as f:
        return json.load(f)


def frame():
    frames = [c for c in application() if role(c) == "frame"]
    check(len(frames) == 1, f"{len(frames)} frames")
    return frames[0]


def registers():
    app = application()
    check("Vesperly" in app.name, f"the application is named {app.name!r}")
    check(frame().name == "VESPERLY", f"the frame is named {frame().name!r}")


def tabs_and_pomodoro():
    f = frame()
    tabs = find_all(f, "page tab")
    check([t.name for t in tabs] == ["Pomodoro", "Timers", "Alarms", "Stopwatch"], f"tabs {[t.name for t in tabs]}")
    check(role(tabs[0].parent) == "page tab list", "the tabs are not in a page tab list")
    check(pyatspi.STATE_SELECTED in states(tabs[0]), "the Pomodoro tab is not the selected one")
    for name in ["Start", "Skip", "Reset", "Settings", "Credits", "History", "Previous activity", "Next activity"]:
        find(f, "push button", name, within=2)
    ring = find(f, "progress bar", "Work")
    check(text_of(ring) == "25:00", f"the ring reads {text_of(ring)!r}")


def start_runs_the_pomodoro():
    f = frame()
    events = Events("object:property-change:accessible-name")
    start = find(f, "push button", "Start")
    check(start.queryAction().doAction(0), "Start was refused")
    events.wait_for(lambda t, s, d1, d2: s.name == "Pause", what="Start turning into Pause")
    until(lambda: saved().get("pomodoro", {}).get("state") == "Running", within=8, what="the running pomodoro saved")
    find(f, "push button", "Pause").queryAction().doAction(0)
    find(f, "push button", "Start")
    events.close()


def timers_tab_and_search():
    f = frame()
    find(f, "page tab", "Timers").queryAction().doAction(0)
    until(lambda: pyatspi.STATE_SELECTED in states(find(f, "page tab", "Timers")), what="the Timers tab shown")
    search = find(f, "entry")
    check(search.description == "Search timers", f"the search field's description is {search.description!r}")
    names = lambda: sorted(n.name for n in find_all(f, "list item"))
    until(lambda: names() == ["Pasta, 10:00", "Tea, 05:00"], what="the two timer cards")
    card = find(f, "list item", "Tea, 05:00")
    check(role(card.parent) == "list", "a card is not in a list")
    buttons = [c.name for c in card if role(c) == "push button"]
    check({"Edit", "Delete", "Reset", "Start"} <= set(buttons), f"the card's buttons are {buttons}")
    check(search.queryEditableText().setTextContents("pas"), "the text was refused")
    until(lambda: names() == ["Pasta, 10:00"], what="the list filtered to Pasta")
    until(lambda: text_of(search) == "pas", what="the field reading what was written")
    search.queryEditableText().setTextContents("")
    until(lambda: len(names()) == 2, what="the whole list again")


def tab_tells_the_focus():
    events = Events("object:state-changed:focused", "focus:")
    subprocess.run(["xdotool", "key", "--window", os.environ["VESPERLY_WINDOW"], "Tab"], check=True)
    seen = events.wait_for(lambda t, s, d1, d2: t == "object:state-changed:focused" and d1 == 1, what="a focus event")
    check(bool(seen[1].name) or bool(seen[1].description), "the focused item has no name")
    check(pyatspi.STATE_FOCUSED in states(seen[1]), "the item told of is not focused")
    events.close()


def ringing_alarm_is_an_alert():
    f = frame()
    alert = find(f, "alert", "Wake up", within=25)
    snooze = find(alert, "push button", "Snooze")
    stop = find(alert, "push button", "Stop")
    check(pyatspi.STATE_SHOWING in states(snooze), "Snooze does not show")
    check(stop.queryAction().doAction(0), "Stop was refused")
    absent(f, "alert", "Wake up")


def dialogs_have_titles():
    f = frame()
    find(f, "push button", "Credits").queryAction().doAction(0)
    dialog = find(f, "dialog", "Credits")
    check(pyatspi.STATE_MODAL in states(dialog), "the dialog is not modal")
    until(lambda: len(find_all(dialog, "link")) >= 3, what="the credits' links")
    close = find(dialog, "push button", "Close")
    check(pyatspi.STATE_SHOWING in states(close), "the dialog's Close does not show")
    close.queryAction().doAction(0)
    absent(f, "dialog", "Credits")


def start_a_timer():
    f = frame()
    find(f, "page tab", "Timers").queryAction().doAction(0)
    card = find(f, "list item", "Tea, 05:00")
    find(card, "push button", "Start").queryAction().doAction(0)
    until(lambda: saved()["timers"][0]["state"] == "Running", within=8, what="the running timer saved")
