"""What the reader checks of the bridge's probe (bridge_probe.cpp)."""

import pyatspi

from reader import Events, absent, application, check, find, fresh, pump, states, text_of, until, walk, role


def registers():
    app = application()
    check(role(app) == "application", f"the application's role is {role(app)}")
    frames = [c for c in app if role(c) == "frame"]
    check([f.name for f in frames] == ["VESPERLY"], f"frames {[f.name for f in frames]}")
    check(pyatspi.STATE_ACTIVE in states(frames[0]), "the frame is not active")


def roles_and_names():
    app = application()
    expected = [
        ("page tab list", ""), ("page tab", "Pomodoro"), ("page tab", "Timers"), ("push button", "Start"),
        ("entry", ""), ("slider", "Volume"), ("list", ""), ("list item", "Tea, 5 min"),
        ("progress bar", "Time left"),
    ]
    seen = [(role(n), n.name) for n in walk(app)][2:]
    check(seen == expected, f"the tree reads {seen}")
    entry = find(app, "entry")
    check(entry.description == "Search timers", f"the entry's description is {entry.description!r}")
    check(pyatspi.STATE_EDITABLE in states(entry), "the entry is not editable")
    tab = find(app, "page tab", "Pomodoro")
    check(pyatspi.STATE_SELECTED in states(tab), "the shown tab is not selected")
    check(pyatspi.STATE_SELECTED not in states(find(app, "page tab", "Timers")), "the hidden tab is selected")


def bounds_on_screen():
    # The probe's window sits at (100, 50) with two pixels a point; the button at (10, 100) points.
    start = find(application(), "push button", "Start")
    extents = start.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check((extents.x, extents.y, extents.width, extents.height) == (120, 250, 400, 80), f"extents {extents}")
    at = application()[0].queryComponent().getAccessibleAtPoint(130, 260, pyatspi.DESKTOP_COORDS)
    check(at is not None and at.name == "Start", "the button is not what lies under its own point")


def action_runs():
    app = application()
    events = Events("object:property-change:accessible-name", "object:children-changed")
    start = find(app, "push button", "Start")
    action = start.queryAction()
    check(action.nActions == 1 and action.getName(0) == "click", "the button's action is not 'click'")
    check(action.doAction(0), "the action was refused")
    events.wait_for(lambda t, s, d1, d2: t.endswith("accessible-name") and s.name == "Pause", what="the new name")
    events.wait_for(lambda t, s, d1, d2: t.startswith("object:children-changed:add") and role(d2) == "dialog",
                    what="the dialog's arrival")
    find(app, "dialog", "Running")
    fresh(start).queryAction().doAction(0)
    events.wait_for(lambda t, s, d1, d2: t.startswith("object:children-changed:remove"), what="the dialog leaving")
    absent(app, "dialog", "Running")
    events.close()


def text_is_written():
    app = application()
    events = Events("object:text-changed")
    entry = find(app, "entry")
    check(entry.queryEditableText().setTextContents("Te"), "setting the text was refused")
    until(lambda: text_of(entry) == "Te", what="the new text")
    events.wait_for(lambda t, s, d1, d2: t == "object:text-changed:insert" and d2 == "Te", what="the insertion")
    entry.queryEditableText().insertText(2, "x", 1)
    until(lambda: text_of(entry) == "Tex", what="the inserted letter")
    absent(app, "list item", "Tea, 5 min")
    fresh(entry).queryEditableText().deleteText(0, 3)
    until(lambda: text_of(entry) == "", what="the emptied field")
    find(app, "list item", "Tea, 5 min")
    events.close()


def value_is_set():
    slider = find(application(), "slider", "Volume")
    value = slider.queryValue()
    check((value.minimumValue, value.maximumValue) == (0.0, 1.0), "the slider's range")
    value.currentValue = 0.75
    until(lambda: abs(fresh(slider).queryValue().currentValue - 0.75) < 1e-9, what="the new value")
    value.currentValue = 7.0
    until(lambda: fresh(slider).queryValue().currentValue == 1.0, what="the value held at the maximum")


def focus_is_told():
    app = application()
    events = Events("object:state-changed:focused", "focus:")
    slider = find(app, "slider", "Volume")
    check(slider.queryComponent().grabFocus(), "the slider did not take the focus")
    events.wait_for(lambda t, s, d1, d2: t == "object:state-changed:focused" and d1 == 1 and s.name == "Volume",
                    what="the focus event")
    check(pyatspi.STATE_FOCUSED not in states(find(app, "push button")), "the button kept the focus")
    events.close()


def countdown_is_quiet():
    app = application()
    bar = find(app, "progress bar", "Time left")
    events = Events("object:property-change:accessible-value", "object:text-changed")
    print("count", flush=True)  # tells the test script to start the countdown
    until(lambda: fresh(bar).queryValue().currentValue > 0, what="the countdown's start")
    until(lambda: fresh(bar).queryValue().currentValue == 0, within=20, what="the end of the countdown")
    # The events come on their own, after what was read: the one of the end is awaited.
    is_value = lambda t, s, d1, d2: s.name == "Time left" and t.endswith("accessible-value")
    events.wait_for(is_value, what="the end told")
    pump(0.3)
    told = events.count(is_value)
    # 125 seconds, read all along, told as it starts, at 2:00, at 1:00 and at the end.
    check(1 <= told <= 4, f"the countdown was told {told} times")
    print(f"told {told} times", flush=True)
    check(text_of(bar) == "0:00", f"the countdown reads {text_of(bar)!r}")
    events.close()
