#!/usr/bin/python3
"""A screen reader left running beside the program, for the power benchmark: it listens for the
events a reader listens for (focus, states, names, values, text, children, windows) and reads each
Vesperly that comes on the bus once, as a reader does when a window appears; then it only listens,
as a reader does while the user does nothing (it asks the registry, not the program, for the list
of applications). It prints "listening" once its listeners are registered, and runs until it is
killed."""

import sys
import time

import pyatspi
from gi.repository import GLib

from reader import walk

EVENTS = ["focus:", "object:state-changed", "object:property-change", "object:text-changed",
          "object:children-changed", "window:activate", "window:create"]


def heard(event):
    pass


def main():
    for event in EVENTS:
        pyatspi.Registry.registerEventListener(heard, event)
    print("listening", flush=True)
    seen = set()
    context = GLib.MainContext.default()
    next_look = 0.0
    while True:
        if time.monotonic() >= next_look:
            next_look = time.monotonic() + 1.0
            for app in pyatspi.Registry.getDesktop(0):
                # The reader keeps the objects of an application: a new one is a new object.
                if app is None or app in seen:
                    continue
                seen.add(app)
                if "Vesperly" in (app.name or ""):
                    print(f"read {sum(1 for _ in walk(app))} nodes of {app.name}", flush=True)
        if not context.iteration(False):
            time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
